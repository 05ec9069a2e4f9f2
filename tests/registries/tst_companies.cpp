/*
 * Drives the company registration screen through its widgets against a test database, checking
 * what reaches storage, the audit table and the message boxes. MessageRecorder captures each
 * message the screen shows and can answer the next one, so confirmation steps run without a real
 * dialog. init pins the screen's today date before every test, which fixes the registration date.
 * mainPath walks new, save, search, change and delete in that order, each step relying on the
 * state the previous one left. The other tests cover required fields, leaving the document field,
 * and the name filter.
 */
#include "registries/screens/UnitFrmEmpresas.h"

#include "registries/Companies.h"
#include "registries/NameFilter.h"

#include "core/screens/ScreenKit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::button;
using arvo::test::edit;
using arvo::test::typeText;

namespace {

// Saves a screenshot only when ARVO_SHOT_DIR is set; without it the call does nothing.
void shoot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Fills the five required fields of a new company.
void fillRequired(TFrmEmpresas& s)
{
    // The document is set as bare digits; the screen adds punctuation once the field is left.
    edit(s, "mecgc")->setText(QStringLiteral("12345678000195"));
    edit(s, "ednome")->setText(QStringLiteral("COMERCIAL DAVILA"));
    edit(s, "EdEndereco")->setText(QStringLiteral("RUA GRANDE, 10"));
    edit(s, "EdBairro")->setText(QStringLiteral("CENTRO"));
    edit(s, "EdCidade")->setText(QStringLiteral("SAO LUIS"));
}

QStringList auditRows(Db& db)
{
    QStringList out;
    auto rows = db.select("select * from rastro order by operacao");
    for (const Row& r : rows.value())
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["favorecido"].toString(),
                           r["obs"].toString()}
                   .join(u'|');
    return out;
}

} // namespace

class TestCompanies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so every registration date read back is this one.
    void init() { DateField::setToday(QDate(2026, 12, 12)); }
    void mainPath();
    void requiredFields_data();
    void requiredFields();
    void leavingTheDocument_data();
    void leavingTheDocument();
    void nameFieldKeepsLettersPlain();
};

void TestCompanies::mainPath()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    // A branch with the same name: the screen must show the row it saved, not this one.
    QVERIFY(t.db().exec("insert into empresas (cnpj_cpf, nome, fantasia) values "
                        "('11111111111', 'COMERCIAL DAVILA', 'OUTRA')").ok());
    // The window title has two spaces and is compared as shown.
    TFrmEmpresas s(t.db(), QStringLiteral("ANA"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Cadastro de  Matriz/Filiais"));
    s.show();
    // Focus checks only work once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto* tabs = s.findChild<QTabWidget*>();
    QCOMPARE(tabs->currentIndex(), 0);

    // New mode reports 1, puts focus on the document field and leaves it without an input mask.
    button(s, "btnovo")->click();
    QCOMPARE(s.mode(), 1);
    QCOMPARE(QApplication::focusWidget(), edit(s, "mecgc"));
    QCOMPARE(edit(s, "mecgc")->inputMask(), QString());
    fillRequired(s);
    edit(s, "EdFantasia")->setText(QStringLiteral("D'ÁVILA FILIAL"));
    // Entering the city empty offers São Luís; leaving it drops the accents.
    edit(s, "EdCidade")->clear();
    edit(s, "EdCidade")->setFocus();
    // Entering the empty city fills it and selects the whole text, so typing replaces it.
    QCOMPARE(edit(s, "EdCidade")->text(), QStringLiteral("SAO LUIS"));
    QCOMPARE(edit(s, "EdCidade")->selectedText(), QStringLiteral("SAO LUIS"));
    edit(s, "EdCidade")->setText(QStringLiteral("SÃO JOSÉ DE RIBAMAR"));
    // Moving focus away is what triggers removal of the accents.
    edit(s, "EdBairro")->setFocus();
    QCOMPARE(edit(s, "EdCidade")->text(), QStringLiteral("SAO JOSE DE RIBAMAR"));
    s.findChild<QComboBox*>("cbestado")->setCurrentText(QStringLiteral("PI"));
    edit(s, "mecep")->setText(QStringLiteral("65000123"));
    edit(s, "mefone1")->setText(QStringLiteral("98988887777"));
    edit(s, "Edemail")->setFocus();
    // Typed key by key so the field's own typing handling runs; the text ends lowercase.
    QTest::keyClicks(edit(s, "Edemail"), "Contato@Filial.COM");
    QCOMPARE(edit(s, "Edemail")->text(), QStringLiteral("contato@filial.com"));
    shoot(s, QStringLiteral("empresas_novo"));
    button(s, "btgravar")->click();
    // A successful save shows no message and returns to browsing.
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(s.state(), RegistryScreen::State::Browse);

    const auto key = s.currentKey();
    QVERIFY(key);
    QCOMPARE(edit(s, "EdCodigo")->text(), QString::number(*key));
    QCOMPARE(edit(s, "EdFantasia")->text(), QStringLiteral("D'ÁVILA FILIAL"));
    // Shown with CNPJ punctuation, while the column holds only the digits.
    QCOMPARE(edit(s, "mecgc")->text(), QStringLiteral("12.345.678/0001-95"));
    auto stored = t.db().selectOne("select * from empresas where codigo = :k", {{"k", *key}});
    const Row& r = **stored;
    QCOMPARE(r["cnpj_cpf"].toString(), QStringLiteral("12345678000195"));
    QCOMPARE(r["fantasia"].toString(), QStringLiteral("D'ÁVILA FILIAL"));
    QCOMPARE(r["estado"].toString(), QStringLiteral("PI"));
    QCOMPARE(r["cep"].toString(), QStringLiteral("65000123"));
    QCOMPARE(r["fone1"].toString(), QStringLiteral("98988887777"));
    QCOMPARE(r["fone2"].toString(), QString());
    QCOMPARE(r["email"].toString(), QStringLiteral("contato@filial.com"));
    // The date pinned in init, not the real current date.
    QCOMPARE(r["cadastro"].toDate(), QDate(2026, 12, 12));
    // Only the screen's save wrote an audit entry; the branch inserted by SQL left none.
    QCOMPARE(auditRows(t.db()), QStringList{"EMPRESAS|I|COMERCIAL DAVILA|" +
                                            QString::number(*key) + "|12345678000195"});
    shoot(s, QStringLiteral("empresas_gravado"));

    // Found again by its trade name, apostrophe and accent included.
    tabs->setCurrentIndex(0);
    s.findChild<QRadioButton*>("rbfantasia")->setChecked(true);
    edit(s, "edpesquisa")->setText(QStringLiteral("D'ÁVILA"));
    // Called directly to run the search that leaving the field would run.
    s.edpesquisaExit();
    // The branch has trade name "OUTRA", so only the saved row matches and becomes current.
    QCOMPARE(s.findChild<QTableView*>("DBGrid1")->model()->rowCount(), 1);
    QCOMPARE(s.currentKey(), key);
    shoot(s, QStringLiteral("empresas_consulta"));

    // Change: the update keeps the key and writes "A".
    button(s, "btalterar")->click();
    // Change mode reports 0.
    QCOMPARE(s.mode(), 0);
    edit(s, "EdContato")->setText(QStringLiteral("JOAO"));
    button(s, "btgravar")->click();
    QCOMPARE(s.currentKey(), key);
    QCOMPARE(t.db().scalar("select contato from empresas where codigo = :k", {{"k", *key}})
                 ->toString(), QStringLiteral("JOAO"));
    // The update rewrote the row in place: the count stays at two.
    QCOMPARE(t.db().scalar("select count(*) from empresas")->toInt(), 2);
    QCOMPARE(auditRows(t.db()).first().section(u'|', 0, 1), QStringLiteral("EMPRESAS|A"));

    // Receivables of the company forbid its deletion.
    QVERIFY(t.db().exec("insert into docreceber (empresa, valor) values (:k, 10)", {{"k", *key}}).ok());
    recorder.clear();
    // The receivable makes delete show a warning and remove nothing.
    button(s, "btexcluir")->click();
    QCOMPARE(recorder.texts(), QStringList{"Empresa com Movimentação"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Warning));
    QCOMPARE(t.db().scalar("select count(*) from empresas")->toInt(), 2);

    QVERIFY(t.db().exec("delete from docreceber").ok());
    recorder.clear();
    // Cancel leaves the record. The next click has no answer queued and deletes it.
    recorder.answerNext(MsgAnswer::Cancel);
    button(s, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Velmor"));
    QCOMPARE(int(recorder.shown().last().buttons), int(MsgButtons::YesNoCancel));
    QCOMPARE(t.db().scalar("select count(*) from empresas")->toInt(), 2);
    button(s, "btexcluir")->click();
    QCOMPARE(t.db().scalar("select count(*) from empresas where codigo = :k", {{"k", *key}})
                 ->toInt(), 0);
    // After deletion there is no current key and the fields are cleared.
    QVERIFY(!s.currentKey());
    QCOMPARE(edit(s, "ednome")->text(), QString());
    // Sorted A, E, I, so index 1 is the delete entry.
    QCOMPARE(auditRows(t.db()).at(1), // A, E, I
             "EMPRESAS|E|COMERCIAL DAVILA|" + QString::number(*key) + "|12345678000195");
}

// Each row names the widget to blank; fillRequired keeps the other four filled.
void TestCompanies::requiredFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("document") << "mecgc" << "CNPJ/CPF da Empresa Deve Ser Preenchido";
    QTest::newRow("name") << "ednome" << "Nome da Empresa Deve Ser Preenchido";
    QTest::newRow("address") << "EdEndereco" << "Endereço da Empresa Deve Ser Preenchido";
    QTest::newRow("district") << "EdBairro" << "Bairro da Empresa Deve Ser Preenchido";
    // Blanks only count as empty.
    QTest::newRow("city") << "EdCidade" << "Cidade da Empresa Deve Ser Preenchido";
}

void TestCompanies::requiredFields()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    TFrmEmpresas s(t.db(), QStringLiteral("ANA"));
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    button(s, "btnovo")->click();
    fillRequired(s);
    // Three spaces, so a field that only looks filled must still be refused.
    s.findChild<QLineEdit*>(field)->setText(QStringLiteral("   "));
    button(s, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Error));
    // The error returns focus to the blank field, keeps the New state, and neither the company nor
    // an audit entry is written.
    QCOMPARE(QApplication::focusWidget(), s.findChild<QLineEdit*>(field));
    QCOMPARE(s.state(), RegistryScreen::State::New);
    QCOMPARE(t.db().scalar("select count(*) from empresas")->toInt(), 0);
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 0);
}

// Columns: the document typed, a name entered first, the messages expected, the field's text
// afterwards, whether focus returns to it and whether the screen stays in New state.
void TestCompanies::leavingTheDocument_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");     // already typed name
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("shown");    // the field afterwards
    QTest::addColumn<bool>("focusStays");
    QTest::addColumn<bool>("stillNew");

    // Valid lengths only get punctuation and raise no message.
    QTest::newRow("cpf") << "12345678909" << "" << QStringList() << "123.456.789-09" << false
                         << true;
    QTest::newRow("cnpj") << "98765432000198" << "" << QStringList() << "98.765.432/0001-98"
                          << false << true;
    // Twelve digits are refused outright and keep the focus.
    QTest::newRow("twelve") << "123456789012" << "" << QStringList{"CPF/CNPJ Inválido!"}
                            << "123456789012" << true << true;
    // A registered document while typing a new record cancels the edit...
    QTest::newRow("duplicate") << "11122233344" << "" << QStringList{"Registro já cadastrado!"}
                               << "" << false << false;
    // ... but not once the name is typed.
    QTest::newRow("duplicate, name typed") << "11122233344" << "OUTRA" << QStringList()
                                           << "111.222.333-44" << false << true;
}

// A company with document 11122233344 exists first, for the duplicate rows.
void TestCompanies::leavingTheDocument()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QString, shown);
    QFETCH(bool, focusStays);
    QFETCH(bool, stillNew);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    QVERIFY(t.db().exec("insert into empresas (cnpj_cpf, nome) values ('11122233344', 'MATRIZ')").ok());
    TFrmEmpresas s(t.db(), QStringLiteral("ANA"));
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    button(s, "btnovo")->click();
    auto* mecgc = edit(s, "mecgc");
    // The name is set before the document because duplicate handling depends on whether a name was
    // typed.
    edit(s, "ednome")->setText(name);
    mecgc->setFocus();
    mecgc->setText(typed);
    // Leaving for the next field runs the document check.
    edit(s, "edie")->setFocus();
    QCOMPARE(recorder.texts(), messages);
    // An invalid document warns with caption "Atenção" and the error icon; the duplicate message
    // has an empty caption.
    if (!messages.isEmpty() && messages.first() == "CPF/CNPJ Inválido!") {
        QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
        QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Error));
    }
    if (!messages.isEmpty() && messages.first() == "Registro já cadastrado!")
        QCOMPARE(recorder.lastCaption(), QString());
    QCOMPARE(s.state() == RegistryScreen::State::New, stillNew);
    // The text is only checked while the record is still new; a cancelled edit leaves nothing to
    // compare.
    if (stillNew)
        QCOMPARE(mecgc->text(), shown);
    if (focusStays)
        QTRY_COMPARE(QApplication::focusWidget(), mecgc);
}

// Every letter is uppercased and stripped of its accent. Spaces stay, and every other character is
// dropped: " & " becomes two spaces and " 2, " becomes two spaces.
void TestCompanies::nameFieldKeepsLettersPlain()
{
    QCOMPARE(nameFieldText(QStringLiteral("D'Ávila & Muñoz 2, Ltda.")),
             QStringLiteral("DAVILA  MUNOZ  LTDA"));
    ARVO_TEST_DB(t);
    TFrmEmpresas s(t.db(), QStringLiteral("ANA"));
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    button(s, "btnovo")->click();
    auto* nome = edit(s, "ednome");
    nome->setFocus();
    // The screen field drops the apostrophe, digit and period as they are typed.
    QTest::keyClicks(nome, "o'neil 2 ltda.");
    QCOMPARE(nome->text(), QStringLiteral("ONEIL  LTDA"));
    // Accents typed are kept as plain letters, never deleted.
    nome->clear();
    // Accented letters entered through typeText come out as plain capitals.
    typeText(nome, QStringLiteral("Saúde Conceição"));
    QCOMPARE(nome->text(), QStringLiteral("SAUDE CONCEICAO"));
}

// The screen needs a full widget application.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
