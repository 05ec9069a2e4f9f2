/*
 * Drives the client registry screen TFrmClientes with QTest keyboard and button events on a test
 * database, while MessageRecorder captures each message box and supplies answers. The tests cover
 * insert, search, change and delete with their audit trail, the required-field and document
 * checks, navigation among clients with the same name, the F10 picker that returns a key to a
 * calling line edit, and the printed client card, read back through pdftotext. Widgets are looked
 * up by object name, so renaming one on the screen breaks these tests. Every test starts from
 * DateField's today set to 5 March 2024.
 */
#include "core/screens/ScreenKit.h"
#include "registries/Clientes.h"
#include "registries/screens/ClienteReport.h"
#include "registries/screens/UnitFrmClientes.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::button;
using arvo::test::edit;
using arvo::test::typeText;
using arvo::test::leave;

namespace {

// The page control holds the search tab at index 0 and the record tab at index 1.
QTabWidget* tabs(QWidget& w)
{
    return w.findChild<QTabWidget*>("PageControl1");
}

// Fills the required fields of the data tab.
void fillRequired(TFrmClientes& screen, const QString& document, const QString& name)
{
    // The document and name are typed with focus so their masks and input filters act; the address
    // fields are set directly.
    auto* mecgc = edit(screen, "mecgc");
    mecgc->setFocus();
    QTest::keyClicks(mecgc, document);
    edit(screen, "ednome")->setFocus();
    QTest::keyClicks(edit(screen, "ednome"), name);
    edit(screen, "EdEndereco")->setText(QStringLiteral("RUA DAS FLORES, 10"));
    edit(screen, "EdBairro")->setText(QStringLiteral("CENTRO"));
    edit(screen, "EdCidade")->setText(QStringLiteral("SAO LUIS"));
}

QStringList auditRows(Db& db)
{
    QStringList out;
    // Without a key the rows come back in the order they were written.
    auto rows = db.select(QStringLiteral("select * from rastro"));
    // value() assumes the select succeeds; each row becomes "rotina operacao historico".
    for (const Row& r : rows.value())
        out << r["rotina"].toString() + u' ' + r["operacao"].toString() + u' ' +
                   r["historico"].toString();
    return out;
}

Result<qint64> addClient(Db& db, const QString& name, const QString& document)
{
    // Inserts through the data layer instead of the screen, with "X" in each required address
    // field, and returns the new key.
    ClienteInput c;
    c.nome = name;
    c.cnpjCpf = document;
    c.endereco = c.bairro = c.cidade = QStringLiteral("X");
    return insertCliente(db, c, QDate(2024, 3, 5), QStringLiteral("ANA"));
}

} // namespace

class TestFrmClientes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init before each test function, so every test sees 5 March 2024 as today.
    void init() { DateField::setToday(QDate(2024, 3, 5)); }
    void mainPath();
    void requiredFields_data();
    void requiredFields();
    void oddDocumentAsksAndSaves();
    void duplicateDocumentCancelsTheEdit();
    void savedRowFoundByKeyAmongNamesakes();
    void nothingShown();
    void pickerReturnsTheKey();
    void reportCard();
};

void TestFrmClientes::mainPath()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Cadastro de Clientes/Seguradoras"));
    QCOMPARE(tabs(screen)->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), edit(screen, "edpesquisa"));
    QCOMPARE(screen.state(), TFrmClientes::State::Browse);
    // The screen opens on the search tab in Browse, with the record fields disabled.
    QVERIFY(!edit(screen, "ednome")->isEnabled());

    button(screen, "btnovo")->click();
    // Novo sets mode 1 and moves to the record tab with focus in the document field.
    QCOMPARE(screen.mode(), 1);
    QCOMPARE(tabs(screen)->currentIndex(), 1);
    auto* mecgc = edit(screen, "mecgc");
    auto* nome = edit(screen, "ednome");
    QCOMPARE(QApplication::focusWidget(), mecgc);
    QCOMPARE(button(screen, "btcancelar")->text(), QStringLiteral("Cancelar"));
    QTest::keyClicks(mecgc, "123.456.789-01");
    // leave moves focus to the next field, which triggers the exit handling of the field being
    // left.
    leave(mecgc, edit(screen, "edie"));
    // Digits only, then the CPF mask once the field is left.
    QCOMPARE(mecgc->displayText(), QStringLiteral("123.456.789-01"));
    nome->setFocus();
    // Accented letters turn plain; digits and punctuation never reach the name.
    typeText(nome, QStringLiteral("conceição1 saúde-silva"));
    QCOMPARE(nome->text(), QStringLiteral("CONCEICAO SAUDESILVA"));
    nome->setText(QStringLiteral("MARIA SILVA"));
    edit(screen, "EdFantasia")->setText(QStringLiteral("CASA D'ÁVILA"));
    edit(screen, "EdEndereco")->setText(QStringLiteral("RUA A"));
    edit(screen, "EdBairro")->setText(QStringLiteral("CENTRO"));
    auto* cidade = edit(screen, "EdCidade");
    cidade->setFocus();
    // Entering an empty city field fills in SAO LUIS.
    QCOMPARE(cidade->text(), QStringLiteral("SAO LUIS"));
    cidade->setText(QStringLiteral("SÃO JOSÉ DE RIBAMAR"));
    leave(cidade, screen.findChild<QComboBox*>("cbestado"));
    // Leaving the city field strips accents, the same way typing in the name field does.
    QCOMPARE(cidade->text(), QStringLiteral("SAO JOSE DE RIBAMAR"));
    auto* taxa = edit(screen, "edtaxaPME");
    taxa->setFocus();
    QTest::keyClicks(taxa, "1234,5");
    leave(taxa, edit(screen, "edtaxaInd"));
    // After the field is left, the PME rate shows a thousands dot and two decimals.
    QCOMPARE(taxa->text(), QStringLiteral("1.234,50"));
    // Index 2 of the sex combo is stored as "F".
    screen.findChild<QComboBox*>("cbsexo")->setCurrentIndex(2);
    // F12 is Gravar.
    QTest::keyClick(edit(screen, "EdBairro"), Qt::Key_F12);

    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(screen.state(), TFrmClientes::State::Browse);
    // The new key is the highest codigo, and the screen shows it once the record is saved.
    const qint64 key = t.db().scalar("select max(codigo) from clientes")->toLongLong();
    QCOMPARE(edit(screen, "EdCodigo")->text(), QString::number(key));
    auto row = t.db().selectOne("select * from clientes where codigo = :c", {{"c", key}});
    // The document is stored as digits only, without the mask.
    QCOMPARE((*row)->value("cnpj_cpf").toString(), QStringLiteral("12345678901"));
    QCOMPARE((*row)->value("taxaPME").toDouble(), 1234.5);
    // A rate left untouched is NULL after insert but is displayed as 0,00.
    QVERIFY((*row)->value("taxaInd").isNull());
    QCOMPARE((*row)->value("sexo").toString(), QStringLiteral("F"));
    QCOMPARE(edit(screen, "edtaxaInd")->text(), QStringLiteral("0,00"));

    // Found again by the search tab.
    tabs(screen)->setCurrentIndex(0);
    // Choosing the fantasia search puts focus in the search field.
    screen.findChild<QRadioButton*>("rbfantasia")->click();
    auto* pesquisa = edit(screen, "edpesquisa");
    QCOMPARE(QApplication::focusWidget(), pesquisa);
    // A lower-case, accented search with an apostrophe must still match CASA D'ÁVILA.
    typeText(pesquisa, QStringLiteral("d'ávila"));
    leave(pesquisa, screen.findChild<QTableView*>("DBGrid1"));
    auto* grid = screen.findChild<QTableView*>("DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("MARIA SILVA"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Return on a grid row opens that record on the record tab.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(tabs(screen)->currentIndex(), 1);

    // Change.
    button(screen, "btalterar")->click();
    // Alterar sets mode 0, against the 1 set by Novo.
    QCOMPARE(screen.mode(), 0);
    QCOMPARE(QApplication::focusWidget(), mecgc);
    edit(screen, "EdBairro")->setText(QStringLiteral("COHAMA"));
    // Clearing the rate during a change stores 0 rather than NULL.
    edit(screen, "edtaxaPME")->clear();
    button(screen, "btgravar")->click();
    row = t.db().selectOne("select * from clientes where codigo = :c", {{"c", key}});
    QCOMPARE((*row)->value("bairro").toString(), QStringLiteral("COHAMA"));
    QCOMPARE((*row)->value("taxaPME").toDouble(), 0.0);
    QCOMPARE(edit(screen, "EdCodigo")->text(), QString::number(key));

    // Delete: held while the client has receivables.
    QVERIFY(t.db().exec("insert into docreceber (cliente, tipo, doc, emissao, vencto, valor) "
                        "values (:c, 'NF', '1', '2024/03/05', '2024/04/05', 10)", {{"c", key}})
                .ok());
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.texts(), QStringList{"Cliente com Movimentação"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Warning));
    QVERIFY(t.db().exec("delete from docreceber").ok());
    // The first confirmation is answered Cancel and the count shows the row stayed; the next
    // confirmation is not answered Cancel, and the row is deleted and the code field cleared.
    recorder.answerNext(MsgAnswer::Cancel);
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Velmor"));
    QCOMPARE(int(recorder.shown().last().buttons), int(MsgButtons::YesNoCancel));
    QCOMPARE(t.db().scalar("select count(*) from clientes")->toInt(), 1);
    button(screen, "btexcluir")->click();
    QCOMPARE(t.db().scalar("select count(*) from clientes")->toInt(), 0);
    QCOMPARE(edit(screen, "EdCodigo")->text(), QString());
    QCOMPARE(auditRows(t.db()), (QStringList{"CLIENTE I MARIA SILVA", "CLIENTE A MARIA SILVA",
                                             "CLIENTE E MARIA SILVA"}));
}

void TestFrmClientes::requiredFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // Each row names the field to empty and the message expected on save.
    QTest::newRow("document") << "mecgc" << "CNPJ/CPF do Cliente Deve Ser Preenchido";
    QTest::newRow("name") << "ednome" << "Nome do Cliente Deve Ser Preenchido";
    QTest::newRow("address") << "EdEndereco" << "Endereço do Cliente Deve Ser Preenchido";
    QTest::newRow("district") << "EdBairro" << "Bairro do Cliente Deve Ser Preenchido";
    QTest::newRow("city") << "EdCidade" << "Cidade do Cliente Deve Ser Preenchido";
}

void TestFrmClientes::requiredFields()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btnovo")->click();
    fillRequired(screen, "12345678901", "MARIA");
    recorder.clear();
    auto* emptied = edit(screen, qPrintable(field));
    // A field holding only spaces counts as empty.
    emptied->setText(QStringLiteral("  "));
    if (field == "mecgc")
        emptied->clear();
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Error));
    // The error puts focus on the emptied field, keeps the screen in New and saves nothing.
    QCOMPARE(QApplication::focusWidget(), emptied);
    QCOMPARE(screen.state(), TFrmClientes::State::New);
    QCOMPARE(t.db().scalar("select count(*) from clientes")->toInt(), 0);
}

void TestFrmClientes::oddDocumentAsksAndSaves()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btnovo")->click();
    auto* mecgc = edit(screen, "mecgc");
    // Thirteen digits fit neither the 11-digit CPF nor the 14-digit CNPJ, so leaving the field
    // asks whether to go on.
    QTest::keyClicks(mecgc, "1234567890123");
    leave(mecgc, edit(screen, "edtaxaPME"));
    QCOMPARE(recorder.texts(), QStringList{"CNPJ/CPJ Inválido. Deseja Prosseguir?"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().buttons), int(MsgButtons::YesNo));
    // Yes goes on to I.E./RG.
    QCOMPARE(QApplication::focusWidget(), edit(screen, "edie"));
    // The odd document keeps its digits without any mask.
    QCOMPARE(mecgc->text(), QStringLiteral("1234567890123"));
    recorder.clear();
    edit(screen, "ednome")->setText("JOAO");
    edit(screen, "EdEndereco")->setText("RUA");
    edit(screen, "EdBairro")->setText("CENTRO");
    edit(screen, "EdCidade")->setText("CAXIAS");
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList());
    // The document is saved exactly as typed.
    QCOMPARE(t.db().scalar("select cnpj_cpf from clientes")->toString(),
             QStringLiteral("1234567890123"));
    // Without a birth date: NULL on insert, shown empty.
    QVERIFY(t.db().scalar("select dtnasc from clientes")->isNull());
    QVERIFY(edit(screen, "medtnasc")->text().trimmed().remove(u'/').isEmpty());
}

void TestFrmClientes::duplicateDocumentCancelsTheEdit()
{
    ARVO_TEST_DB(t);
    // A client with this CNPJ exists before the screen opens.
    QVERIFY(addClient(t.db(), "JOAO", "12345678000195").ok());
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btnovo")->click();
    auto* mecgc = edit(screen, "mecgc");
    QTest::keyClicks(mecgc, "12345678000195");
    leave(mecgc, edit(screen, "edie"));
    // Typing the same document and leaving the field shows the notice without a caption.
    QCOMPARE(recorder.texts(), QStringList{"Registro já cadastrado!"});
    QCOMPARE(recorder.lastCaption(), QString());
    // The new record is dropped and the screen returns to Browse showing the existing client, so
    // no second row is written.
    QCOMPARE(screen.state(), TFrmClientes::State::Browse);
    QCOMPARE(edit(screen, "ednome")->text(), QStringLiteral("JOAO"));
    QCOMPARE(t.db().scalar("select count(*) from clientes")->toInt(), 1);
}

void TestFrmClientes::savedRowFoundByKeyAmongNamesakes()
{
    ARVO_TEST_DB(t);
    // Two earlier clients have the same name as the one the screen will save.
    auto first = addClient(t.db(), "MARIA SILVA", "11111111111");
    QVERIFY(first.ok());
    QVERIFY(addClient(t.db(), "MARIA SILVA", "22222222222").ok());
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btnovo")->click();
    fillRequired(screen, "33333333333", "MARIA SILVA");
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList());
    const qint64 newest = t.db().scalar("select max(codigo) from clientes")->toLongLong();
    // After saving, the screen shows the new key, not the first client with that name.
    QCOMPARE(edit(screen, "EdCodigo")->text(), QString::number(newest));
    // An 11-digit document is displayed with the CPF mask.
    QCOMPARE(edit(screen, "mecgc")->displayText(), QStringLiteral("333.333.333-33"));

    // A change of a namesake shows that one afterwards.
    button(screen, "btultimo")->click();
    // Last and then previous lands on another client; its code is kept so the test can check that
    // saving stays on that same record.
    button(screen, "btanterior")->click();
    const QString shown = edit(screen, "EdCodigo")->text();
    button(screen, "btalterar")->click();
    edit(screen, "EdBairro")->setText("COHAMA");
    button(screen, "btgravar")->click();
    QCOMPARE(edit(screen, "EdCodigo")->text(), shown);
    QCOMPARE(t.db().scalar("select bairro from clientes where codigo = :c", {{"c", shown}})
                 ->toString(),
             QStringLiteral("COHAMA"));
    QCOMPARE(edit(screen, "EdBairro")->text(), QStringLiteral("COHAMA"));
    // Only that one row takes the new district.
    QCOMPARE(t.db().scalar("select count(*) from clientes where bairro = 'COHAMA'")->toInt(), 1);

    // Screenshots are taken only when ARVO_SHOTS names a folder; the extra field values only fill
    // out the captured screens.
    const QString shots = qEnvironmentVariable("ARVO_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        edit(screen, "edtaxaPME")->setText("15,00");
        edit(screen, "Edemail")->setText("maria@exemplo.com.br");
        screen.findChild<QComboBox*>("cbestado")->setCurrentText("MA");
        screen.grab().save(shots + "/clientes_cadastro.png");
        tabs(screen)->setCurrentIndex(0);
        screen.findChild<QRadioButton*>("rbgeral")->click();
        screen.grab().save(shots + "/clientes_consulta.png");
    }
}

void TestFrmClientes::nothingShown()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    TFrmClientes screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    tabs(screen)->setCurrentIndex(1);
    // Asking for the report on an empty record tab requires a recipient first.
    button(screen, "btrelatorio")->click();
    QCOMPARE(recorder.texts(), QStringList{"Escolha um Destinatário"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Error));
    // Excluir with no client loaded shows information, then returns to the search tab with focus
    // in the search field.
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Selecione um Cliente"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    QCOMPARE(tabs(screen)->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), edit(screen, "edpesquisa"));
    // ESC closes the screen.
    QTest::keyClick(edit(screen, "edpesquisa"), Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
}

void TestFrmClientes::pickerReturnsTheKey()
{
    ARVO_TEST_DB(t);
    QVERIFY(addClient(t.db(), "ANTONIO", "11111111111").ok());
    auto bruno = addClient(t.db(), "BRUNO", "22222222222");
    QVERIFY(bruno.ok());
    MessageRecorder recorder;
    QLineEdit caller;
    caller.show();
    QVERIFY(QTest::qWaitForWindowActive(&caller));
    // installPicker hooks the line edit so that F10 opens the registry as a modal picker.
    TFrmClientes::installPicker(&caller, t.db(), QStringLiteral("ANA"));
    // The registry opens modally; pick the second row once it is up.
    QTimer::singleShot(0, [&]() {
        auto* screen = qobject_cast<TFrmClientes*>(QApplication::activeModalWidget());
        QVERIFY(screen);
        auto* grid = screen->findChild<QTableView*>("DBGrid1");
        // Row 1 is expected to be BRUNO, the client whose key the caller must receive.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(&caller, Qt::Key_F10);
    QCOMPARE(caller.text(), QString::number(*bruno));
    // The caller gets the key as text, with the cursor put back at the start.
    QCOMPARE(caller.cursorPosition(), 0);
}

void TestFrmClientes::reportCard()
{
    ARVO_TEST_DB(t);
    ClienteInput c;
    c.nome = QStringLiteral("SEGURADORA NORTE");
    c.fantasia = QStringLiteral("NORTE SAUDE");
    c.cnpjCpf = QStringLiteral("12345678000195");
    c.endereco = QStringLiteral("AV. DOS HOLANDESES, 100");
    c.bairro = QStringLiteral("CALHAU");
    c.cidade = QStringLiteral("SAO LUIS");
    c.estado = QStringLiteral("MA");
    c.cep = QStringLiteral("65071380");
    c.fone1 = QStringLiteral("9832221234");
    c.obs = QStringLiteral("OPERADORA REGIONAL");
    auto key = insertCliente(t.db(), c, QDate(2024, 3, 5), "ANA");
    QVERIFY(key.ok());
    // Loads the stored row back, so the card sees the values as they were saved.
    const Row row = **loadRecord(t.db(), clientesTable(), *key);
    // A fixed print time keeps the date on the card predictable.
    const report::Report card = clienteReport(row, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    QCOMPARE(card.pageCount(), 1);
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("ARVO_SHOTS");
    // The PDF goes to ARVO_SHOTS when that is set, and otherwise to a temporary folder that is
    // removed along with dir.
    const QString pdf = (shots.isEmpty() ? dir.path() : shots) + "/cliente_relatorio.pdf";
    QVERIFY(card.writePdf(pdf).ok());
    QProcess p;
    // pdftotext with -layout writes the page text to standard output; the test waits up to 60
    // seconds for it.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // For a 14-digit document the checks expect the legal-entity heading and label, the CNPJ, CEP
    // and phone in their masked forms, and the print date.
    for (const char* expected :
         {"Relatório de Clientes - Pessoa Jurídica", "Razão Social:", "SEGURADORA NORTE",
          "CNPJ:", "12.345.678/0001-95", "Cep:", "65.071-380", "(98)3222-1234", "Observação:",
          "05/03/2024", "VELMOR"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// QTEST_MAIN creates a QApplication, which the screen's widgets need.
QTEST_MAIN(TestFrmClientes)
#include "tst_frm_clientes.moc"
