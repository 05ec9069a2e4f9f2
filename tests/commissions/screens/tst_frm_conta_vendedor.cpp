/*
 * Tests the producer ledger screen TFrmContaVendedor. It covers the housekeeping done on opening,
 * the filtered listing and its balances, posting payments into the ledger, payables and cash book,
 * refusals of incomplete entries, corrections with their rastro audit rows, deletion from the raw
 * view, the statement PDF, e-mailing that statement to a local SMTP sink, receipts and the payment
 * report. The fixture inserts the registry rows, ledgerRow adds conta_produtor rows, and Screen
 * shows the form with a MessageRecorder attached. Every test runs with today fixed at 15/03/2024
 * by init, which makes the default period March 2024. PDF contents are checked through the
 * external pdfinfo, pdftotext and pdftoppm tools.
 */
#include "commissions/screens/LedgerReceiptPrint.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "core/AmountInWords.h"
#include "core/screens/ScreenKit.h"
#include "platform/mail/Mail.h"
#include "platform/report/Report.h"

#include "tests/platform/mail/SmtpSink.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// Where the page and window images to look at go.
const QString kShots = qEnvironmentVariable("ARVO_SHOTS", QDir::tempPath());

/// Producers ANA (5, with e-mail and bank) and BETO (9, without e-mail), seller CARLOS (7),
/// insurer CIA (1), insured JOSE (1), bank account 00001, branch MATRIZ and the office name.
void fixture(Db& db)
{
    // ANA and BETO have type J and CARLOS has type F, which decides who the producer combo lists.
    // Only ANA has a CPF, bank details and e-mail, which the receipt, statement and mail tests
    // use. A failed statement reports its SQL and ends the fixture early.
    for (const char* sql : {
             "INSERT INTO fornecedores (codigo, tipo, nome, apelido, cpf, banco, agencia, cc, "
             "tipocc, email) VALUES (5, 'J', 'ANA CORRETORA LTDA', 'ANA', '52998224725', "
             "'BANCO DO BRASIL', '1234-5', '98765-0', 'S', 'ana@produtor.test')",
             "INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (7, 'F', "
             "'CARLOS VENDEDOR', 'CARLOS')",
             "INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (9, 'J', "
             "'BETO REPASSES', 'BETO')",
             "INSERT INTO clientes (codigo, nome, fantasia) VALUES (1, 'COMPANHIA DE SEGUROS', "
             "'CIA')",
             "INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')",
             "INSERT INTO contascorrente (conta, descricao) VALUES ('00001', 'BANCO DO BRASIL')",
             "INSERT INTO empresas (codigo, nome, fantasia) VALUES (1, 'VELMOR MATRIZ', 'MATRIZ')",
             "UPDATE parametros SET razaosocial = 'VELMOR CORRETORA DE SEGUROS LTDA'"})
        QVERIFY2(db.execRaw(QString::fromLatin1(sql)), sql);
}

/// One ledger row of insured 1 (premium 1000, rate 10, installment 1).
int ledgerRow(Db& db, const QString& date, int repasse, int vendedor, const QVariant& seguradora,
              double credit, double debit, const QString& historico = QStringLiteral("COMISSAO"),
              const QString& pgtoem = {})
{
    // Every row is for insured 1, with premium 1000, rate 10 and one installment. An empty pgtoem
    // is bound as a null QVariant so the column stays NULL. Dates are passed as yyyy/MM/dd text.
    auto done = db.exec(QStringLiteral("INSERT INTO conta_produtor (data, segurado, seguradora, "
                                       "repasse, vendedor, credito, debito, historico, premio, "
                                       "comissao, parcelas, pgtoem) VALUES (:d, 1, :s, :r, :v, "
                                       ":c, :b, :h, 1000, 10, 1, :p)"),
                        {{"d", date},
                         {"s", seguradora},
                         {"r", repasse},
                         {"v", vendedor},
                         {"c", credit},
                         {"b", debit},
                         {"h", historico},
                         {"p", pgtoem.isEmpty() ? QVariant() : QVariant(pgtoem)}});
    // A failed insert only warns. lastInsertId then decides the return value, and callers receive
    // 0 when there is no id.
    if (!done)
        qWarning() << done.error().text();
    auto code = db.lastInsertId();
    return code ? int(*code) : 0;
}

// Returns -1 when the query fails, so a failure never equals an expected count of 0.
int count(Db& db, const QString& sql)
{
    auto n = db.scalar(sql);
    return n ? n->toInt() : -1;
}

// Waits up to 60 seconds and returns only standard output. A missing tool yields an empty string,
// so the checks on its text do not match.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each run of blanks in `text` matches any run of blanks.
QRegularExpression spaced(const QString& text)
{
    // For example "Total:  2.500,00" becomes the words "Total:" and "2.500,00". Each is escaped,
    // so the dot is literal, and they are joined by \s+, which matches the column gaps pdftotext
    // -layout leaves.
    QStringList words = text.simplified().split(u' ');
    for (QString& w : words)
        w = QRegularExpression::escape(w);
    return QRegularExpression(words.join(QStringLiteral("\\s+")));
}

/// The screen, shown (so its on-show work ran), with a recorder for its messages.
struct Screen
{
    // Messages raised while the form is constructed or shown are recorded too, because messages is
    // declared before form and so is constructed first.
    explicit Screen(Db& db, AppConfig config = {})
        : form(db, QStringLiteral("MARIA"), std::move(config))
    {
        form.show();
    }
    // findChild returns null for an unknown name, and these helpers pass that on unchecked.
    QLineEdit* edit(const char* name) { return form.findChild<QLineEdit*>(name); }
    QComboBox* combo(const char* name) { return form.findChild<QComboBox*>(name); }
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(name); }
    QTableView* grid() { return form.findChild<QTableView*>("DBGrid1"); }
    // Types the producer nickname into the editable combo and runs the listing, as a user
    // filtering would.
    void filter(const QString& producer)
    {
        combo("cbvendedor")->setEditText(producer);
        button("btfiltrar")->click();
    }

    MessageRecorder messages;
    TFrmContaVendedor form;
};

} // namespace

class TestFrmContaVendedor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. It makes the screen's notion of today 15/03/2024, and
    // cleanup restores the real date.
    void init() { DateField::setToday(QDate(2024, 3, 15)); }
    void cleanup() { DateField::setToday(std::nullopt); }
    void opensOnTheMonthAfterHousekeeping();
    void filterShowsTheLastRow();
    void failedListingShowsTheError();
    void novoGravarPostsThePayment_data();
    void novoGravarPostsThePayment();
    void gravarRefusesIncompletePayments_data();
    void gravarRefusesIncompletePayments();
    void insuredFieldLooksTheCodeUp();
    void corrections_data();
    void corrections();
    void rawViewDeletesARow();
    void statementPdf();
    void emailSendsTheStatement();
    void emailRefusals_data();
    void emailRefusals();
    void receiptTakesTheNextNumber();
    void pagamentoListsTheSellersDebits();
};

void TestFrmContaVendedor::opensOnTheMonthAfterHousekeeping()
{
    // Today is moved to 10/02/2024 so that the screen opens on February and its housekeeping
    // covers the February rows.
    DateField::setToday(QDate(2024, 2, 10));
    ARVO_TEST_DB(t);
    fixture(t.db());
    // Insured 0 is renamed so the test can see the screen set its name back to N/I.
    QVERIFY(t.db().execRaw("UPDATE seguros_clientes SET nome = 'X' WHERE codigo = 0"));
    ledgerRow(t.db(), "2024/02/29", 5, 7, 1, 0, 0, "Pgto Com. 02/2024");
    ledgerRow(t.db(), "2024/02/29", 5, 7, 1, 0, 0, "Encargos de produção");
    ledgerRow(t.db(), "2024/02/29", 5, 7, 1, 80, 0, "Pgto Com. 02/2024");
    ledgerRow(t.db(), "2024/03/01", 5, 7, 1, 0, 0, "Pgto Com. 03/2024"); // another month
    Screen s(t.db());
    QCOMPARE(s.edit("medatainicial")->text(), QStringLiteral("01/02/2024"));
    QCOMPARE(s.edit("medatafinal")->text(), QStringLiteral("29/02/2024")); // leap year
    // Four rows go in and two remain. Both February rows with neither credit nor debit are
    // removed, while the 80 credit and the zero March row, outside the period, stay.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM conta_produtor"), 2);
    QCOMPARE(t.db().scalar("SELECT nome FROM seguros_clientes WHERE codigo = 0")->toString(),
             QStringLiteral("N/I"));
    // Producers are legal persons only; the seller is not offered.
    QComboBox* producers = s.combo("cbvendedor");
    QStringList items;
    for (int i = 0; i < producers->count(); ++i)
        items << producers->itemText(i);
    // The list starts with an empty item, then the type J suppliers. CARLOS, type F, is not
    // listed.
    QCOMPARE(items, (QStringList{"", "ANA", "BETO"}));
    QCOMPARE(s.messages.texts(), QStringList());
}

void TestFrmContaVendedor::filterShowsTheLastRow()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // The February credit of 100 falls before the March period and becomes the opening balance.
    // The two March rows are listed in date order: 02/03 +50, then 10/03 −30.
    ledgerRow(t.db(), "2024/02/20", 5, 7, 1, 100, 0);
    ledgerRow(t.db(), "2024/03/10", 5, 7, 1, 0, 30, "ADIANTAMENTO", "D");
    ledgerRow(t.db(), "2024/03/02", 5, 7, 1, 50, 0);
    Screen s(t.db());
    s.filter("ANA");
    QCOMPARE(s.form.listing().rows.size(), qsizetype(2));
    QCOMPARE(s.form.listing().openingBalance, 100.0);
    // The running balance of the last row is 100 + 50 − 30 = 120.
    QCOMPARE(s.form.listing().rows[1]["saldo"].toDouble(), 120.0);
    QCOMPARE(s.grid()->model()->rowCount(), 2);
    QCOMPARE(s.grid()->currentIndex().row(), 1);
    // The entry panel shows the last row.
    QCOMPARE(s.edit("medata")->text(), QStringLiteral("10/03/2024"));
    QCOMPARE(s.edit("edvalor")->text(), QStringLiteral("30,00"));
    // The last row is a debit with pgtoem D, which the panel shows as DINHEIRO. Repasse 5 is shown
    // as ANA and seller 7 as CARLOS.
    QVERIFY(s.form.findChild<QRadioButton*>("rbdebito")->isChecked());
    QCOMPARE(s.combo("cbpagamento")->currentText(), QStringLiteral("DINHEIRO"));
    QCOMPARE(s.form.findChild<QLabel*>("lbRepasse")->text(), QStringLiteral("ANA"));
    QCOMPARE(s.form.findChild<QLabel*>("lbProdutor")->text(), QStringLiteral("CARLOS"));
    QCOMPARE(s.form.findChild<QLabel*>("lbcliente")->text(), QStringLiteral("JOSE DA SILVA"));
}

void TestFrmContaVendedor::failedListingShowsTheError()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    ledgerRow(t.db(), "2024/03/10", 5, 7, 1, 10, 0);
    Screen s(t.db());
    s.filter("ANA");
    QCOMPARE(s.grid()->model()->rowCount(), 1);
    // Renaming the table makes the listing query fail on the next filter.
    QVERIFY(t.db().execRaw("RENAME TABLE seguros_clientes TO seguros_clientes_fora"));
    s.button("btfiltrar")->click();
    QCOMPARE(s.messages.shown().size(), qsizetype(1));
    QCOMPARE(s.messages.lastCaption(), QStringLiteral("Erro"));
    QVERIFY(s.messages.lastText().contains("seguros_clientes"));
    // After the failure the grid and the entry panel are emptied, and the only message is the
    // error, captioned Erro and naming the table.
    QCOMPARE(s.grid()->model()->rowCount(), 0);
    QCOMPARE(s.edit("edvalor")->text(), QString());
    // The table gets its name back so the test database is left as it was found.
    QVERIFY(t.db().execRaw("RENAME TABLE seguros_clientes_fora TO seguros_clientes"));
}

void TestFrmContaVendedor::novoGravarPostsThePayment_data()
{
    // Each payment form maps to the pgtoem letter stored. A cheque becomes a payable in docpagar,
    // cash and transfer become a cash-book row in financeiro, and no form writes only the ledger
    // row.
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("pgtoem");
    QTest::addColumn<int>("payables");
    QTest::addColumn<int>("cashRows");
    QTest::newRow("DINHEIRO: cash-book row") << "DINHEIRO" << "D" << 0 << 1;
    QTest::newRow("TRANSFERÊNCIA: cash-book row") << "TRANSFERÊNCIA" << "T" << 0 << 1;
    QTest::newRow("CHEQUE: payable") << "CHEQUE" << "C" << 1 << 0;
    QTest::newRow("no payment: ledger only") << "" << "" << 0 << 0;
}

void TestFrmContaVendedor::novoGravarPostsThePayment()
{
    QFETCH(QString, payment);
    QFETCH(QString, pgtoem);
    QFETCH(int, payables);
    QFETCH(int, cashRows);
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    s.filter("ANA");
    QCOMPARE(s.grid()->model()->rowCount(), 0);

    // Entering add mode enables only btgravar among the action buttons, turns Sair into Cancelar,
    // and presets the date to today.
    s.button("btnovo")->click();
    QVERIFY(s.form.adding());
    QVERIFY(s.button("btgravar")->isEnabled());
    QVERIFY(!s.button("btnovo")->isEnabled());
    QVERIFY(!s.button("btexcluir")->isEnabled());
    QVERIFY(!s.button("btrelatorio")->isEnabled());
    QCOMPARE(s.button("btcancelar")->text(), QStringLiteral("Cancelar"));
    QCOMPARE(s.edit("medata")->text(), QStringLiteral("15/03/2024"));

    // No insured and no insurer: an advance paid to the producer.
    s.edit("edobs")->setText(QStringLiteral("ADIANTAMENTO DE MARÇO"));
    // The amount uses Brazilian grouping and decimal comma and is stored as 1250.5.
    s.edit("edvalor")->setText(QStringLiteral("1.250,50"));
    s.combo("cbpagamento")->setCurrentText(payment);
    s.combo("cbconta")->setEditText(QStringLiteral("BANCO DO BRASIL"));
    s.edit("edncheque")->setText(QStringLiteral("123"));
    // Only the cheque row saves a screenshot, so a single picture of a filled entry is kept.
    if (pgtoem == "C") {
        QDir().mkpath(kShots);
        s.form.grab().save(kShots + "/conta_vendedor_novo.png");
    }
    s.button("btgravar")->click();
    QCOMPARE(s.messages.texts(), QStringList());
    QVERIFY(!s.form.adding());
    QCOMPARE(s.button("btcancelar")->text(), QStringLiteral("Sair"));

    auto row = t.db().selectOne("SELECT * FROM conta_produtor");
    QVERIFY(row && *row);
    const Row& r = **row;
    QCOMPARE(r["debito"].toDouble(), 1250.5);
    QVERIFY(r["credito"].isNull());
    QCOMPARE(r["repasse"].toInt(), 5);
    // The screen stores the filtered producer, 5, as both repasse and vendedor. With no insured or
    // insurer, segurado is 0 and seguradora is NULL.
    QCOMPARE(r["vendedor"].toInt(), 5);
    QCOMPARE(r["segurado"].toInt(), 0);
    QVERIFY(r["seguradora"].isNull());
    QCOMPARE(r["pgtoem"].toString(), pgtoem);
    QCOMPARE(r["data"].toDate(), QDate(2024, 3, 15));
    // The payable is for supplier 5, of type CH, with the cheque number as document, the amount,
    // and a due date of today.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM docpagar WHERE fornecedor = 5 AND tipo = 'CH' "
                           "AND doc = '123' AND valor = 1250.5 AND vencto = '2024-03-15'"),
             payables);
    // The cash-book row debits account 00001, chosen through its description, and uses today as
    // yyyyMMdd for the document.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM financeiro WHERE conta = '00001' AND tipo = 'D' "
                           "AND debito = 1250.5 AND doc = '20240315' AND historico = "
                           "'Vlr ref pagto ANA' AND Operador = 'MARIA'"),
             cashRows);
    // Every payment form writes exactly one insert audit row for the ledger entry.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM rastro WHERE rotina = 'CONTA_PRODUTOR' AND "
                           "operacao = 'I' AND historico = 'Dédito ANA' AND favorecido = 5"),
             1);
    // Listed again at once, as "N/I" since it has no insured.
    QCOMPARE(s.grid()->model()->rowCount(), 1);
    QCOMPARE(s.grid()->model()->index(0, 1).data().toString(), QStringLiteral("N/I"));
    // With no earlier rows, the single debit gives a balance of −1250.5.
    QCOMPARE(s.form.listing().rows[0]["saldo"].toDouble(), -1250.5);
}

void TestFrmContaVendedor::gravarRefusesIncompletePayments_data()
{
    QTest::addColumn<QString>("producer");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("message");
    QTest::newRow("no producer") << "" << "DINHEIRO" << "" << "" << "Escolha um Produtor!";
    QTest::newRow("transfer without account")
        << "ANA" << "TRANSFERÊNCIA" << "" << "" << "Escolha a Conta Corrente";
    QTest::newRow("cheque without number")
        << "ANA" << "CHEQUE" << "BANCO DO BRASIL" << "" << "Digite o Nº do Cheque";
}

void TestFrmContaVendedor::gravarRefusesIncompletePayments()
{
    QFETCH(QString, producer);
    QFETCH(QString, payment);
    QFETCH(QString, account);
    QFETCH(QString, cheque);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    // Checking adding() lets the no-producer row pass whether the refusal comes from btnovo or
    // from btgravar.
    s.filter(producer);
    s.button("btnovo")->click();
    if (s.form.adding()) {
        s.edit("edvalor")->setText(QStringLiteral("10,00"));
        s.combo("cbpagamento")->setCurrentText(payment);
        s.combo("cbconta")->setEditText(account);
        s.edit("edncheque")->setText(cheque);
        s.button("btgravar")->click();
        // A refused save stays in add mode, so the typed entry is kept.
        QVERIFY(s.form.adding()); // still adding, nothing lost
    }
    QCOMPARE(s.messages.texts(), QStringList{message});
    QCOMPARE(s.messages.lastCaption(), QStringLiteral("Atenção"));
    // No refusal writes any ledger, cash-book or payable row.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM conta_produtor"), 0);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM financeiro"), 0);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM docpagar"), 0);
}

void TestFrmContaVendedor::insuredFieldLooksTheCodeUp()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    // The picker stub returns insured 1 instead of opening a search window.
    s.form.setInsuredPicker([] { return std::optional<qint64>(1); });
    s.filter("ANA");
    s.button("btnovo")->click();
    QLineEdit* cliente = s.edit("edcliente");
    cliente->setFocus();
    // F10 in the insured field calls the picker and fills the field with the code it returns.
    QTest::keyClick(cliente, Qt::Key_F10);
    QCOMPARE(cliente->text(), QStringLiteral("1"));
    QCOMPARE(s.form.findChild<QLabel*>("lbcliente")->text(), QStringLiteral("JOSE DA SILVA"));
    // Code 77 does not exist, so leaving the field shows the refusal.
    cliente->setText(QStringLiteral("77"));
    emit cliente->editingFinished();
    QCOMPARE(s.messages.texts(), QStringList{"Segurado não Localizado"});
    // A blank code falls back to 0 and is shown as N/I.
    cliente->clear();
    emit cliente->editingFinished();
    QCOMPARE(cliente->text(), QStringLiteral("0"));
    QCOMPARE(s.form.findChild<QLabel*>("lbcliente")->text(), QStringLiteral("N/I"));
}

void TestFrmContaVendedor::corrections_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("remaining"); // codes left, by name
    QTest::addColumn<QString>("audit");     // historico | obs of the audit rows
    // remaining lists the rows left after the operation, by fixture name. audit lists each rastro
    // row as operacao, historico and obs, joined with ';'.
    QTest::newRow("Excluir") << "excluir" << "" << "baixa2,manual"
                             << "E Crédito JOSE DA SILVA|COMISSAO";
    // The import of that insurer on that day goes for every producer.
    QTest::newRow("Excuir baixa") << "baixa" << "" << "manual"
                                  << "E Data: 05/03/2024 - Seguradora: CIA|";
    // Deleting the filtered listing removes baixa1 and manual, ANA's two March rows. The manual
    // row has no insurer, so its audit line has an empty insurer.
    QTest::newRow("Excluir a consulta filtrada")
        << "consulta" << "" << "baixa2"
        << "E Data: 05/03/2024 - Seguradora: CIA|;E Data: 10/03/2024 - Seguradora: |";
    // Alterations ask through the input asker with the answer given here, and the audit keeps the
    // old value in obs.
    QTest::newRow("Alterar Data") << "data" << "20/03/2024" << "baixa1,baixa2,manual"
                                  << "A Data Atual: 20/03/2024|Data Ant.: 05/03/2024";
    QTest::newRow("Alterar Débito") << "debito" << "12,50" << "baixa1,baixa2,manual"
                                    << "A Repasse: ANA|Débito Ant.: 0,00";
}

void TestFrmContaVendedor::corrections()
{
    QFETCH(QString, operation);
    QFETCH(QString, answer);
    QFETCH(QString, remaining);
    QFETCH(QString, audit);
    ARVO_TEST_DB(t);
    fixture(t.db());
    QHash<int, QString> names;
    // Maps each inserted code to its fixture name so remaining can be compared by name.
    names[ledgerRow(t.db(), "2024/03/05", 5, 7, 1, 100, 0)] = "baixa1";
    names[ledgerRow(t.db(), "2024/03/05", 9, 7, 1, 50, 0)] = "baixa2"; // another producer
    // A manual advance: seller equal to producer 5, with no insurer.
    names[ledgerRow(t.db(), "2024/03/10", 5, 5, QVariant(), 0, 30, "ADIANTAMENTO")] = "manual";
    Screen s(t.db());
    QString asked;
    // Records what the screen asked as title|prompt|initial and answers with the data row's value.
    s.form.setInputAsker([&](const QString& title, const QString& prompt, const QString& initial) {
        asked = title + u'|' + prompt + u'|' + initial;
        return std::optional<QString>(answer);
    });
    s.filter("ANA");
    // ANA has two March rows, baixa1 and manual. baixa2 belongs to BETO.
    QCOMPARE(s.grid()->model()->rowCount(), 2);
    // Row 0 is baixa1, the 05/03 row, which every operation acts on.
    s.grid()->setCurrentIndex(s.grid()->model()->index(0, 0));

    if (operation == "excluir")
        s.button("btexcluir")->click();
    else if (operation == "baixa")
        s.form.ExcluirBaixaClick();
    else if (operation == "consulta")
        s.form.ExcluirConsultaClick();
    else if (operation == "data")
        s.form.AlterarDataClick();
    else
        s.form.AlterarDebitoClick();

    QStringList left;
    const auto codes = t.db().select("SELECT codigo FROM conta_produtor ORDER BY codigo");
    for (const Row& r : *codes)
        left << names.value(r["codigo"].toInt());
    QCOMPARE(left.join(u','), remaining);
    QStringList audits;
    // Ordering by hora and then historico keeps the order stable when audit rows share a time.
    const auto rastro = t.db().select("SELECT * FROM rastro ORDER BY hora, historico");
    for (const Row& r : *rastro)
        audits << r["operacao"].toString() + u' ' + r["historico"].toString() + u'|' +
                      r["obs"].toString();
    QCOMPARE(audits.join(u';'), audit);
    if (operation == "data") {
        QCOMPARE(asked, QStringLiteral("Confirme a Data do Lançamento|Data do Lançamento|05/03/2024"));
        QCOMPARE(t.db().scalar("SELECT data FROM conta_produtor WHERE credito = 100")->toDate(),
                 QDate(2024, 3, 20));
    }
    if (operation == "debito") {
        QCOMPARE(asked.section(u'|', 0, 1), QStringLiteral("Digite o Valor do Débito|Alterar Débito"));
        QCOMPARE(t.db().scalar("SELECT debito FROM conta_produtor WHERE credito = 100")->toDouble(),
                 12.5);
    }
    const QStringList confirmations = s.messages.texts();
    // Deleting the filtered listing asks one plural question and a single deletion asks the
    // singular one. Alterations show no message, only the input question.
    if (operation == "consulta")
        QCOMPARE(confirmations, QStringList{"Deseja excluir o(s) registro(s)?"});
    else if (answer.isEmpty())
        QCOMPARE(confirmations, QStringList{"Deseja excluir o registro?"});
    else
        QCOMPARE(confirmations, QStringList());
    // The listing is run again afterwards.
    QCOMPARE(s.grid()->model()->rowCount(),
             int(t.db().scalar("SELECT COUNT(*) FROM conta_produtor WHERE repasse = 5 AND "
                               "data BETWEEN '2024-03-01' AND '2024-03-31'")
                     ->toInt()));
}

void TestFrmContaVendedor::rawViewDeletesARow()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // The December row lies outside the filtered period. BETO's row belongs to another producer.
    ledgerRow(t.db(), "2023/12/05", 5, 7, 1, 100, 0);
    ledgerRow(t.db(), "2024/03/10", 5, 7, 1, 0, 30);
    ledgerRow(t.db(), "2024/03/10", 9, 7, 1, 0, 30);
    Screen s(t.db());
    s.filter("ANA");
    s.grid()->setFocus();
    // F10 on the listing grid shows the raw view, and F10 on the raw grid hides it again.
    QTest::keyClick(s.grid(), Qt::Key_F10);
    QVERIFY(s.form.rawViewShown());
    auto* raw = s.form.findChild<QTableView*>("DBGrid2");
    QCOMPARE(raw->model()->rowCount(), 2); // every period, this producer only
    // Having more than 20 columns shows the raw view lists every field of the rows.
    QVERIFY(raw->model()->columnCount() > 20);
    raw->setCurrentIndex(raw->model()->index(0, 0));
    // Double-clicking asks for confirmation, and the recorder's default answer lets the December
    // credit of 100 be deleted.
    s.form.DBGrid2DblClick();
    QCOMPARE(s.messages.texts(), QStringList{"Deseja excluir o registro?"});
    QCOMPARE(raw->model()->rowCount(), 1);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM rastro WHERE historico = 'Exclusao do Crédito' "
                           "AND valor = 100 AND favorecido = 1 AND operacao = 'E'"),
             1);
    QTest::keyClick(raw, Qt::Key_F10);
    QVERIFY(!s.form.rawViewShown());
}

void TestFrmContaVendedor::statementPdf()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // The February credit of 500 becomes March's opening balance.
    ledgerRow(t.db(), "2024/02/10", 5, 7, 1, 500, 0);
    // Days cycle 01 to 28, and even i is a credit of 100 while odd i is a debit of 40. That gives
    // 25 credits (2500) and 25 debits (1000), closing at 500 + 2500 − 1000 = 2000.
    for (int i = 0; i < 50; ++i)
        ledgerRow(t.db(), QStringLiteral("2024/03/%1").arg(1 + i % 28, 2, 10, QChar(u'0')), 5, 7,
                           1, i % 2 ? 0.0 : 100.0, i % 2 ? 40.0 : 0.0);
    Screen s(t.db());
    std::optional<report::Report> shown;
    s.form.setReportViewer([&](const report::Report& r) { shown = r; });
    // With nothing filtered the report is refused and the viewer is never called.
    s.button("btrelatorio")->click();
    QCOMPARE(s.messages.texts(), QStringList{"Registros Inexistentes"});
    QVERIFY(!shown);
    s.filter("ANA");
    s.button("btrelatorio")->click();
    QVERIFY(shown);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("extrato.pdf");
    QVERIFY(shown->writePdf(pdf));
    const QString info = run("pdfinfo", {pdf});
    // 842 by 595 points is A4 in landscape, and the 50 rows take two pages.
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\b")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")), qPrintable(info));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // The period header, producer line, company name and date stamp repeat on each of the two
    // pages.
    QCOMPARE(text.count("Extrato de Conta de 01/03/2024 à 31/03/2024"), 2);
    QCOMPARE(text.count("Repasse: ANA"), 2);
    QVERIFY(text.contains(spaced("Banco: BANCO DO BRASIL Agência: 1234-5 Conta: 98765-0")));
    QVERIFY(text.contains(
        spaced("Data Segurado CIA Com. Desc. Prêmio Taxa Parc Histórico Entrada Saída Saldo")));
    // Day 01 holds i = 0 and i = 28, both credits. The first printed row takes the balance from
    // 500 to 600.
    QVERIFY(text.contains(spaced("01/03/2024 JOSE DA SILVA CIA 10,00 1.000,00 1 COMISSAO 100,00 0,00 600,00")));
    // 25 credits of 100, 25 debits of 40, from an opening balance of 500.
    QVERIFY(text.contains(spaced("Total: 2.500,00 1.000,00 2.000,00")));
    QVERIFY(text.contains("Pág: 1 de 2"));
    QVERIFY(text.contains("Pág: 2 de 2"));
    QCOMPARE(text.count("VELMOR"), 2);
    QCOMPARE(text.count("Data/Hora:"), 2);

    QDir().mkpath(kShots);
    // Renders both pages as 70 dpi PNG previews. Only the first page's file is checked.
    run("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "2", pdf, kShots + "/extrato"});
    QVERIFY(QFile::exists(kShots + "/extrato-1.png"));
    // Lets pending paint events run before the window is grabbed.
    QTest::qWait(50);
    s.form.grab().save(kShots + "/conta_vendedor.png");
}

void TestFrmContaVendedor::emailSendsTheStatement()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    ledgerRow(t.db(), "2024/03/05", 5, 7, 1, 100, 0);
    // The sink listens on a local port without TLS, and the screen's SMTP settings point at it.
    test::SmtpSink sink;
    QTemporaryDir dir;
    AppConfig config;
    config.smtpHost = QStringLiteral("127.0.0.1");
    config.smtpPort = sink.port();
    config.smtpTls = false;
    config.smtpFrom = QStringLiteral("comissoes@velmor.test");
    config.financeMailbox = QStringLiteral("financeiro@velmor.test");
    // The folder does not exist yet, so the screen has to create it before saving the PDF it
    // attaches.
    config.statementPdfFolder = dir.filePath("comissoes_vendedores/2024"); // missing yet
    Screen s(t.db(), config);
    s.filter("ANA");
    // The sink is readied for one session before the click and joined after it, so its recorded
    // commands and data are complete before they are checked.
    sink.serveOne();
    s.button("BitBtn3")->click();
    sink.join();
    QCOMPARE(s.messages.texts(), QStringList{"E-mail enviado com Sucesso!"});

    // The file name is the producer's nickname followed by today as yyyyMMdd.
    const QString pdf = config.statementPdfFolder + "/ANA 20240315.PDF";
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(run("pdftotext", {pdf, "-"}).contains("Extrato de Conta de 01/03/2024 à 31/03/2024"));

    QVERIFY(sink.commands.contains("MAIL FROM:<comissoes@velmor.test>"));
    QVERIFY(sink.commands.contains("RCPT TO:<ana@produtor.test>"));
    // The statement goes to the producer's e-mail and to the finance mailbox from the config.
    QVERIFY(sink.commands.contains("RCPT TO:<financeiro@velmor.test>"));
    QVERIFY(sink.data.contains("Subject: " + encodeHeader("Extrato de Comissão")));
    // The 96 '=' rule frames the period line of the message body.
    const QString rule(96, u'=');
    // The plain-text part is decoded from quoted-printable and compared whole, with CRLF line
    // ends.
    QCOMPARE(QString::fromUtf8(test::decodeQuotedPrintable(test::partFor(sink.data, "text/plain"))),
             QStringLiteral("Olá ANA!\r\n\r\n") + rule +
                 "\r\nSegue em anexo o relatório do pagamento das comissões, no período de "
                 "01/03/2024 à 31/03/2024\r\n" +
                 rule +
                 "\r\nOBS: E-mail disparado automaticamente pelo sistema, favor não responder o "
                 "mesmo, caso necessite\r\nentrar em contato, envie o e-mail para: "
                 "financeiro@velmor.test");
    const QByteArray marker = "filename=\"ANA 20240315.PDF\"";
    QVERIFY(sink.data.contains(marker));
    // The attachment's base64, with line breaks removed, decodes to exactly the saved PDF.
    QCOMPARE(QByteArray::fromBase64(test::partFor(sink.data, marker).replace("\r\n", "")), bytes);
}

void TestFrmContaVendedor::emailRefusals_data()
{
    QTest::addColumn<QString>("producer");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QString>("message");
    QTest::newRow("not filtered") << "ANA" << false << "Filtre um Período e um Repasse!!!";
    QTest::newRow("no producer") << "" << true << "Filtre um Repasse!!!";
    QTest::newRow("no e-mail") << "BETO" << true << "Repasse sem E-mail!!!";
    QTest::newRow("send fails") << "ANA" << true << "Falha ao enviar o E-mail. Erros: ";
}

void TestFrmContaVendedor::emailRefusals()
{
    QFETCH(QString, producer);
    QFETCH(bool, filter);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    fixture(t.db());
    // Only BETO has a row, and BETO has no e-mail.
    ledgerRow(t.db(), "2024/03/05", 9, 7, 1, 100, 0);
    QTemporaryDir dir;
    AppConfig config;
    config.smtpHost = QStringLiteral("127.0.0.1");
    config.smtpPort = test::SmtpSink().port(); // nobody listens there
    config.smtpTls = false;
    config.statementPdfFolder = dir.path();
    Screen s(t.db(), config);
    s.combo("cbvendedor")->setEditText(producer);
    if (filter)
        s.button("btfiltrar")->click();
    s.button("BitBtn3")->click();
    QCOMPARE(s.messages.shown().size(), qsizetype(1));
    QVERIFY2(s.messages.lastText().startsWith(message), qPrintable(s.messages.lastText()));
    // The failure message carries the SMTP error text after its fixed opening.
    if (message.startsWith("Falha"))
        QVERIFY(s.messages.lastText().size() > message.size());
}

void TestFrmContaVendedor::receiptTakesTheNextNumber()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // The receipt counter is at 41, so the next receipt takes 42.
    QVERIFY(t.db().execRaw("UPDATE parametros SET recibo = 41"));
    ledgerRow(t.db(), "2024/03/05", 5, 5, 1, 0, 1234.56, "COMISSÕES DE FEVEREIRO", "T");
    Screen s(t.db());
    std::optional<LedgerReceipt> shown;
    s.form.setReceiptViewer([&](const LedgerReceipt& r) { shown = r; });
    s.filter("ANA");
    // Index 0 is the empty payment form, which the receipt refuses.
    s.combo("cbpagamento")->setCurrentIndex(0);
    s.button("BitBtn1")->click();
    QCOMPARE(s.messages.texts(), QStringList{"Escolha a Forma de Pagamento!"});
    QVERIFY(!shown);
    s.messages.clear();

    s.combo("cbpagamento")->setCurrentText("TRANSFERÊNCIA");
    s.button("BitBtn1")->click();
    QCOMPARE(s.messages.texts(), QStringList());
    QVERIFY(shown);
    QCOMPARE(t.db().scalar("SELECT recibo FROM parametros")->toInt(), 42);
    // The number is padded to five digits and followed by the current year.
    QCOMPARE(shown->title, QStringLiteral("RECIBO - Nº: 00042/2024"));
    QCOMPARE(shown->body, "Recebi da VELMOR CORRETORA DE SEGUROS LTDA, a importância de R$ "
                          "1.234,56 (" + *amountInWords(1234.56) +
                              "), TRANSFERÊNCIA BANCÁRIA,  referente a(o) COMISSÕES DE FEVEREIRO");
    QVERIFY(shown->body.contains("(Um mil Duzentos e Trinta e Quatro reais e Cinquenta e Seis "));
    QCOMPARE(shown->amount, QStringLiteral("Valor R$ 1.234,56"));
    QCOMPARE(shown->signature, QStringLiteral("ANA"));
    // The 11-digit CPF of ANA is printed grouped as 529.982.247-25.
    QCOMPARE(shown->cpf, QStringLiteral("CPF: 529.982.247-25"));
    QCOMPARE(shown->dateLine, QStringLiteral("São Luís, 15 de março de 2024"));
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM rastro WHERE rotina = 'RECIBO' AND operacao = 'I' "
                           "AND historico = 'Vlr ref pagto ANA' AND valor = 1234.56"),
             1);

    // The printed receipt.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("recibo.pdf");
    QVERIFY(writeLedgerReceiptPdf(pdf, *shown));
    // Raw text, simplified, so each part is found whatever the line breaks in the PDF.
    const QString text = run("pdftotext", {"-raw", pdf, "-"}).simplified();
    for (const QString& part : {shown->title, shown->amount, shown->dateLine, shown->cpf,
                                QStringLiteral("Recebi da VELMOR CORRETORA DE SEGUROS LTDA")})
        QVERIFY2(text.contains(part), qPrintable(part));
    QDir().mkpath(kShots);
    run("pdftoppm", {"-png", "-r", "70", "-singlefile", pdf, kShots + "/recibo"});
}

void TestFrmContaVendedor::pagamentoListsTheSellersDebits()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // Rows 1 and 4 are debits with seller 5, for ANA and for BETO. Row 2 is a credit and row 3 has
    // seller 7.
    ledgerRow(t.db(), "2024/03/05", 5, 5, 1, 0, 200, "PAGAMENTO", "D");
    ledgerRow(t.db(), "2024/03/06", 5, 5, 1, 300, 0);           // a credit
    ledgerRow(t.db(), "2024/03/07", 5, 7, 1, 0, 40);            // another seller
    ledgerRow(t.db(), "2024/03/08", 9, 5, 1, 0, 60, "OUTRO", "D"); // seller 5 for BETO
    Screen s(t.db());
    std::optional<report::Report> shown;
    s.form.setReportViewer([&](const report::Report& r) { shown = r; });
    s.filter("ANA");
    s.grid()->setCurrentIndex(s.grid()->model()->index(0, 0));
    s.button("BitBtn2")->click();
    QVERIFY(shown);
    // The title takes the date of the selected row, 05/03/2024.
    QCOMPARE(shown->definition().title, QStringLiteral("Data do Pagamento: 05/03/2024"));
    QCOMPARE(shown->definition().orientation, QPageLayout::Portrait);
    QStringList debits;
    for (const Row& r : s.form.listing().rows)
        debits << r["debito"].toString();
    // The listing is replaced by seller 5's debits under any producer: 200 and 60, totalling 260.
    // The credit and seller 7's debit are left out.
    QCOMPARE(debits, (QStringList{"200", "60"}));
    QCOMPARE(s.grid()->model()->rowCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("pagamento.pdf");
    QVERIFY(shown->writePdf(pdf));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.contains(spaced("Repasse: ANA CORRETORA LTDA")));
    QVERIFY(text.contains(spaced("Conta: Corrente Nº: 98765-0")));
    QVERIFY(text.contains(spaced("Total: 260,00")));
}

QTEST_MAIN(TestFrmContaVendedor)
#include "tst_frm_conta_vendedor.moc"
