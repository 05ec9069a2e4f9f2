/*
 * Exercises the individual health plan screen against a seeded test database. It calls the
 * screen's slot methods directly and sends keys to its grids, then checks widget text, mode and
 * stored rows. addRegistries provides the registries a save needs, including one commission row.
 * fillProposal types a complete proposal in a fixed field order. init fixes the screen's today
 * before each case. PlanoSaudeIndHooks supply the dossier folder, document opening, profession
 * picking, reconnection and text prompts, so the cases can observe those calls without dialogs or
 * other programs.
 */
#include "core/screens/ScreenKit.h"
#include "production/screens/UnitFrmPlanoSaudeInd.h"
#include "tests/production/screens/ScreenControls.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using namespace arvo::screentest;

namespace {

// The profession and entity rows take code 1 from the database, which fillProposal relies on when
// it types "1" for both. The commission row ties insurer 1, seller 1 and product 3 with type '02'.
void addRegistries(Db& db)
{
    for (const char* sql : {
             "INSERT INTO clientes (nome, fantasia, taxaInd) VALUES ('UNIMED SA', 'UNIMED', 0)",
             "INSERT INTO produtos (codigo, nome, ativo) VALUES (3, 'PLANO OURO', 'S')",
             "INSERT INTO statusprop (nome, ativo) VALUES ('01-PROPOSTA COM PENDÊNCIA', 'S'), "
             "('02-IMPLANTADA', 'S')",
             "INSERT INTO fornecedores (tipo, nome, apelido, fantasia, funcao) VALUES "
             "('F', 'JOAO DA SILVA', 'JOAO', NULL, 'VENDEDOR'), "
             "('J', 'REPASSE LTDA', 'REP', 'REPASSE', 'PRODUTOR'), "
             "('F', 'ANA SOUZA', 'ANA', NULL, 'SUPERVISOR')",
             "INSERT INTO adma (nome, ativo) VALUES ('QUALI', 'S')",
             "INSERT INTO profissoes (nome, ativo) VALUES ('ENFERMEIRA', 'S')",
             "INSERT INTO entidades (nome, ativo) VALUES ('COREN', 'S')",
             "INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, "
             "com4, com5, com6, tipo, adma) VALUES (1, 1, 3, 3, 80, 60, 40, 5, 3, 2, '02', 0)"}) {
        QVERIFY2(db.execRaw(QString::fromUtf8(sql)), sql);
    }
}

// The number is typed before the insurer, an order duplicateProposalIsRefused depends on so the
// number field's own check cannot fire. The commission is typed with a dot, while money fields use
// a comma.
void fillProposal(QObject& f, const QString& cpf, const QString& name, const QString& number)
{
    type(f, "mecpf", cpf);
    type(f, "ednomeS", name);
    type(f, "edenderecoS", QStringLiteral("RUA DAS FLORES, 10"));
    type(f, "edbairroS", QStringLiteral("CENTRO"));
    type(f, "edcidadeS", QStringLiteral("SAO LUIS"));
    type(f, "cbestadoS", QStringLiteral("MA"));
    type(f, "mecepS", QStringLiteral("65000000"));
    type(f, "mefone1S", QStringLiteral("98988887777"));
    type(f, "medtnasc", QStringLiteral("10/05/1980"));
    type(f, "edmae", QStringLiteral("joana"));
    type(f, "edprofissao", QStringLiteral("1"));
    type(f, "edentidade", QStringLiteral("1"));
    type(f, "cbproduto", QStringLiteral("PLANO OURO"));
    type(f, "edproposta", number);
    type(f, "cbseguradora", QStringLiteral("UNIMED"));
    type(f, "meproducao", QStringLiteral("15/01/2024"));
    type(f, "meefetivacao", QStringLiteral("31/01/2024"));
    type(f, "edvalor", QStringLiteral("450,00"));
    type(f, "edcom1", QStringLiteral("2.50"));
    type(f, "edvidas", QStringLiteral("2"));
    type(f, "cbvendedor", QStringLiteral("JOAO"));
    type(f, "cbprodutor", QStringLiteral("REPASSE"));
    type(f, "cbsupervisor", QStringLiteral("ANA"));
    type(f, "cbstatus", QStringLiteral("01-PROPOSTA COM PENDÊNCIA"));
}

// Returns at once unless ARVO_SHOTS_DIR is set. It picks the tab by visible text and processes
// events so the grab shows it.
void shoot(TFrmPlanoSaudeInd& f, const char* tab, const QString& file)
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

} // namespace

class TestFrmPlanoSaudeInd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so date defaults and checks use the same today in each
    // case.
    void init() { DateField::setToday(QDate(2024, 2, 1)); }
    void newFindChangeHistoryDelete();
    void duplicateProposalIsRefused();
    void checksAndMessages();
    void lineChangeAndRegeneration();
};

void TestFrmPlanoSaudeInd::newFindChangeHistoryDelete()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    test::MessageRecorder rec;
    // Three empty files: two start with 000001 and one with 000002, so the dossier for proposal 1
    // is expected to list 2 of them.
    QTemporaryDir docs;
    for (const char* name : {"000001.pdf", "000001-rg.pdf", "000002.pdf"}) {
        QFile file(docs.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString opened;
    PlanoSaudeIndHooks hooks;
    hooks.dossierFolder = docs.path();
    // Records the requested path instead of opening anything, so the test can compare it.
    hooks.openDocument = [&opened](const QString& path) { opened = path; };
    TFrmPlanoSaudeInd f(db, QStringLiteral("MARIA"), hooks);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The screen is expected to open on tab index 3 with search by name chosen and Gravar disabled
    // until a record is being edited.
    QCOMPARE(child<QTabWidget>(f, "PageControl1")->currentIndex(), 3);
    QVERIFY(child<QRadioButton>(f, "rbnome")->isChecked());
    QVERIFY(!child<QPushButton>(f, "btgravar")->isEnabled());

    // New proposal with its insured.
    f.btnovoClick();
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Insert);
    QCOMPARE(child<QPushButton>(f, "btsair")->text(), QStringLiteral("Cancelar"));
    fillProposal(f, QStringLiteral("52998224725"), QStringLiteral("MARIA DOS SANTOS"), QStringLiteral("1001"));
    // Typing alone does not fill the labels. Leaving the profession and entity fields looks the
    // codes up.
    f.edprofissaoExit();
    QCOMPARE(child<QLabel>(f, "lbprofissao")->text(), QStringLiteral("ENFERMEIRA"));
    f.edentidadeExit();
    QCOMPARE(child<QLabel>(f, "lbentidade")->text(), QStringLiteral("COREN"));
    child<QLineEdit>(f, "mecpf")->setFocus();
    shoot(f, "Segurado", QStringLiteral("00-segurado-novo.png"));
    f.btgravarClick();
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Browse);
    QCOMPARE(f.loadedCode(), 1);
    QCOMPARE(child<QLabel>(f, "lbcodigo")->text(), QStringLiteral("000001"));
    // A save with an effective date writes 22 receivables for proposal 1 straight away.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE producao = 1")), 22);
    QCOMPARE(child<QListWidget>(f, "lbdossie")->count(), 2);
    shoot(f, "Segurado", QStringLiteral("01-segurado.png"));

    // One dependant.
    f.btnovoTClick();
    type(f, "mecpfT", QStringLiteral("11144477735"));
    type(f, "ednomeT", QStringLiteral("PEDRO DOS SANTOS"));
    type(f, "cbsexoT", QStringLiteral("MASCULINO"));
    type(f, "medtnascT", QStringLiteral("01/01/2010"));
    type(f, "cbestcivilT", QStringLiteral("S-SOLTEIRO"));
    type(f, "edmaeT", QStringLiteral("MARIA DOS SANTOS"));
    type(f, "edparentesco", QStringLiteral("FILHO"));
    f.btgravarTClick();
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(f.dependantMode(), TFrmPlanoSaudeInd::Mode::Browse);
    auto* grid2 = child<QTableView>(f, "DBGrid2");
    QCOMPARE(grid2->model()->rowCount(), 1);
    QCOMPARE(grid2->model()->index(0, 0).data().toString(), QStringLiteral("PEDRO DOS SANTOS"));
    // The dependant tab's label repeats the insured's name from the proposal.
    QCOMPARE(child<QLabel>(f, "lbnomeT")->text(), QStringLiteral("MARIA DOS SANTOS"));
    shoot(f, "Dependente", QStringLiteral("02-dependente.png"));

    // A history note next to the status row.
    type(f, "edobservacao", QStringLiteral("CLIENTE PEDIU RETORNO"));
    type(f, "medataobs", QStringLiteral("02/02/2024"));
    // The hour is typed as 4 digits and shows as hh:mm in history row 1, after the status row the
    // save added.
    type(f, "mehoraobs", QStringLiteral("1030"));
    f.btincluirClick();
    auto* grid3 = child<QTableView>(f, "DBGrid3");
    QCOMPARE(grid3->model()->rowCount(), 2);
    QCOMPARE(grid3->model()->index(1, 1).data().toString(), QStringLiteral("10:30"));
    QVERIFY(child<QLineEdit>(f, "edobservacao")->text().isEmpty());
    shoot(f, "Histórico", QStringLiteral("03-historico.png"));

    // Found again on the consultation tab.
    f.btnovoClick();
    // Starting a new proposal and cancelling it leaves no proposal loaded, code 0, before the
    // search.
    f.btsairClick();
    QCOMPARE(f.loadedCode(), 0);
    type(f, "edpesquisa", QStringLiteral("DOS SANTOS"));
    f.edpesquisaExit();
    auto* grid1 = child<QTableView>(f, "DBGrid1");
    QCOMPARE(grid1->model()->rowCount(), 1);
    QCOMPARE(grid1->model()->index(0, 1).data().toString(), QStringLiteral("1001"));
    // Column 1 holds the proposal number and column 5 the seller's short name.
    QCOMPARE(grid1->model()->index(0, 5).data().toString(), QStringLiteral("JOAO"));
    shoot(f, "Consulta", QStringLiteral("04-consulta.png"));
    grid1->setCurrentIndex(grid1->model()->index(0, 0));
    // Enter loads the row and moves to tab 0. Money and commission come back in the same forms
    // they were typed in.
    QTest::keyClick(grid1, Qt::Key_Return);
    QCOMPARE(f.loadedCode(), 1);
    QCOMPARE(child<QTabWidget>(f, "PageControl1")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(f, "ednomeS")->text(), QStringLiteral("MARIA DOS SANTOS"));
    QCOMPARE(child<QLineEdit>(f, "edvalor")->text(), QStringLiteral("450,00"));
    QCOMPARE(child<QLineEdit>(f, "edcom1")->text(), QStringLiteral("2.50"));
    QCOMPARE(child<QLineEdit>(f, "meefetivacao")->text(), QStringLiteral("31/01/2024"));
    QCOMPARE(child<QComboBox>(f, "cbprodutor")->currentText(), QStringLiteral("REPASSE"));
    QCOMPARE(child<QLabel>(f, "lbentidade")->text(), QStringLiteral("COREN"));

    // The dossier opens the file of the configured folder.
    auto* dossier = child<QListWidget>(f, "lbdossie");
    dossier->setCurrentRow(0);
    f.lbdossieDblClick();
    // The list puts the file with the suffix first, and the double click hands its full path in
    // the configured folder to openDocument.
    QCOMPARE(opened, QDir(docs.path()).filePath(QStringLiteral("000001-rg.pdf")));

    // Changed: a new status adds one history row.
    f.btalterarClick();
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Change);
    type(f, "cbstatus", QStringLiteral("02-IMPLANTADA"));
    type(f, "edvalor", QStringLiteral("500,00"));
    f.btgravarClick();
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(grid3->model()->rowCount(), 3);
    // The stored value follows edvalor: "500,00" becomes 500.0.
    QCOMPARE(db.scalar(QStringLiteral("SELECT vlrcomissionado FROM seguros WHERE codigo = 1"))->toDouble(), 500.0);
    // The change leaves exactly one log row in rastro for this routine with operation A.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'ADESÃO' AND operacao = 'A'")), 1);

    // Deleted after the question; history and receivables stay.
    rec.answerNext(MsgAnswer::Yes);
    f.btexcluirClick();
    QCOMPARE(rec.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(rec.lastCaption(), QStringLiteral("Velmor"));
    QCOMPARE(f.loadedCode(), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);
    // Deleting the proposal keeps its 3 history rows and 22 receivables.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM historico_seguros")), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
    QVERIFY(child<QLineEdit>(f, "ednomeS")->text().isEmpty());
    rec.clear();
    // A second delete with nothing loaded only warns and returns to tab 3.
    f.btexcluirClick();
    QCOMPARE(rec.lastText(), QStringLiteral("Selecione um Registro"));
    QCOMPARE(child<QTabWidget>(f, "PageControl1")->currentIndex(), 3);
}

void TestFrmPlanoSaudeInd::duplicateProposalIsRefused()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    test::MessageRecorder rec;
    TFrmPlanoSaudeInd f(db, QStringLiteral("MARIA"));
    f.btnovoClick();
    fillProposal(f, QStringLiteral("52998224725"), QStringLiteral("MARIA DOS SANTOS"), QStringLiteral("1001"));
    f.btgravarClick();
    QCOMPARE(f.loadedCode(), 1);

    // Typed in the other order (number before insurer), the field check cannot catch it:
    // Gravar refuses it and shows the proposal already saved.
    f.btnovoClick();
    // Same number with another insured. The number field check cannot catch it because the insurer
    // was still unset when the number was typed.
    fillProposal(f, QStringLiteral("11144477735"), QStringLiteral("OUTRA PESSOA"), QStringLiteral("1001"));
    f.btgravarClick();
    // Exactly one message. The new entry is dropped and proposal 1 is shown again.
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Proposta já Cadastrada!")});
    QCOMPARE(rec.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Browse);
    QCOMPARE(f.loadedCode(), 1);
    QCOMPARE(child<QLineEdit>(f, "ednomeS")->text(), QStringLiteral("MARIA DOS SANTOS"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 1);
    // No second insured row is stored either.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 1);

    // Leaving the number with the insurer filled cancels the insertion at once.
    rec.clear();
    f.btnovoClick();
    type(f, "cbseguradora", QStringLiteral("UNIMED"));
    type(f, "edproposta", QStringLiteral("1001"));
    // With the insurer chosen first, leaving the number finds the duplicate and leaves insertion
    // at once.
    f.edpropostaExit();
    QCOMPARE(rec.lastText(), QStringLiteral("Proposta já Cadastrada!"));
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Browse);
    QCOMPARE(f.loadedCode(), 1);
}

void TestFrmPlanoSaudeInd::checksAndMessages()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    test::MessageRecorder rec;
    int reconnects = 0;
    PlanoSaudeIndHooks hooks;
    // F10 in the profession field takes its code from this hook.
    hooks.pickProfissao = []() { return std::optional<qint64>(1); };
    hooks.reconnect = [&reconnects]() { ++reconnects; };
    TFrmPlanoSaudeInd f(db, QStringLiteral("MARIA"), hooks);
    f.show();
    // The connect button only calls the reconnect hook, counted here.
    child<QPushButton>(f, "btconectar")->click();
    QCOMPARE(reconnects, 1);
    f.btnovoClick();
    // F10 in "Profissão" takes the picked code and shows its name.
    QTest::keyClick(child<QLineEdit>(f, "edprofissao"), Qt::Key_F10);
    QCOMPARE(child<QLineEdit>(f, "edprofissao")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(f, "lbprofissao")->text(), QStringLiteral("ENFERMEIRA"));
    // Saving an empty proposal stops at the first check, the insured's CPF.
    f.btgravarClick();
    QCOMPARE(rec.lastText(), QStringLiteral("CPF do Segurado Deve Ser Preenchido"));
    QCOMPARE(rec.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    QCOMPARE(rec.shown().last().icon, MsgIcon::Error);

    // A name typed in a drop-down that is not registered.
    type(f, "cbproduto", QStringLiteral("PLANO XYZ"));
    // Leaving a drop-down checks its typed name against the registry and reports an unknown
    // product.
    f.comboExit(child<QComboBox>(f, "cbproduto"));
    QCOMPARE(rec.lastText(), QStringLiteral("Produto não Cadastrado!"));
    fillProposal(f, QStringLiteral("52998224725"), QStringLiteral("MARIA"), QStringLiteral("77"));
    // An unregistered seller blocks the save: the mode stays Insert and no proposal row is stored.
    type(f, "cbvendedor", QStringLiteral("FULANO"));
    f.btgravarClick();
    QCOMPARE(rec.lastText(), QStringLiteral("Vendedor não Cadastrada!"));
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Insert);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);

    // CPF check and the insured look-up.
    rec.clear();
    type(f, "mecpf", QStringLiteral("12345678900"));
    // The invalid CPF asks whether to continue, and the queued Yes lets it through. A CNPJ the
    // check accepts asks nothing, so only one message has been shown.
    rec.answerNext(MsgAnswer::Yes);
    f.mecpfExit();
    QCOMPARE(rec.lastText(), QStringLiteral("Deseja Prosseguir?"));
    QCOMPARE(rec.lastCaption(), QStringLiteral("C.P.F. inválido"));
    type(f, "mecpf", QStringLiteral("11222333000181"));
    f.mecpfExit();
    QCOMPARE(rec.shown().size(), 1); // a valid CNPJ asks nothing

    // Unknown profession and entity.
    type(f, "edprofissao", QStringLiteral("99"));
    f.edprofissaoExit();
    QCOMPARE(rec.lastText(), QStringLiteral("Profissão não Localizada"));
    type(f, "edentidade", QStringLiteral("99"));
    f.edentidadeExit();
    QCOMPARE(rec.lastText(), QStringLiteral("Entidade não Localizada"));

    // City: preset on entering empty, accents removed on leaving.
    type(f, "edcidadeS", QString());
    f.edcidadeSEnter();
    QCOMPARE(child<QLineEdit>(f, "edcidadeS")->text(), QStringLiteral("SAO LUIS"));
    QCOMPARE(child<QComboBox>(f, "cbestadoS")->currentText(), QStringLiteral("MA"));
    type(f, "edcidadeS", QStringLiteral("IMPERATRIZ DO MARANHÃO"));
    f.edcidadeSExit();
    QCOMPARE(child<QLineEdit>(f, "edcidadeS")->text(), QStringLiteral("IMPERATRIZ DO MARANHAO"));

    // Cancel returns to browsing with empty fields.
    f.btsairClick();
    QCOMPARE(f.mode(), TFrmPlanoSaudeInd::Mode::Browse);
    QVERIFY(child<QLineEdit>(f, "mecpf")->text().isEmpty());

    // A dependant needs its fields.
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO seguros (codigo, produto, proposta, seguradora, "
                                      "vendedor, producao, segurado) VALUES (5, 3, 'X', 1, 1, "
                                      "'2024/01/01', 0)")));
    f.loadProposal(5);
    f.btnovoTClick();
    type(f, "medtnascT", QStringLiteral("01/01/2010"));
    f.btgravarTClick();
    // The dependant's name is checked before its other fields.
    QCOMPARE(rec.lastText(), QStringLiteral("Nome do Terceiro Deve Ser Preenchido"));
    QCOMPARE(rec.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));

    // Added, chosen in the grid, changed, then deleted with DEL.
    type(f, "ednomeT", QStringLiteral("LUCIA"));
    type(f, "cbsexoT", QStringLiteral("FEMININO"));
    type(f, "cbestcivilT", QStringLiteral("C-CASADO"));
    type(f, "edmaeT", QStringLiteral("ROSA"));
    type(f, "edparentesco", QStringLiteral("ESPOSA"));
    type(f, "cbcarenciaT", QStringLiteral("SIM"));
    type(f, "edconvenioT", QStringLiteral("plano antigo"));
    rec.clear();
    f.btgravarTClick();
    QVERIFY2(rec.shown().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    auto* grid2 = child<QTableView>(f, "DBGrid2");
    QCOMPARE(grid2->model()->rowCount(), 1);
    f.btnovoTClick();
    grid2->setCurrentIndex(grid2->model()->index(0, 0));
    // With a new dependant open, choosing the grid row loads the stored one, including carência
    // and convenio.
    f.DBGrid2Click();
    QCOMPARE(child<QLineEdit>(f, "ednomeT")->text(), QStringLiteral("LUCIA"));
    QCOMPARE(child<QComboBox>(f, "cbestcivilT")->currentText(), QStringLiteral("C-CASADO"));
    QCOMPARE(child<QComboBox>(f, "cbcarenciaT")->currentText(), QStringLiteral("SIM"));
    QCOMPARE(child<QLineEdit>(f, "edconvenioT")->text(), QStringLiteral("plano antigo"));
    // Cancelling clears the dependant fields. The grid click reloads the row so Alterar has a
    // dependant to change.
    f.btsairTClick();
    QVERIFY(child<QLineEdit>(f, "ednomeT")->text().isEmpty());
    f.DBGrid2Click();
    f.btalterarTClick();
    type(f, "edpesoT", QStringLiteral("60"));
    f.btgravarTClick();
    // Column 4 of the dependant grid shows the weight just saved.
    QCOMPARE(grid2->model()->index(0, 4).data().toString(), QStringLiteral("60"));
    grid2->setCurrentIndex(grid2->model()->index(0, 0));
    rec.answerNext(MsgAnswer::Yes);
    // DEL asks the same question as the delete button. The grid empties, but the dependant's
    // seguros_clientes row stays.
    QTest::keyClick(grid2, Qt::Key_Delete);
    QCOMPARE(rec.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(grid2->model()->rowCount(), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE nome = 'LUCIA'")), 1);
}

void TestFrmPlanoSaudeInd::lineChangeAndRegeneration()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    test::MessageRecorder rec;
    QString asked;
    PlanoSaudeIndHooks hooks;
    // Records title, prompt and preset joined by '|' and always answers "05".
    hooks.askText = [&asked](const QString& title, const QString& prompt, const QString& preset) {
        asked = title + QLatin1Char('|') + prompt + QLatin1Char('|') + preset;
        return std::optional<QString>(QStringLiteral("05"));
    };
    TFrmPlanoSaudeInd f(db, QStringLiteral("MARIA"), hooks);
    f.show();
    f.btnovoClick();
    fillProposal(f, QStringLiteral("52998224725"), QStringLiteral("MARIA DOS SANTOS"), QStringLiteral("1001"));
    f.btgravarClick();
    // Installments above 10 are removed so that F5 has receivables to rebuild. After F5 the count
    // is back to 22.
    QVERIFY(db.execRaw(QStringLiteral("DELETE FROM docreceber WHERE parc > 10")));

    child<QRadioButton>(f, "rbgeral")->click();
    auto* grid1 = child<QTableView>(f, "DBGrid1");
    QCOMPARE(grid1->model()->rowCount(), 1);
    grid1->setCurrentIndex(grid1->model()->index(0, 0));
    QTest::keyClick(grid1, Qt::Key_F3);
    // F3 here asks for the proposal's type, preset with the current "02", and stores the answer.
    QCOMPARE(asked, QStringLiteral("Confirma Alteração?|Alterar Proposta de Adesão/Individual|02"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT tipo FROM seguros WHERE codigo = 1"))->toString(), QStringLiteral("05"));

    rec.answerNext(MsgAnswer::Yes);
    // F5 asks for confirmation under the receivables caption, and with Yes it rebuilds them and
    // reports completion.
    QTest::keyClick(grid1, Qt::Key_F5);
    QCOMPARE(rec.texts(), QStringList({QStringLiteral("Confirma Operação?"),
                                       QStringLiteral("Processamento Finalizado!")}));
    QCOMPARE(rec.shown().first().caption, QStringLiteral("Atualizar Contas a Receber"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
}

QTEST_MAIN(TestFrmPlanoSaudeInd)
#include "tst_frm_plano_saude_ind.moc"
