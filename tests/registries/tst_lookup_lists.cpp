/*
 * Drives each of the seven lookup-list registry screens through one scripted session against a
 * test database. The session adds a name from the name field, toggles the active flag with F12, is
 * refused deletion while another table references the row, and then deletes the row after a
 * confirmation. Rows of the data table hold what differs per screen: table and column, the field's
 * object name, hint text, the SQL that puts the row in use and frees it again, the expected
 * messages and buttons, the audit routine, and whether inserts are audited. Helpers read the list
 * table and the rastro audit table back as string lists, so whole results compare in one step. A
 * second test checks that the static pick dialogs of the profession and entity screens return the
 * code of the row chosen with Enter.
 */
#include "registries/screens/UnitFrmAdministradoras.h"
#include "registries/screens/UnitFrmCanalVendas.h"
#include "registries/screens/UnitFrmEntidades.h"
#include "registries/screens/UnitFrmOrigemVendas.h"
#include "registries/screens/UnitFrmProfissoes.h"
#include "registries/screens/UnitFrmRegioes.h"
#include "registries/screens/UnitFrmStatusProp.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// Builds the screen named by the data table, owned by the caller, with every screen opened for the
// same operator; any name not matched above opens TFrmCanalVendas.
std::unique_ptr<LookupListScreen> open(const QString& screenClass, Db& db)
{
    const QString user = QStringLiteral("ANA");
    if (screenClass == "TFrmAdministradoras")
        return std::make_unique<TFrmAdministradoras>(db, user);
    if (screenClass == "TFrmEntidades")
        return std::make_unique<TFrmEntidades>(db, user);
    if (screenClass == "TFrmProfissoes")
        return std::make_unique<TFrmProfissoes>(db, user);
    if (screenClass == "TFrmRegioes")
        return std::make_unique<TFrmRegioes>(db, user);
    if (screenClass == "TFrmStatusProp")
        return std::make_unique<TFrmStatusProp>(db, user);
    if (screenClass == "TFrmOrigemVendas")
        return std::make_unique<TFrmOrigemVendas>(db, user);
    return std::make_unique<TFrmCanalVendas>(db, user);
}

// The list as "name ativo" lines.
QStringList listed(Db& db, const QString& table, const QString& column)
{
    QStringList out;
    // Ordering by codigo gives a stable order. A null ativo turns into an empty string, so such a
    // row reads as the name followed by a single space.
    auto rows = db.select("select " + column + " as n, ativo from " + table + " order by codigo");
    for (const Row& r : rows.value())
        out << r["n"].toString() + u' ' + r["ativo"].toString();
    return out;
}

QStringList auditRows(Db& db)
{
    QStringList out;
    // Ordering by operacao puts 'E' before 'I', which is why the expected audit list in
    // addToggleGuardDelete has the deletion row ahead of the insert row.
    auto rows = db.select("select * from rastro order by operacao");
    for (const Row& r : rows.value())
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["favorecido"].toString(),
                           r["operador"].toString()}
                   .join(u'|');
    return out;
}

} // namespace

class TestLookupLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addToggleGuardDelete_data();
    void addToggleGuardDelete();
    void pickerReturnsTheCode_data();
    void pickerReturnsTheCode();
};

// Each row describes one screen. useSql and freeSql may hold several statements separated by ';',
// with :k standing for the row's code.
void TestLookupLists::addToggleGuardDelete_data()
{
    QTest::addColumn<QString>("screenClass");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");   // name column
    QTest::addColumn<QString>("field");    // name field's object name
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("useSql");   // makes the row (:k) in use
    QTest::addColumn<QString>("freeSql");  // frees it again
    QTest::addColumn<QString>("inUse");    // message; empty: refused silently
    QTest::addColumn<QString>("confirm");  // text|caption
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("rotina");
    QTest::addColumn<bool>("auditsInsert");

    // Shared by every screen except profissoes, whose hint text is longer.
    const QString f12 = QStringLiteral("Pressione: F12 para Ativar/Desativar");
    const QString confima = QStringLiteral("Confima Operação?|Excluir Item?");
    // Screens differ in their default button: most confirm deletion with No as the default, while
    // entidades and profissoes use plain Yes/No.
    const int noFirst = int(MsgButtons::YesNoDefaultNo);
    const int yesNo = int(MsgButtons::YesNo);

    QTest::newRow("administradoras")
        << "TFrmAdministradoras" << "Administradoras" << "adma" << "nome" << "ednome" << f12
        << "insert into seguros (administradora) values (:k)"
        << "update seguros set administradora = 0" << "Administradora com Movimentação" << confima
        << noFirst << "ADMA" << false;
    // An empty inUse value means this screen refuses the deletion without showing any message.
    QTest::newRow("entidades")
        << "TFrmEntidades" << "Cadastro de Entidades" << "entidades" << "nome" << "ednome" << f12
        << "insert into seguros_clientes (entidade) values (:k)"
        << "update seguros_clientes set entidade = 0" << "" << "Deseja excluir o registro?|Velmor"
        << yesNo << "ENTIDADE" << true;
    // A proposal whose product has the profession's code does not hold the profession.
    QTest::newRow("profissoes")
        << "TFrmProfissoes" << "Cadastro de Profissões" << "profissoes" << "nome" << "ednome"
        << "Pressione: F12 para Ativar/Desativar o Produto"
        << "insert into seguros_clientes (profissao) values (:k)"
        << "update seguros_clientes set profissao = 0; insert into seguros (produto) values (:k)"
        << "" << "Deseja excluir o registro?|Velmor" << yesNo << "PROFISSAO" << true;
    // A region used by a proposal can go once the proposal changes region.
    QTest::newRow("regioes")
        << "TFrmRegioes" << "Cadastro de Regiões" << "regiao" << "nome" << "ednome" << f12
        << "insert into seguros (regiao) values (:k)" << "update seguros set regiao = :k + 1"
        << "Região com Movimentação" << confima << noFirst << "REGIÃO" << false;
    // Here freeSql deletes every seguros row, and the audit routine is lower case, unlike the
    // other screens.
    QTest::newRow("status")
        << "TFrmStatusProp" << "Status Propostas" << "statusprop" << "nome" << "ednome" << f12
        << "insert into seguros (status_prop) values (:k)" << "delete from seguros"
        << "Status com Movimentação" << confima << noFirst << "statusprop" << false;
    QTest::newRow("origem")
        << "TFrmOrigemVendas" << "Origem das Vendas" << "origemvendas" << "descricao"
        << "eddescricao" << f12 << "insert into seguros (origemV) values (:k)"
        << "update seguros set origemV = 0" << "Origem da Venda com Movimentação"
        << "Confima Operação?|Excluir Origem da Venda" << noFirst << "ORIGEM VENDA" << false;
    QTest::newRow("canal")
        << "TFrmCanalVendas" << "Canal das Vendas" << "canalvendas" << "descricao"
        << "eddescricao" << f12 << "insert into seguros (canalV) values (:k)"
        << "update seguros set canalV = 0" << "Canal da Venda com Movimentação"
        << "Confima Operação?|Excluir Canal da Venda" << noFirst << "CANAL VENDA" << true;
}

// The steps share one row. Its code comes from the screen after the add, and each later step reads
// the database back to check the effect of a key press or double click.
void TestLookupLists::addToggleGuardDelete()
{
    QFETCH(QString, screenClass);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(QString, hint);
    QFETCH(QString, useSql);
    QFETCH(QString, freeSql);
    QFETCH(QString, inUse);
    QFETCH(QString, confirm);
    QFETCH(int, buttons);
    QFETCH(QString, rotina);
    QFETCH(bool, auditsInsert);

    ARVO_TEST_DB(t);
    // Collects each message box the screen raises (text, caption, buttons, icon) and hands back
    // queued answers, so no dialog waits for a user.
    MessageRecorder recorder;
    auto screen = open(screenClass, t.db());
    QCOMPARE(screen->windowTitle(), caption);
    screen->show();
    // The focus checks below only hold once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    auto* name = screen->findChild<QLineEdit*>(field);
    QVERIFY(name);
    QCOMPARE(screen->findChild<QLabel*>("lbhint")->text(), hint);
    auto* grid = screen->findChild<QTableView*>("DBGrid1");

    // Leaving the field twice with the same new name adds one row; the apostrophe is bound.
    name->setFocus();
    name->setText(QStringLiteral("d'ávila"));
    screen->ednomeExit();
    // After the first exit the field is emptied and keeps the focus, ready for the next name.
    QCOMPARE(name->text(), QString());
    QCOMPARE(QApplication::focusWidget(), name);
    name->setText(QStringLiteral("D'ÁVILA"));
    screen->ednomeExit();
    // One exit in lower case and one in upper case leave a single row, stored in upper case and
    // active.
    QCOMPARE(listed(t.db(), table, column), QStringList{"D'ÁVILA S"});
    QCOMPARE(grid->model()->rowCount(), 1);
    // Column 1 of the grid is titled after the name column, so "descricao" screens show Descrição.
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(),
             column == "nome" ? QStringLiteral("Nome") : QStringLiteral("Descrição"));
    // The code read back here replaces :k in useSql and freeSql below.
    const qint64 key = screen->rows()[0]["codigo"].toLongLong();
    // A screenshot is taken only when ARVO_SHOT_DIR is set.
    if (const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR"); !dir.isEmpty())
        screen->grab().save(dir + u'/' + screenClass + QStringLiteral(".png"));

    // F12 flips `ativo`; an empty flag becomes "S".
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The new row is 'S', so F12 turns it to 'N'.
    QTest::keyClick(grid, Qt::Key_F12);
    QCOMPARE(listed(t.db(), table, column), QStringList{"D'ÁVILA N"});
    // This clears every row's flag, which touches only this row because the table holds nothing
    // else.
    QVERIFY(t.db().exec("update " + table + " set ativo = null").ok());
    QTest::keyClick(grid, Qt::Key_F12);
    QCOMPARE(listed(t.db(), table, column), QStringList{"D'ÁVILA S"});

    // In use: refused, with the list's message or silently.
    for (const QString& sql : useSql.split(u';'))
        QVERIFY(t.db().exec(sql.trimmed().replace(":k", QString::number(key))).ok());
    // Clearing first means only the messages from this double click are compared.
    recorder.clear();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    screen->DBGrid1DblClick();
    QCOMPARE(recorder.texts(), inUse.isEmpty() ? QStringList() : QStringList{inUse});
    if (!inUse.isEmpty()) {
        QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
        QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    }
    // The refused row is still there.
    QCOMPARE(listed(t.db(), table, column).size(), 1);

    // Free again: asks, No keeps the row, Yes deletes it with its audit row.
    for (const QString& sql : freeSql.split(u';'))
        QVERIFY(t.db().exec(sql.trimmed().replace(":k", QString::number(key))).ok());
    recorder.clear();
    // Only the first question is answered No. The next double click has no queued answer and still
    // deletes the row.
    recorder.answerNext(MsgAnswer::No);
    screen->DBGrid1DblClick();
    // Exactly one message appears, the confirmation; with the row freed, no in-use warning shows
    // first.
    QCOMPARE(recorder.shown().size(), 1);
    QCOMPARE(recorder.lastText() + u'|' + recorder.lastCaption(), confirm);
    QCOMPARE(int(recorder.shown().last().buttons), buttons);
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Question));
    QCOMPARE(listed(t.db(), table, column).size(), 1);
    screen->DBGrid1DblClick();
    QCOMPARE(listed(t.db(), table, column), QStringList());
    // The grid is refreshed after the deletion, not only the table.
    QCOMPARE(grid->model()->rowCount(), 0);

    // Both audit rows carry favorecido 0 and the operator. An insert row is expected only for
    // entidades, profissoes and canal.
    QStringList audit{rotina + "|E|D'ÁVILA|0|ANA"};
    if (auditsInsert)
        audit << rotina + "|I|D'ÁVILA|0|ANA";
    QCOMPARE(auditRows(t.db()), audit);
}

void TestLookupLists::pickerReturnsTheCode_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("profissoes") << "profissoes";
    QTest::newRow("entidades") << "entidades";
}

void TestLookupLists::pickerReturnsTheCode()
{
    QFETCH(QString, table);
    ARVO_TEST_DB(t);
    // Codes are not fixed by the insert, so MEDICO's code is read back afterwards.
    QVERIFY(t.db().exec("insert into " + table + " (nome, ativo) values ('ADVOGADO', 'S'), "
                        "('MEDICO', 'S')").ok());
    const qint64 medico =
        t.db().scalar("select codigo from " + table + " where nome = 'MEDICO'")->toLongLong();
    // Enter on the second row of the list that F10 opened.
    QTimer::singleShot(0, []() {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        auto* grid = modal->findChild<QTableView*>("DBGrid1");
        // Row 1 is the second row; the test expects it to be MEDICO, the second name inserted.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    // With a null parent, pick returns the chosen code, or an empty optional when nothing is
    // chosen.
    const auto chosen = table == "profissoes" ? TFrmProfissoes::pick(t.db(), "ANA", nullptr)
                                              : TFrmEntidades::pick(t.db(), "ANA", nullptr);
    QCOMPARE(chosen, std::optional<qint64>(medico));
}

QTEST_MAIN(TestLookupLists)
#include "tst_lookup_lists.moc"
