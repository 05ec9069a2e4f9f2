/*
 * Exercises the generic registry screen through a regions registry declared here, driving it by
 * its buttons, keys and fields against a test database. Each test builds a fresh database and
 * screen with the same operator. It then checks the screen state, which buttons are enabled and
 * how they are labelled, the rows stored in regiao and the audit trail read back by auditRows. A
 * MessageRecorder captures every message box and supplies scripted answers: the discard and delete
 * confirmations are answered No once, and the next one gets the recorder's default answer.
 */
#include "core/screens/RegistryScreen.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::button;

namespace {

// A small registry declared only for the test: the regions list.
RegistryDecl regionDecl()
{
    // The table triple names the table, the column "nome" and the routine label that auditRows
    // shows in the rotina column, as the expected "REGIÃO ..." rows show.
    RegistryDecl d;
    d.table = {QStringLiteral("regiao"), QStringLiteral("nome"), QStringLiteral("REGIÃO")};
    d.caption = QStringLiteral("Cadastro de Regiões");
    d.selectMessage = QStringLiteral("Selecione uma Região");
    // Each field gives its column and the objectName of its editor; for the name field, the last
    // member is the text shown when it is left empty, as browseNewSaveBrowse checks.
    d.fields = {{"nome", "ednome", "Nome", RegistryField::Text, 40, true,
                 "Nome da Região Deve Ser Preenchido"},
                {"ativo", "edativo", "Ativo", RegistryField::Text, 1, true, {}}};
    // Grid columns, as pairs of header caption and column name.
    d.grid = {{"Código", "codigo"}, {"Nome", "nome"}};
    return d;
}

QStringList auditRows(Db& db)
{
    QStringList out;
    auto rows = db.select(QStringLiteral("select * from rastro order by hora"));
    for (const Row& r : rows.value())
        out << r["rotina"].toString() + u' ' + r["operacao"].toString() + u' ' +
                   r["historico"].toString() + u' ' + r["operador"].toString();
    return out;
}

} // namespace

class TestRegistryScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void browseNewSaveBrowse();
    void changeAndCancel();
    void typedRecordIsNotLostByOneKey_data();
    void typedRecordIsNotLostByOneKey();
    void deleteAsksFirst();
    void deleteWithoutRecord();
    void pickerReturnsTheKey();
};

void TestRegistryScreen::browseNewSaveBrowse()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    // The second argument is the operator written to each audit row.
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto* gravar = button(screen, "btgravar");
    auto* sair = button(screen, "btsair");
    auto* nome = screen.field("nome");

    // On an empty table, Browse has nothing to save and the editors are locked.
    QCOMPARE(screen.state(), RegistryScreen::State::Browse);
    QVERIFY(!gravar->isEnabled());
    QVERIFY(!nome->isEnabled());
    QCOMPARE(sair->text(), QStringLiteral("Sair"));
    QCOMPARE(button(screen, "btproximo")->toolTip(), QStringLiteral("Próximo Registro"));

    // Novo switches to New: Sair becomes Cancelar, Gravar is enabled, Excluir is disabled and
    // focus goes to the first field.
    button(screen, "btnovo")->click();
    QCOMPARE(screen.state(), RegistryScreen::State::New);
    QCOMPARE(screen.mode(), 1);
    QCOMPARE(sair->text(), QStringLiteral("Cancelar"));
    QVERIFY(gravar->isEnabled());
    QVERIFY(!button(screen, "btexcluir")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), nome);

    // A required field names itself.
    gravar->click();
    // The save is refused and the screen stays in New, so nothing is written.
    QCOMPARE(recorder.lastText(), QStringLiteral("Nome da Região Deve Ser Preenchido"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    QCOMPARE(screen.state(), RegistryScreen::State::New);

    // Typed text is upper-cased and bound: the apostrophe is just a character.
    QTest::keyClicks(nome, "norte d'oeste");
    QCOMPARE(nome->text(), QStringLiteral("NORTE D'OESTE"));
    gravar->click();
    QCOMPARE(screen.state(), RegistryScreen::State::Browse);
    QCOMPARE(sair->text(), QStringLiteral("Sair"));
    // After the insert the screen sits on the new record, whose key is then used to read the
    // stored name.
    QVERIFY(screen.currentKey().has_value());
    auto stored = t.db().scalar(QStringLiteral("select nome from regiao where codigo = :c"),
                                {{"c", *screen.currentKey()}});
    QCOMPARE(stored->toString(), QStringLiteral("NORTE D'OESTE"));
    QCOMPARE(nome->text(), QStringLiteral("NORTE D'OESTE"));
    // Exactly one audit row, so the refused save earlier left no trace.
    QCOMPARE(auditRows(t.db()), QStringList{"REGIÃO I NORTE D'OESTE ANA"});
    // The grid is refreshed with the newly stored row.
    QCOMPARE(screen.findChild<QTableView*>("DBGrid1")->model()->rowCount(), 1);
}

void TestRegistryScreen::changeAndCancel()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    QVERIFY(t.db().exec("insert into regiao (nome, ativo) values ('NORTE', 'S'), ('SUL', 'S')").ok());
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    screen.show();
    auto* nome = screen.field("nome");
    // The screen opens on the first inserted region, and Próximo steps to the second.
    QCOMPARE(nome->text(), QStringLiteral("NORTE"));
    button(screen, "btproximo")->click();
    QCOMPARE(nome->text(), QStringLiteral("SUL"));

    button(screen, "btalterar")->click();
    // Alterar gives mode 0, where Novo gives 1.
    QCOMPARE(screen.mode(), 0);
    nome->setText(QStringLiteral("SUDESTE"));
    // Cancelar abandons the edit and shows the record again.
    button(screen, "btsair")->click();
    QCOMPARE(screen.state(), RegistryScreen::State::Browse);
    // The edited text is dropped and the stored value shown again; the screen stays open because
    // Cancelar here only ends the edit.
    QCOMPARE(nome->text(), QStringLiteral("SUL"));
    QVERIFY(screen.isVisible());

    button(screen, "btalterar")->click();
    nome->setText(QStringLiteral("SUDESTE"));
    button(screen, "btgravar")->click();
    auto names = t.db().select(QStringLiteral("select nome from regiao order by codigo"));
    // Still two rows, so Gravar after Alterar updated the record in place rather than inserting
    // one.
    QCOMPARE(names->size(), 2);
    QCOMPARE(names.value()[1]["nome"].toString(), QStringLiteral("SUDESTE"));
    QCOMPARE(auditRows(t.db()), QStringList{"REGIÃO A SUDESTE ANA"});
    // No message appeared, neither on cancelling the edit made with setText nor on saving it.
    QCOMPARE(recorder.texts(), QStringList());
}

void TestRegistryScreen::typedRecordIsNotLostByOneKey_data()
{
    // Three ways of leaving an edit, each of which must ask before typed text is thrown away.
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancelar") << "Cancelar";
    QTest::newRow("ESC") << "ESC";
    QTest::newRow("close box") << "close";
}

void TestRegistryScreen::typedRecordIsNotLostByOneKey()
{
    QFETCH(QString, way);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto* nome = screen.field("nome");
    // Cancelar ends only the edit, while ESC in the field and the close box close the whole
    // screen; this is why the test returns early for those two.
    auto leave = [&] {
        if (way == QLatin1String("Cancelar"))
            button(screen, "btsair")->click();
        else if (way == QLatin1String("ESC"))
            QTest::keyClick(nome, Qt::Key_Escape);
        else
            screen.close();
    };
    button(screen, "btnovo")->click();
    QTest::keyClicks(nome, "NORTE");
    // No keeps the record as typed.
    recorder.answerNext(MsgAnswer::No);
    leave();
    QCOMPARE(recorder.texts(), QStringList{"Descartar as alterações?"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    // The default button is No, so a stray Enter keeps the data.
    QCOMPARE(recorder.shown().last().buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.state(), RegistryScreen::State::New);
    QCOMPARE(nome->text(), QStringLiteral("NORTE"));
    // Yes lets it go.
    leave();
    QCOMPARE(recorder.texts().size(), 2);
    // Nothing was saved under either answer.
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from regiao"))->toInt(), 0);
    if (way != QLatin1String("Cancelar")) {
        QVERIFY(!screen.isVisible());
        return;
    }
    QCOMPARE(screen.state(), RegistryScreen::State::Browse);
    // Nothing typed, nothing to ask.
    button(screen, "btnovo")->click();
    leave();
    // The count is unchanged: a New record with nothing typed is left without any confirmation.
    QCOMPARE(recorder.texts().size(), 2);
    QCOMPARE(screen.state(), RegistryScreen::State::Browse);
}

void TestRegistryScreen::deleteAsksFirst()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    QVERIFY(t.db().exec("insert into regiao (nome, ativo) values ('NORTE', 'S')").ok());
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    screen.show();

    // A first click answered No must leave the row in place.
    recorder.answerNext(MsgAnswer::No);
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Question));
    QCOMPARE(int(recorder.shown().last().buttons), int(MsgButtons::YesNo));
    QCOMPARE(t.db().scalar("select count(*) from regiao")->toInt(), 1);

    // The second click takes the recorder's default answer and deletes the row.
    button(screen, "btexcluir")->click();
    QCOMPARE(t.db().scalar("select count(*) from regiao")->toInt(), 0);
    QCOMPARE(auditRows(t.db()), QStringList{"REGIÃO E NORTE ANA"});
    // After deleting the only row there is no current record and the editors are cleared.
    QVERIFY(!screen.currentKey().has_value());
    QCOMPARE(screen.field("nome")->text(), QString());
}

void TestRegistryScreen::deleteWithoutRecord()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    screen.show();
    // Tab 1 is made current so the test can check that the refusal brings the screen back to tab
    // 0.
    screen.findChild<QTabWidget*>()->setCurrentIndex(1);
    button(screen, "btexcluir")->click();
    // With no record, the declaration's selectMessage is shown as information instead of a delete
    // question.
    QCOMPARE(recorder.texts(), QStringList{"Selecione uma Região"});
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    QCOMPARE(screen.findChild<QTabWidget*>()->currentIndex(), 0);
}

void TestRegistryScreen::pickerReturnsTheKey()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().exec("insert into regiao (nome, ativo) values ('NORTE', 'S'), ('SUL', 'S')").ok());
    RegistryScreen screen(t.db(), QStringLiteral("ANA"), regionDecl());
    // Picker mode turns Enter on a grid row into accepting the dialog with that row's key.
    screen.setPicker(true);
    screen.show();
    auto* grid = screen.findChild<QTableView*>("DBGrid1");
    // Row 1 of the grid is the second region, SUL.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    auto sul = t.db().scalar("select codigo from regiao where nome = 'SUL'");
    // The expected key is read back from the table, since the inserts leave codigo for the
    // database to assign.
    QCOMPARE(screen.chosenKey(), std::optional<qint64>(sul->toLongLong()));
}

QTEST_MAIN(TestRegistryScreen)
#include "tst_registry_screen.moc"
