/*
 * Drives the company health plan screen through the life of one proposal against a seeded test
 * database, checking both widget state and the rows written. addRegistries must run first so the
 * combos find the insurer, product, statuses, suppliers, profession and users they pick from. init
 * pins the screen's today before each case so date defaults stay stable. hooks.askText answers the
 * screen's text prompts from variables the walk changes between steps. The second case checks what
 * each user's pme value enables.
 */
#include "core/InputHelpers.h"
#include "core/screens/ScreenKit.h"
#include "production/screens/UnitFrmPlanoSaudeEmp.h"
#include "tests/production/screens/ScreenControls.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arvo;
using namespace arvo::screentest;

namespace {

// Every statement goes through execRaw. A failure is recorded with its SQL as the message and ends
// the helper there, so later registries are not added. The three users carry pme values 5, 0 and
// 1, which the permission case uses as levels.
void addRegistries(Db& db)
{
    for (const char* sql : {
             "INSERT INTO clientes (nome, fantasia) VALUES ('BRADESCO SAUDE', 'BRADESCO')",
             "INSERT INTO produtos (codigo, nome, ativo) VALUES (3, 'PME OURO', 'S')",
             "INSERT INTO statusprop (codigo, nome, ativo) VALUES (1, '01-EM ANÁLISE', 'S'), "
             "(2, '02-IMPLANTADA', 'S'), (8, '08-CANCELADA', 'S')",
             "INSERT INTO fornecedores (tipo, nome, apelido, fantasia, funcao) VALUES "
             "('F', 'JOAO DA SILVA', 'JOAO', NULL, 'VENDEDOR'), "
             "('J', 'REPASSE LTDA', 'REP', 'REPASSE', 'PRODUTOR'), "
             "('F', 'ANA SOUZA', 'ANA', NULL, 'SUPERVISOR')",
             "INSERT INTO profissoes (codigo, nome, ativo) VALUES (12, 'ENGENHEIRO', 'S')",
             "INSERT INTO usuarios (nome, senha, pme) VALUES ('MARIA', 'x', '5'), ('LEO', 'x', '0'), "
             "('RUI', 'x', '1')"}) {
        QVERIFY2(db.execRaw(QString::fromUtf8(sql)), sql);
    }
}

void click(QObject& form, const char* name)
{
    child<QPushButton>(form, name)->click();
}

// Fills every company field except the lives fields ed18 and ed23, which the walk first leaves
// empty to hit the lives rule. Combos go through type(): a non-editable combo picks by text, and
// text missing from its list leaves it with no selection.
void fillCompany(QObject& f)
{
    type(f, "mecgc", QStringLiteral("11222333000181"));
    type(f, "ednomeS", QStringLiteral("ACME COMERCIO LTDA"));
    type(f, "edfantasia", QStringLiteral("ACME"));
    type(f, "EdContatoS", QStringLiteral("PAULO"));
    type(f, "edenderecoS", QStringLiteral("AV. BRASIL, 100"));
    type(f, "edbairroS", QStringLiteral("CENTRO"));
    type(f, "edcidadeS", QStringLiteral("SAO LUIS"));
    type(f, "cbestadoS", QStringLiteral("MA"));
    type(f, "mecepS", QStringLiteral("65000000"));
    type(f, "mefone1S", QStringLiteral("9832221111"));
    type(f, "edemailS", QStringLiteral("contato@acme.com"));
    type(f, "cbproduto", QStringLiteral("PME OURO"));
    child<QRadioButton>(f, "rb30a99")->setChecked(true);
    child<QRadioButton>(f, "rbmais1titular")->setChecked(true);
    type(f, "cbvendedor", QStringLiteral("JOAO"));
    type(f, "cbstatus", QStringLiteral("01-EM ANÁLISE"));
    type(f, "edproposta", QStringLiteral("PME-77"));
    type(f, "cbseguradora", QStringLiteral("BRADESCO"));
    type(f, "edvlrcomissionado", QStringLiteral("1.000,00"));
    type(f, "meproducao", QStringLiteral("02/01/2024"));
    type(f, "edvlr1a", QStringLiteral("1.000,00"));
    type(f, "edvlrparcelas", QStringLiteral("950,00"));
    type(f, "cbprodutor", QStringLiteral("REPASSE"));
    type(f, "cbsupervisor", QStringLiteral("ANA"));
    type(f, "edcontrato", QStringLiteral("C-100"));
    type(f, "cbacomodacao", QStringLiteral("APARTAMENTO"));
}

// Only the document and the name vary between holders. The profession is typed as code 12, the row
// addRegistries inserts.
void fillHolder(QObject& f, const QString& cpf, const QString& name)
{
    type(f, "mecpf", cpf);
    type(f, "ednome", name);
    type(f, "edrg", QStringLiteral("1234567"));
    type(f, "edorgao", QStringLiteral("SSP"));
    type(f, "meexpedicao", QStringLiteral("01/02/2000"));
    type(f, "medtnasc", QStringLiteral("03/04/1985"));
    type(f, "cbsexo", QStringLiteral("MASCULINO"));
    type(f, "EdEndereco", QStringLiteral("RUA A, 1"));
    type(f, "EdBairro", QStringLiteral("CENTRO"));
    type(f, "cbestcivil", QStringLiteral("C-CASADO"));
    type(f, "edpeso", QStringLiteral("80"));
    type(f, "edaltura", QStringLiteral("1,80"));
    type(f, "edprofissao", QStringLiteral("12"));
    type(f, "edmae", QStringLiteral("MARIA"));
}

// Returns at once unless ARVO_SHOTS_DIR is set. The tab is found by its visible text, and if none
// matches, the current tab stays. processEvents lets the switch repaint before the grab.
void shoot(TFrmPlanoSaudeEmp& f, const char* tab, const QString& file)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    auto* tabs = child<QTabWidget>(f, "PageControl1");
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QString::fromUtf8(tab))
            tabs->setCurrentIndex(i);
    }
    QCoreApplication::processEvents();
    f.grab().save(QDir(dir).filePath(file));
}

// Returns the first value of the query's result. The optional is dereferenced directly, so the
// query must yield a row.
int count(Db& db, const QString& sql)
{
    return db.scalar(sql)->toInt();
}

// Only moves the current index and calls no handler, so the walk calls DBGridPClick itself where
// it needs the holder loaded.
void selectRow(QTableView* grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

} // namespace

class TestFrmPlanoSaudeEmp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every case sees the same today for date defaults and
    // checks.
    void init() { DateField::setToday(QDate(2024, 2, 1)); }
    void walkNewProposalHoldersReceivablesCancellation();
    void permissionLevelsOfThePmeColumn();
};

void TestFrmPlanoSaudeEmp::walkNewProposalHoldersReceivablesCancellation()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    test::MessageRecorder rec;
    PlanoSaudeEmpHooks hooks;
    QString typedDate = QStringLiteral("15/06/2024");
    QString typedHolder;
    // Answers by prompt. The holder-code prompt gets whatever typedHolder holds at that moment.
    // The cancellation prompt gets typedDate after its title is checked. Any other prompt gets
    // nullopt.
    hooks.askText = [&](const QString& title, const QString& prompt, const QString&) -> std::optional<QString> {
        if (prompt == QLatin1String("Conjugar Terceiro") && title == QStringLiteral("Digite o Código do Titular"))
            return typedHolder;
        if (prompt == QLatin1String("Cancelar Proposta")) {
            // The QCOMPARE sits in its own lambda because on failure it returns from the enclosing
            // function, and this one must return an optional. A mismatch is still recorded.
            [&]() { QCOMPARE(title, QStringLiteral("Digite a Data do Cancelamento no Formato: 99/99/9999")); }();
            return typedDate;
        }
        return std::nullopt;
    };
    TFrmPlanoSaudeEmp f(db, QStringLiteral("MARIA"), hooks);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Plano de Saúde Empresarial"));
    auto* tabs = child<QTabWidget>(f, "PageControl1");
    QStringList tabNames;
    for (int i = 0; i < tabs->count(); ++i)
        tabNames << tabs->tabText(i);
    // Later steps rely on this order: index 0 is the consultation list and index 1 the company
    // tab.
    QCOMPARE(tabNames, QStringList({"Consulta", "Estipulante", "Titular", "Dependente", "Histórico"}));
    QVERIFY(child<QPushButton>(f, "btnovo")->isEnabled());

    // New proposal: the lives rule first.
    click(f, "btnovo");
    QCOMPARE(f.mode(), TFrmPlanoSaudeEmp::Mode::Insert);
    // A new proposal starts with lives at 0 and no supervisor, so a save after fillCompany alone
    // trips the lives check first.
    QCOMPARE(child<QLineEdit>(f, "ed18")->text(), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(f, "cbsupervisor")->currentText(), QString());
    fillCompany(f);
    click(f, "btgravar");
    QCOMPARE(rec.lastText(), QStringLiteral("Nº de Vidas Deve Ser Preenchido"));
    QCOMPARE(rec.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    QCOMPARE(rec.shown().last().icon, MsgIcon::Error);
    QCOMPARE(f.mode(), TFrmPlanoSaudeEmp::Mode::Insert);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);
    // After the error, focus is expected on the lives field the message names.
    QCOMPARE(f.focusWidget(), child<QLineEdit>(f, "ed18"));
    shoot(f, "Estipulante", QStringLiteral("pme_estipulante_novo.png"));

    type(f, "ed18", QStringLiteral("3"));
    // With ed18 at 3 and ed23 at 1 the same data saves with no message and the screen returns to
    // Browse.
    type(f, "ed23", QStringLiteral("1"));
    rec.clear();
    click(f, "btgravar");
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(f.mode(), TFrmPlanoSaudeEmp::Mode::Browse);
    const int code = f.loadedCode();
    QVERIFY(code > 0);
    QCOMPARE(child<QLabel>(f, "lbcodigo")->text(), zeroPadded(code));
    // With no effective date yet, nothing is written to docreceber. The history grid holds the
    // single status row.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    QCOMPARE(child<QTableView>(f, "DBGrid3")->model()->rowCount(), 1);

    // Two holders and a dependant of the first.
    click(f, "btnovoP");
    fillHolder(f, QStringLiteral("52998224725"), QStringLiteral("BRUNO"));
    type(f, "cbcarenciaP", QStringLiteral("SIM"));
    type(f, "edconvenioP", QStringLiteral("hapvida"));
    click(f, "btgravarP");
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    click(f, "btnovoP");
    // The second new holder opens with city and nationality already filled.
    QCOMPARE(child<QLineEdit>(f, "EdCidade")->text(), QStringLiteral("SAO LUIS"));
    QCOMPARE(child<QLineEdit>(f, "ednacionalidade")->text(), QStringLiteral("BRA"));
    fillHolder(f, QStringLiteral("11144477735"), QStringLiteral("ANDRE"));
    click(f, "btgravarP");
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    auto* gridP = child<QTableView>(f, "DBGridP");
    QCOMPARE(gridP->model()->rowCount(), 2);
    // The grid sorts holders by name, so the holder saved first ends up in row 1.
    selectRow(gridP, 1); // BRUNO, by name
    // Setting the index does not load the holder, so the click handler is called directly.
    f.DBGridPClick();
    QCOMPARE(child<QLineEdit>(f, "ednome")->text(), QStringLiteral("BRUNO"));
    QCOMPARE(child<QComboBox>(f, "cbcarenciaP")->currentText(), QStringLiteral("SIM"));
    QCOMPARE(child<QLabel>(f, "lbtitular")->text(), zeroPadded(f.selectedHolder()));
    shoot(f, "Titular", QStringLiteral("pme_titular.png"));

    click(f, "btnovoT");
    type(f, "ednomeT", QStringLiteral("LIA"));
    type(f, "cbsexoT", QStringLiteral("FEMININO"));
    type(f, "medtnascT", QStringLiteral("05/06/2015"));
    type(f, "edpesoT", QStringLiteral("30"));
    type(f, "edalturaT", QStringLiteral("1,20"));
    type(f, "cbestcivilT", QStringLiteral("S-SOLTEIRO"));
    type(f, "edparentesco", QStringLiteral("FILHA"));
    type(f, "edmaeT", QStringLiteral("CLARA"));
    click(f, "btgravarT");
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(child<QTableView>(f, "DBGridT")->model()->rowCount(), 1);
    // The dependant is stored in seguros_idterceiros with favorecido set to the selected holder's
    // code.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros_idterceiros WHERE favorecido = %1")
                           .arg(f.selectedHolder())),
             1);

    // F12 on ANDRE's row: he also becomes a dependant of BRUNO, and stays a holder.
    const int bruno = f.selectedHolder();
    // The answer is set before F12 so the prompt returns the first holder's code as the holder to
    // link to.
    typedHolder = QString::number(bruno);
    selectRow(gridP, 0);
    QTest::keyClick(gridP, Qt::Key_F12);
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(gridP->model()->rowCount(), 2);
    // Linking adds a link rather than moving the row. The holder grid still has 2 rows, and the
    // first holder now lists 2 dependants: the child and the linked holder.
    QCOMPARE(listHolderDependants(db, code, bruno)->size(), qsizetype(2));
    selectRow(gridP, 1);
    f.DBGridPClick();
    QCOMPARE(child<QTableView>(f, "DBGridT")->model()->rowCount(), 2);
    shoot(f, "Dependente", QStringLiteral("pme_dependente.png"));

    // The change with the effective date writes the engine's receivables.
    click(f, "btalterar");
    type(f, "meefetivacao", QStringLiteral("10/01/2024"));
    type(f, "cbstatus", QStringLiteral("02-IMPLANTADA"));
    click(f, "btgravar");
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    auto p = loadPmeProposal(db, code);
    // Lives count links, not people: 2 holder links plus 2 dependant links gives 4.
    QCOMPARE((**p).lives, 4); // two holder links and two dependant links
    // The written receivables must equal planPmeReceivables run on the stored proposal with no
    // second argument, compared due date and net value in parc order.
    const auto plan = planPmeReceivables(**p, std::nullopt);
    auto rows = db.select(QStringLiteral("SELECT parc, vencto, liquido FROM docreceber ORDER BY parc"));
    QCOMPARE(rows->size(), qsizetype(plan.size()));
    for (int i = 0; i < plan.size(); ++i) {
        QCOMPARE((*rows)[i]["vencto"].toDate(), plan[i].vencto);
        QCOMPARE((*rows)[i]["liquido"].toDouble(), plan[i].liquido);
    }
    QCOMPARE(child<QTableView>(f, "DBGrid3")->model()->rowCount(), 2);
    shoot(f, "Estipulante", QStringLiteral("pme_estipulante.png"));
    shoot(f, "Histórico", QStringLiteral("pme_historico.png"));

    // Cancelled on 15/06/2024: open receivables from that date go, earlier and settled stay.
    QVERIFY(db.exec(QStringLiteral("UPDATE docreceber SET pgto = '2024/07/10', valorpago = liquido WHERE parc = 7")));
    tabs->setCurrentIndex(0);
    child<QRadioButton>(f, "rbgeral")->click();
    auto* grid1 = child<QTableView>(f, "DBGrid1");
    QCOMPARE(grid1->model()->rowCount(), 1);
    selectRow(grid1, 0);
    // F3 on the list cancels the selected proposal using the date from the prompt. The status
    // becomes code 8, which is drawn in red.
    QTest::keyClick(grid1, Qt::Key_F3);
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE vencto < '2024/06/15'")), 6);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE vencto >= '2024/06/15'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT status_prop FROM seguros WHERE codigo = %1").arg(code)), 8);
    // The cancelled row is drawn red.
    auto* model = static_cast<QStandardItemModel*>(grid1->model());
    QCOMPARE(model->item(0, 0)->foreground().color(), QColor(0xFF, 0x00, 0x00));

    // F5 leaves the cancelled proposal alone.
    QTest::keyClick(grid1, Qt::Key_F5);
    QCOMPARE(rec.lastText(), QStringLiteral("Processamento Finalizado!"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 7);
    grid1->clearSelection(); // the row's own colour, not the selection's
    shoot(f, "Consulta", QStringLiteral("pme_consulta.png"));
    selectRow(grid1, 0);

    // An impossible date changes nothing.
    rec.clear();
    // A day that does not exist in its month is refused with a message, and the receivables stay
    // at 7.
    typedDate = QStringLiteral("31/02/2024");
    QTest::keyClick(grid1, Qt::Key_F3);
    QCOMPARE(rec.lastText(), QStringLiteral("Data Inválida!"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 7);

    // Enter loads the proposal and shows the company tab.
    QTest::keyClick(grid1, Qt::Key_Return);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(f, "ednomeS")->text(), QStringLiteral("ACME COMERCIO LTDA"));
    QCOMPARE(child<QComboBox>(f, "cbstatus")->currentText(), QStringLiteral("08-CANCELADA"));
    // The stored digits and the displayed text differ: displayText shows the field's masked form.
    QCOMPARE(digitsOnly(child<QLineEdit>(f, "mefone1S")->text()), QStringLiteral("9832221111"));
    QCOMPARE(child<QLineEdit>(f, "mefone1S")->displayText(), QStringLiteral("(98)_3222-1111"));

    // Anticipation of a cancelled proposal is refused.
    rec.clear();
    // Anticipation is refused for a cancelled proposal before anything is written to
    // conta_produtor.
    click(f, "btantecipa");
    QCOMPARE(rec.lastText(), QStringLiteral("Proposta Cancelada ou Declinada"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
}

void TestFrmPlanoSaudeEmp::permissionLevelsOfThePmeColumn()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    // One proposal with status 1 is inserted directly, so the list has a row for F3.
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO seguros_clientes (nome, cnpj_cpf) VALUES ('ACME', '1')")));
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                      "producao, tipo, status_prop) VALUES (1, 3, 'P1', 1, 1, '2024/01/02', '01', 1)")));
    test::MessageRecorder rec;
    {
        // Each screen lives in its own block and is destroyed before the next one is built. Empty
        // hooks are enough here because no prompt is reached.
        TFrmPlanoSaudeEmp f(db, QStringLiteral("RUI"), {}); // "1": consult only
        for (const char* b : {"btnovo", "btalterar", "btexcluir"})
            QVERIFY2(!child<QPushButton>(f, b)->isEnabled(), b);
        QVERIFY(child<QPushButton>(f, "btrelatorio")->isEnabled());
    }
    {
        PlanoSaudeEmpHooks hooks;
        // Records whether the cancellation prompt was reached at all. With pme 0, F3 must be
        // refused before asking.
        bool asked = false;
        hooks.askText = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
            asked = true;
            return QStringLiteral("15/06/2024");
        };
        TFrmPlanoSaudeEmp f(db, QStringLiteral("LEO"), hooks); // "0": buttons as they are, no F3
        f.show();
        QVERIFY(child<QPushButton>(f, "btnovo")->isEnabled());
        child<QRadioButton>(f, "rbgeral")->click();
        auto* grid1 = child<QTableView>(f, "DBGrid1");
        selectRow(grid1, 0);
        QTest::keyClick(grid1, Qt::Key_F3);
        QVERIFY(!asked);
        QCOMPARE(rec.lastText(), QStringLiteral("Contate a Supervisão do Setor"));
        QCOMPARE(rec.lastCaption(), QStringLiteral("Atenção!!! Acesso não Permitido"));
        // The status is still 1, so nothing was cancelled.
        QCOMPARE(count(db, QStringLiteral("SELECT status_prop FROM seguros WHERE proposta = 'P1'")), 1);
    }
}

QTEST_MAIN(TestFrmPlanoSaudeEmp)
#include "tst_frm_plano_saude_emp.moc"
