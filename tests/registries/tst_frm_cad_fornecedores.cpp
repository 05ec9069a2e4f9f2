/*
 * Drives the TFrmCadFornecedores screen through its widgets, found by object name, and checks what
 * it writes to the database and what it asks or says. Each test seeds a user, whose cadastro and
 * rh level strings decide which buttons and pay fields are open, and usually one company and one
 * employee. Message boxes are caught by MessageRecorder, which records each text and caption and
 * answers with whatever answerNext queued. Some handlers, such as the *Exit methods, are called
 * directly to stand in for focus leaving a field. Screenshots are saved only when ARVO_SHOT_DIR is
 * set.
 */
#include "registries/screens/UnitFrmCadFornecedores.h"

#include "core/screens/ScreenKit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// Default type is QLineEdit, so child(screen, "ednome") returns a line edit. A missing name calls
// qFatal, which aborts the whole test run rather than failing one test.
template <typename T = QLineEdit>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QPushButton* button(QWidget& w, const char* name)
{
    return child<QPushButton>(w, name);
}

// The password is fixed; only the cadastro and rh level strings vary between tests. QVERIFY inside
// a helper returns from the helper only, so the calling test keeps running after a failed insert.
void addUser(Db& db, const QString& name, const QString& cadastro, const QString& rh)
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, rh) "
                                   "VALUES (:n, 'X', :c, :r)"),
                    {{"n", name}, {"c", cadastro}, {"r", rh}})
                .ok());
}

// A seller with pay and bank data, and the producer company it is paid through.
void people(Db& db)
{
    // Company supplier with code 1 and apelido XYZ. The employee's repasse of 1 points at it,
    // which is why the repasse combo later reads "XYZ".
    QVERIFY(db.execRaw(QStringLiteral(
                           "INSERT INTO fornecedores (codigo, tipo, nome, fantasia, apelido, cnpj) "
                           "VALUES (1, 'J', 'CORRETORA XYZ LTDA', 'XYZ SEGUROS', 'XYZ', "
                           "'11222333000181')"))
                .ok());
    // Employee with code 2 and empresa 3. Most tests have no empresas row 3; absenceAndBranchTabs
    // inserts one. The one-letter codes are expected to show as FUNCIONÁRIO(A), FEMININO and a
    // checked tipocc box once the record is loaded.
    QVERIFY(db.execRaw(QStringLiteral(
                           "INSERT INTO fornecedores (codigo, tipo, nome, apelido, cpf, funcao, "
                           "situacao, sexo, banco, agencia, cc, tipocc, salario, premio, "
                           "repasse, empresa, dtnasc, fone1) VALUES (2, 'F', 'JOANA D''ARC', "
                           "'JOANA', '52998224725', 'VENDEDORA', 'F', 'F', 'BANCO DO BRASIL', "
                           "'1234-5', '98765-0', 'S', 1500, 200, 1, 3, '1990-05-03', "
                           "'98988887777')"))
                .ok());
}

// Opens the screen, searches everything and shows the row named `name`.
void showPerson(TFrmCadFornecedores& screen, const QString& name)
{
    // rbgeral lists every supplier, and column 1 of the grid holds the name. Selecting the row and
    // calling the double-click handler loads that record into the tabs.
    child<QRadioButton>(screen, "rbgeral")->click();
    auto* grid = child<QTableView>(screen, "DBGrid1");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 1).data().toString() == name) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            screen.DBGrid1DblClick();
            return;
        }
    // QFAIL marks the test failed and returns from this helper only.
    QFAIL(qPrintable("not listed: " + name));
}

// grab() renders the widget off screen, so the shot works even if the window is covered.
void saveShot(QWidget& w, const QString& file)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + u'/' + file);
}

// Same shape as the audit rows checked elsewhere but without favorecido: rotina, operacao,
// historico, valor, obs.
QStringList audit(Db& db)
{
    QStringList out;
    const Rows rows = db.select(QStringLiteral("SELECT * FROM rastro")).value();
    for (const Row& r : rows)
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), QString::number(r["valor"].toDouble()),
                           r["obs"].toString()}
                   .join(u'|');
    return out;
}

} // namespace

class TestFrmCadFornecedores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsFollowTheCadastroLevel_data();
    void buttonsFollowTheCadastroLevel();
    void payFieldsFollowTheRhLevel_data();
    void payFieldsFollowTheRhLevel();
    void newRecordChecksDocumentsAndNickname();
    void newProducerWithBankDataIsSaved();
    void loanRunningBalanceOnTheLoanTab();
    void absenceAndBranchTabs();
    void deleteAndCopyIntoClients();
    void commandsNeedARecordAndNavigationMoves();
    void pickerGestures_data();
    void pickerGestures();
    void brokerImportOnF12();
};

// One flag per button. Level 1 opens none, 2 opens Novo, 3 adds Alterar, and 4 or above opens all
// four. A level of 0 or empty behaves like level 1.
void TestFrmCadFornecedores::buttonsFollowTheCadastroLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("enabled"); // Novo Alterar Excluir Relatório
    QTest::newRow("1") << "1" << "0000";
    QTest::newRow("2") << "2" << "1000";
    QTest::newRow("3") << "3" << "1100";
    QTest::newRow("4") << "4" << "1111";
    QTest::newRow("5") << "5" << "1111";
    QTest::newRow("0 reads only") << "0" << "0000";
    QTest::newRow("empty reads only") << "" << "0000";
}

// Besides the level-driven buttons, every level starts the same way: Gravar off, btCliente and
// btultimoF on, data panels disabled, the cancel button labelled Sair, the first tab current and
// no message shown.
void TestFrmCadFornecedores::buttonsFollowTheCadastroLevel()
{
    QFETCH(QString, level);
    QFETCH(QString, enabled);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", level, "5");
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    QString got;
    for (const char* name : {"btnovo", "btalterar", "btexcluir", "btrelatorio"})
        got += button(screen, name)->isEnabled() ? u'1' : u'0';
    QCOMPARE(got, enabled);
    // The employee tab's Alterar follows the same flag as Alterar, e.g. "1100" enables it.
    QCOMPARE(button(screen, "btalterarF")->isEnabled(), enabled[1] == u'1');
    QVERIFY(!button(screen, "btgravar")->isEnabled());
    QVERIFY(!button(screen, "btgravarF")->isEnabled());
    QVERIFY(button(screen, "btCliente")->isEnabled());
    QVERIFY(button(screen, "btultimoF")->isEnabled());
    QVERIFY(!child<QWidget>(screen, "pndados")->isEnabled());
    QVERIFY(!child<QWidget>(screen, "pnfuncionario")->isEnabled());
    QCOMPARE(button(screen, "btcancelar")->text(), QStringLiteral("Sair"));
    QCOMPARE(child<QTabWidget>(screen, "PageControl1")->currentIndex(), 0);
    QCOMPARE(recorder.texts(), QStringList{});
    if (level == "1") {
        child<QRadioButton>(screen, "rbgeral")->click();
        saveShot(screen, "search_tab_level1.png");
        showPerson(screen, "JOANA D'ARC");
        saveShot(screen, "general_tab_level1.png");
    }
    if (level == "5") {
        // After an edit and a cancel the rule applies again.
        showPerson(screen, "JOANA D'ARC");
        // Alterar enters editing: both cancel buttons read Cancelar, Novo is off and btgravarF is
        // on.
        button(screen, "btalterar")->click();
        QCOMPARE(button(screen, "btcancelar")->text(), QStringLiteral("Cancelar"));
        QCOMPARE(button(screen, "btcancelarF")->text(), QStringLiteral("Cancelar"));
        QVERIFY(!button(screen, "btnovo")->isEnabled());
        QVERIFY(button(screen, "btgravarF")->isEnabled());
        // While labelled Cancelar the button returns to browsing instead of closing, so the screen
        // must still be visible and Novo usable again.
        button(screen, "btcancelar")->click();
        QVERIFY(screen.isVisible());
        QVERIFY(button(screen, "btnovo")->isEnabled());
        QVERIFY(!button(screen, "btgravar")->isEnabled());
    }
}

void TestFrmCadFornecedores::payFieldsFollowTheRhLevel_data()
{
    QTest::addColumn<QString>("rh");
    QTest::newRow("rh 5") << "5";
    QTest::newRow("rh 4") << "4";
}

// rh 5 defaults the search to rbnome, shows the loan grid and shows pay as "1.500,00". rh 4
// defaults to rbFantasia, hides the grid, leaves pay blank and masks it. In both cases saving
// after an edit keeps the stored pay, branch and repasse while the department changes.
void TestFrmCadFornecedores::payFieldsFollowTheRhLevel()
{
    QFETCH(QString, rh);
    const bool full = rh == "5";
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", rh);
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    QCOMPARE(child<QRadioButton>(screen, full ? "rbnome" : "rbFantasia")->isChecked(), true);
    // isHidden reflects explicit hiding, independent of whether the grid's tab page is the current
    // one.
    QCOMPARE(!child<QTableView>(screen, "DBGrid2")->isHidden(), full);
    showPerson(screen, "JOANA D'ARC");
    // Index 2 is the employee tab holding pay, department and lbnomeII.
    child<QTabWidget>(screen, "PageControl1")->setCurrentIndex(2);
    saveShot(screen, "employee_tab_rh" + rh + ".png");
    auto* salario = child(screen, "edsalario");
    QCOMPARE(salario->text(), full ? QStringLiteral("1.500,00") : QString());
    QCOMPARE(child(screen, "edpremio")->text(), full ? QStringLiteral("200,00") : QString());
    QCOMPARE(salario->echoMode(), full ? QLineEdit::Normal : QLineEdit::Password);
    QCOMPARE(child<QComboBox>(screen, "cbfilial")->currentText(), QStringLiteral("XYZ"));
    QCOMPARE(child<QLabel>(screen, "lbnomeII")->text(), QStringLiteral("JOANA D'ARC"));

    // Alterar on the employee tab and Gravar: hidden pay stays as stored; the branch too.
    button(screen, "btalterarF")->click();
    child(screen, "eddepartamento")->setText("VENDAS");
    // In password mode each typed character shows as one asterisk, so "999" displays "***". The
    // field is then cleared, so a blank masked field must not overwrite the stored 1500.
    if (!full) {
        QTest::keyClicks(salario, "999");
        QCOMPARE(salario->displayText(), QStringLiteral("***"));
        salario->clear();
    }
    button(screen, "btgravarF")->click();
    QCOMPARE(recorder.texts(), QStringList{});
    // The first value() unwraps the query result, the second the optional row.
    auto row = t.db().selectOne("SELECT * FROM fornecedores WHERE codigo = 2").value().value();
    QCOMPARE(row["salario"].toDouble(), 1500.0);
    QCOMPARE(row["premio"].toDouble(), 200.0);
    QCOMPARE(row["departamento"].toString(), QStringLiteral("VENDAS"));
    QCOMPARE(row["empresa"].toInt(), 3);
    QCOMPARE(row["repasse"].toInt(), 1);
    QCOMPARE(row["banco"].toString(), QStringLiteral("BANCO DO BRASIL"));
    QCOMPARE(row["dtnasc"].toDate(), QDate(1990, 5, 3));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);
}

// Covers the checks run while entering a new record: CPF check digits, duplicate CPF, missing CNPJ
// for a legal person, the empty type, the seller nickname and an unknown repasse. None of these
// inserts a row.
void TestFrmCadFornecedores::newRecordChecksDocumentsAndNickname()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    auto* cpf = child(screen, "mecpf");
    auto* cbtipo = child<QComboBox>(screen, "cbtipo");

    button(screen, "btnovo")->click();
    // Novo sets mode 1 and defaults the type to FÍSICA.
    QCOMPARE(screen.mode(), 1);
    QCOMPARE(cbtipo->currentText(), QStringLiteral("FÍSICA"));
    // Differs from the employee's stored CPF only in the last digit and is rejected as invalid;
    // the record stays New.
    cpf->setText("52998224724");
    screen.mecpfExit();
    QCOMPARE(recorder.lastText(), QStringLiteral("C.P.F. inválido"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::New);

    // The CPF of a registered person cancels the insert.
    cpf->setText("52998224725");
    screen.mecpfExit();
    QCOMPARE(recorder.lastText(), QStringLiteral("Fornecedor já cadastrado!"));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);

    // A legal person without CNPJ: No discards the new record.
    button(screen, "btnovo")->click();
    cbtipo->setCurrentText("JURÍDICA");
    // The queued No answers the CNPJ question, and with nothing typed the new record is dropped at
    // once.
    recorder.answerNext(MsgAnswer::No);
    screen.mecgcExit();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja prosseguir?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("CNPJ não Informado"));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);

    // With a name typed, that No asks before the record goes, and a second No keeps it.
    button(screen, "btnovo")->click();
    cbtipo->setCurrentText("JURÍDICA");
    auto* nome = child(screen, "ednome");
    nome->setFocus();
    QTest::keyClicks(nome, "ACME");
    // Clears the recorded texts so the list holds only this exchange; the two queued answers are
    // consumed in order by the two questions.
    recorder.clear();
    recorder.answerNext(MsgAnswer::No);
    recorder.answerNext(MsgAnswer::No);
    screen.mecgcExit();
    QCOMPARE(recorder.texts(), (QStringList{"Deseja prosseguir?", "Descartar as alterações?"}));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::New);
    QCOMPARE(nome->text(), QStringLiteral("ACME"));
    // Cancelling with the typed name asks once more, giving the third recorded text, and then
    // returns to browsing.
    button(screen, "btcancelar")->click();
    QCOMPARE(recorder.texts().size(), 3);
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);

    // A function beginning with VEND asks for the nickname; another does not.
    button(screen, "btnovo")->click();
    recorder.clear();
    // Index 0 is the empty type entry, which Gravar refuses before any other check.
    cbtipo->setCurrentIndex(0);
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Tipo Deve Ser Preenchido"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    recorder.clear();
    cbtipo->setCurrentText("FÍSICA");
    child(screen, "EdFuncao")->setText("VENDEDORA");
    screen.EdFuncaoExit();
    QCOMPARE(recorder.texts(), QStringList{"Preencha o Apelido do Vendedor(a)!"});
    // Contains VEND but does not begin with it, so no prompt; the count stays at 1.
    child(screen, "EdFuncao")->setText("SUPERVISOR DE VENDAS");
    screen.EdFuncaoExit();
    QCOMPARE(recorder.texts().size(), 1);
    // An unknown Repasse is refused on leaving and at Gravar.
    child<QComboBox>(screen, "cbfilial")->setEditText("NINGUEM");
    screen.cbfilialExit();
    QCOMPARE(recorder.lastText(), QStringLiteral("Repasse não Localizado!"));
    child(screen, "ednome")->setText("TESTE");
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Repasse não Localizado!"));
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::New);
    // Still the two seeded suppliers: every refused save left the table untouched.
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM fornecedores")->toInt(), 2);
}

// Every widget is filled and saved, then the stored row is checked field by field. Combos and
// checkboxes become codes: AUTÔNOMO(A) becomes "A", MASCULINO "M", the checked tipocc "S" and
// debencargos 1. "15/08/1985" becomes a date, "2.000,00" becomes 2000, and repasse XYZ becomes
// code 1 while empresa stays null. edhome is stored in homepage.
void TestFrmCadFornecedores::newProducerWithBankDataIsSaved()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    // Waits until the window is on screen before filling fields.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    button(screen, "btnovo")->click();
    child(screen, "mecpf")->setText("11144477735");
    child(screen, "ednome")->setText("PEDRO D'ÁVILA");
    child(screen, "edfantasia")->setText("PEDRO");
    child(screen, "EdEndereco")->setText("RUA DO SOL, 100");
    child(screen, "EdCidade")->setText("SÃO LUÍS");
    child<QComboBox>(screen, "cbestado")->setCurrentText("MA");
    child(screen, "mecep")->setText("65010000");
    child(screen, "mefone1")->setText("98988887777");
    child(screen, "Edemail")->setText("pedro@exemplo.com.br");
    child(screen, "edhome")->setText("pedro@pix.com.br");
    child(screen, "edapelido")->setText("PEDRO");
    child(screen, "EdFuncao")->setText("VENDEDOR");
    child<QComboBox>(screen, "cbsituacao")->setCurrentText("AUTÔNOMO(A)");
    child(screen, "edbanco")->setText("CAIXA ECONOMICA");
    child(screen, "edagencia")->setText("0012");
    child(screen, "edcc")->setText("12345-6");
    child<QCheckBox>(screen, "chtipocc")->setChecked(true);
    child(screen, "medtnasc")->setText("15/08/1985");
    child<QComboBox>(screen, "cbsexo")->setCurrentText("MASCULINO");
    child<QCheckBox>(screen, "chDebencargos")->setChecked(true);
    child<QComboBox>(screen, "cbfilial")->setEditText("XYZ");
    child(screen, "edsalario")->setText("2.000,00");
    child(screen, "Edfilhos")->setText("2");
    saveShot(screen, "producer_new_bank.png");
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList{});
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);

    auto row = t.db().selectOne("SELECT * FROM fornecedores WHERE cpf = '11144477735'")
                   .value().value();
    QCOMPARE(row["nome"].toString(), QStringLiteral("PEDRO D'ÁVILA"));
    QCOMPARE(row["cidade"].toString(), QStringLiteral("SÃO LUÍS"));
    QCOMPARE(row["cep"].toString(), QStringLiteral("65010000"));
    QCOMPARE(row["fone1"].toString(), QStringLiteral("98988887777"));
    QCOMPARE(row["homepage"].toString(), QStringLiteral("pedro@pix.com.br"));
    QCOMPARE(row["situacao"].toString(), QStringLiteral("A"));
    QCOMPARE(row["banco"].toString(), QStringLiteral("CAIXA ECONOMICA"));
    QCOMPARE(row["agencia"].toString(), QStringLiteral("0012"));
    QCOMPARE(row["cc"].toString(), QStringLiteral("12345-6"));
    QCOMPARE(row["tipocc"].toString(), QStringLiteral("S"));
    QCOMPARE(row["debencargos"].toInt(), 1);
    QCOMPARE(row["sexo"].toString(), QStringLiteral("M"));
    QCOMPARE(row["dtnasc"].toDate(), QDate(1985, 8, 15));
    QCOMPARE(row["repasse"].toInt(), 1);
    QVERIFY(row["empresa"].isNull());
    QCOMPARE(row["salario"].toDouble(), 2000.0);
    QCOMPARE(row["nfilhos"].toInt(), 2);
    // After the save the code field shows the new key.
    QCOMPARE(child(screen, "EdCodigo")->text(), row["codigo"].toString());
    // The insert is audited with valor 0 and an empty obs.
    QCOMPARE(audit(t.db()), QStringList{"FORNECEDOR|I|PEDRO D'ÁVILA|0|"});
    saveShot(screen, "producer_saved_bank.png");
}

// Leaving the value field with a date stores a loan and clears the field. The default kind is
// credit, rbd makes a debit, and with no date nothing is stored and no message is shown. In the
// grid, column 2 is the debit and column 3 the balance: 100 credited, then 30 debited, gives 70.
void TestFrmCadFornecedores::loanRunningBalanceOnTheLoanTab()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    showPerson(screen, "JOANA D'ARC");
    auto* tabs = child<QTabWidget>(screen, "PageControl1");
    tabs->setCurrentIndex(3);
    auto* data = child(screen, "medataE");
    auto* valor = child(screen, "edvalorE");
    data->setText("01/03/2024");
    valor->setText("100,00");
    screen.edvalorEExit();
    QVERIFY(valor->text().isEmpty());
    data->setText("05/03/2024");
    child<QRadioButton>(screen, "rbd")->setChecked(true);
    valor->setText("30");
    screen.edvalorEExit();
    // Without a date nothing is stored and nothing is said.
    data->clear();
    valor->setText("5");
    screen.edvalorEExit();

    auto* grid = child<QTableView>(screen, "DBGrid2");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("100,00"));
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("30,00"));
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("70,00"));
    QCOMPARE(audit(t.db()), (QStringList{"EMPRESTIMO|I|JOANA D'ARC|100|CREDITO",
                                         "EMPRESTIMO|I|JOANA D'ARC|30|DEBITO"}));
    QCOMPARE(recorder.texts(), QStringList{});
    saveShot(screen, "producer_loans.png");

    // Double-click deletes after the question; later balances stay.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    screen.DBGrid2DblClick();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Velmor"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("70,00"));
}

// Uses a user with rh 4. An empty quantity stores one day of type F. A justified absence with no
// remark stores nothing, and with "ATESTADO" it stores FJ. The overtime grid shows 2.5 with a dot,
// while the audit keeps the typed "2,5".
void TestFrmCadFornecedores::absenceAndBranchTabs()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "4");
    people(t.db());
    // Code 3 matches the employee's stored empresa; 4 is the branch assigned below.
    QVERIFY(t.db().execRaw("INSERT INTO empresas (codigo, nome) VALUES (3, 'MATRIZ'), "
                           "(4, 'FILIAL TERESINA')").ok());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    showPerson(screen, "JOANA D'ARC");
    // An empty quantity is one day; a justified absence without remark stores nothing.
    child(screen, "medatafalta")->setText("02/04/2024");
    screen.edqtdFExit();
    child<QRadioButton>(screen, "rbfaltaJ")->setChecked(true);
    child(screen, "edqtdF")->setText("1");
    screen.edobsFExit();
    child(screen, "edobsF")->setText("ATESTADO");
    screen.edobsFExit();
    auto* faltas = child<QTableView>(screen, "DBGrid3");
    QCOMPARE(faltas->model()->rowCount(), 2);
    QCOMPARE(faltas->model()->index(0, 1).data().toString(), QStringLiteral("F"));
    QCOMPARE(faltas->model()->index(0, 2).data().toString(), QStringLiteral("1"));
    QCOMPARE(faltas->model()->index(1, 3).data().toString(), QStringLiteral("ATESTADO"));
    child(screen, "medataHE")->setText("03/04/2024");
    child(screen, "edqtdHE")->setText("2,5");
    screen.edqtdHEExit();
    QCOMPARE(child<QTableView>(screen, "DBGrid4")->model()->index(0, 1).data().toString(),
             QStringLiteral("2.5"));

    // RadioButton5 fills the seller grid, which lists only the employee. An unknown branch name is
    // refused when leaving the combo. BitBtn7 writes branch 4 to the selected seller and leaves
    // repasse at 1.
    child<QRadioButton>(screen, "RadioButton5")->click();
    auto* sellers = child<QTableView>(screen, "DBGrid5");
    QCOMPARE(sellers->model()->rowCount(), 1);
    auto* filial = child<QComboBox>(screen, "cbfilial2");
    filial->setEditText("FILIAL X");
    screen.cbfilial2Exit();
    QCOMPARE(recorder.lastText(), QStringLiteral("Filial não Cadastrada!"));
    filial->setEditText("FILIAL TERESINA");
    sellers->setCurrentIndex(sellers->model()->index(0, 0));
    button(screen, "BitBtn7")->click();
    QCOMPARE(sellers->model()->index(0, 2).data().toString(), QStringLiteral("4"));
    auto row = t.db().selectOne("SELECT empresa, repasse FROM fornecedores WHERE codigo = 2");
    QCOMPARE((**row)["empresa"].toInt(), 4);
    QCOMPARE((**row)["repasse"].toInt(), 1);
    // The branch assignment adds no audit row.
    QCOMPARE(audit(t.db()), (QStringList{"FALTAS|I|JOANA D'ARC - 1|0|F",
                                         "FALTAS|I|JOANA D'ARC - 1|0|FJ - ATESTADO",
                                         "Horas Extras|I|JOANA D'ARC - 2,5|0|03/04/2024"}));
}

// Deleting with no record loaded asks to select one. The employee is referenced by a seguros row,
// so its delete is refused. btCliente copies the company into clientes once and refuses a second
// copy. A Cancel answer keeps the company; the next delete removes it and clears the form.
void TestFrmCadFornecedores::deleteAndCopyIntoClients()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    // Gives the employee a movement through seguros.vendedor = 2.
    QVERIFY(t.db().execRaw("INSERT INTO seguros (vendedor) VALUES (2)").ok());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Selecione um Fornecedor"));

    showPerson(screen, "JOANA D'ARC");
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Fornecedor com Movimentação"));
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM fornecedores")->toInt(), 2);

    showPerson(screen, "CORRETORA XYZ LTDA");
    button(screen, "btCliente")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja Inserir o Fornecedor em Cliente?"));
    button(screen, "btCliente")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Cliente já Inserido"));
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM clientes")->toInt(), 1);

    recorder.answerNext(MsgAnswer::Cancel);
    button(screen, "btexcluir")->click();
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM fornecedores")->toInt(), 2);
    button(screen, "btexcluir")->click();
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM fornecedores")->toInt(), 1);
    QVERIFY(!screen.currentKey().has_value());
    QVERIFY(child(screen, "ednome")->text().isEmpty());
    // The deleted company's obs is its CNPJ followed by a trailing space.
    QCOMPARE(audit(t.db()).last(), QStringLiteral("FORNECEDOR|E|CORRETORA XYZ LTDA|0|11222333000181 "));
}

// Employee-tab commands with no record loaded warn and switch back to tab 0. The First/Next
// buttons then load records into every tab: CPF shown masked as "529.982.247-25", situacao F as
// FUNCIONÁRIO(A), and the code padded to six digits, so 1 shows as "000001". Next on the last
// record stays on it.
void TestFrmCadFornecedores::commandsNeedARecordAndNavigationMoves()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    auto* tabs = child<QTabWidget>(screen, "PageControl1");
    tabs->setCurrentIndex(2);
    button(screen, "btalterarF")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Consulte um Registro"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(screen.state(), TFrmCadFornecedores::State::Browse);
    tabs->setCurrentIndex(2);
    button(screen, "BitBtn3")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Consulte um Funcionário(a)!"));
    QCOMPARE(tabs->currentIndex(), 0);

    showPerson(screen, "CORRETORA XYZ LTDA");
    auto* nome = child(screen, "ednome");
    button(screen, "btproximoF")->click();
    QCOMPARE(nome->text(), QStringLiteral("JOANA D'ARC"));
    QCOMPARE(child(screen, "mecpf")->text(), QStringLiteral("529.982.247-25"));
    QCOMPARE(child<QComboBox>(screen, "cbsituacao")->currentText(),
             QStringLiteral("FUNCIONÁRIO(A)"));
    QCOMPARE(child<QComboBox>(screen, "cbsexo")->currentText(), QStringLiteral("FEMININO"));
    QCOMPARE(child(screen, "medtnasc")->text(), QStringLiteral("03/05/1990"));
    QVERIFY(child<QCheckBox>(screen, "chtipocc")->isChecked());
    button(screen, "btproximo")->click();
    QCOMPARE(nome->text(), QStringLiteral("JOANA D'ARC"));
    button(screen, "btprimeiroF")->click();
    QCOMPARE(nome->text(), QStringLiteral("CORRETORA XYZ LTDA"));
    QCOMPARE(child<QComboBox>(screen, "cbtipo")->currentText(), QStringLiteral("JURÍDICA"));
    QCOMPARE(child<QLabel>(screen, "lbcodigoIII")->text(), QStringLiteral("000001"));
}

// Each picker mode decides which gesture chooses a row: Payables accepts Enter and double-click,
// Parameters only Enter, Receipts only double-click and None neither.
void TestFrmCadFornecedores::pickerGestures_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<bool>("enterChooses");
    QTest::addColumn<bool>("doubleClickChooses");
    QTest::newRow("payables") << int(FornecedorPicker::Payables) << true << true;
    QTest::newRow("parameters") << int(FornecedorPicker::Parameters) << true << false;
    QTest::newRow("receipts") << int(FornecedorPicker::Receipts) << false << true;
    QTest::newRow("menu") << int(FornecedorPicker::None) << false << false;
}

// A new screen is built for each gesture. A choosing gesture sets chosenKey to 2 and hides the
// screen. Otherwise the screen stays open with the record loaded, so currentKey is 2.
void TestFrmCadFornecedores::pickerGestures()
{
    QFETCH(int, picker);
    QFETCH(bool, enterChooses);
    QFETCH(bool, doubleClickChooses);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "5", "5");
    people(t.db());
    for (bool enter : {true, false}) {
        // nullptr is the parent argument; the picker mode comes last.
        TFrmCadFornecedores screen(t.db(), "ANA", nullptr, FornecedorPicker(picker));
        screen.show();
        child<QRadioButton>(screen, "rbgeral")->click();
        auto* grid = child<QTableView>(screen, "DBGrid1");
        grid->setCurrentIndex(grid->model()->index(1, 0)); // JOANA D'ARC, by name
        if (enter)
            QTest::keyClick(grid, Qt::Key_Return);
        else
            screen.DBGrid1DblClick();
        const bool chosen = enter ? enterChooses : doubleClickChooses;
        QCOMPARE(screen.chosenKey().has_value(), chosen);
        QCOMPARE(screen.isVisible(), !chosen);
        if (chosen)
            QCOMPARE(*screen.chosenKey(), qint64(2));
        else
            QCOMPARE(screen.currentKey(), std::optional<qint64>(2));
    }
}

// F12 on the grid imports the broker from corretores even for a level-1 user. Each press ends with
// the message "FIM". The report title follows the window title.
void TestFrmCadFornecedores::brokerImportOnF12()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    addUser(t.db(), "ANA", "1", "1");
    QVERIFY(t.db().execRaw("INSERT INTO corretores (id_corretor, sit_corretor, nome_corretor, "
                           "cpf_corretor, fone_corretor1) VALUES (1, 'A', 'JOSE D''ALVA', "
                           "'529.982.247-25', '(98) 3222-1234')").ok());
    TFrmCadFornecedores screen(t.db(), "ANA");
    screen.show();
    auto* grid = child<QTableView>(screen, "DBGrid1");
    QTest::keyClick(grid, Qt::Key_F12);
    QTest::keyClick(grid, Qt::Key_F12);
    QCOMPARE(recorder.texts(), (QStringList{"FIM", "FIM"}));
    // people() was not called, so this single row is the imported broker; a second press adds no
    // duplicate.
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM fornecedores")->toInt(), 1);
    QCOMPARE(screen.reportTitle(), QStringLiteral("Relatório de Produtores/Vendedores"));
    screen.setWindowTitle("Cadastro de Fornecedores");
    QCOMPARE(screen.reportTitle(), QStringLiteral("Relatório de Fornecedores"));
}

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestFrmCadFornecedores)
#include "tst_frm_cad_fornecedores.moc"
