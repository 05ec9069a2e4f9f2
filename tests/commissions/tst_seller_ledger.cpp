/*
 * Checks the producer ledger and its receipts against a test database: the listing's running and
 * opening balances, the removal of empty entries, posting an entry under each payment form,
 * receipt numbering under two concurrent connections, and the texts of a receipt. Each slot builds
 * rows through the helpers, where baseRows supplies the insurer and insured that ledgerRow's
 * entries point to. It then calls the ledger functions and compares what they return or leave in
 * the tables. Data-driven slots pair a _data function with the slot that fetches its columns.
 */
#include "commissions/LedgerReceipt.h"
#include "commissions/SellerLedger.h"
#include "tests/support/TestDatabase.h"

#include "core/AmountInWords.h"

#include <QSet>
#include <QTest>


using namespace arvo;

namespace {

/// One insurer (code 1) and one insured (code 1) for the listing's joins.
void baseRows(Db& db)
{
    // Insurer and insured both take code 1, the values ledgerRow writes into seguradora and
    // segurado, so the listing's joins find them.
    db.execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (1, 'CIA', 'CIA')")).ok();
    db.execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE')")).ok();
}

// The same :r is bound to both repasse and vendedor, and the date goes in as year/month/day text.
// A zero credit or debit is stored as 0 rather than NULL, which is how housekeeping sees a row as
// empty.
void ledgerRow(Db& db, int producer, const QString& date, double credit, double debit,
               const QString& historico = QStringLiteral("COMISSAO"))
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO conta_produtor (data, segurado, seguradora, "
                                   "repasse, vendedor, credito, debito, historico) VALUES (:d, 1, "
                                   "1, :r, :r, :c, :b, :h)"),
                    {{QStringLiteral("d"), date},
                     {QStringLiteral("r"), producer},
                     {QStringLiteral("c"), credit},
                     {QStringLiteral("b"), debit},
                     {QStringLiteral("h"), historico}}));
}

// Collects each listed row's saldo in order, so a test can compare the whole running-balance
// sequence at once.
QList<double> balances(const LedgerListing& l)
{
    QList<double> out;
    for (const Row& r : l.rows)
        out << r["saldo"].toDouble();
    return out;
}

} // namespace

class TestSellerLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runningBalance();
    void producerWithoutEarlierRowsStartsAtZero();
    void housekeeping();
    void entryWithoutInsurerStillCountsInTheBalance();
    void postsEachPaymentForm_data();
    void postsEachPaymentForm();
    void receiptNumbersNeverRepeat();
    void receiptTexts_data();
    void receiptTexts();
};

void TestSellerLedger::runningBalance()
{
    ARVO_TEST_DB(t);
    baseRows(t.db());
    // Producer 5's two rows before March make the opening balance: +100 − 30 = 70.
    ledgerRow(t.db(), 5, QStringLiteral("2024/02/20"), 100, 0);  // before the period
    ledgerRow(t.db(), 5, QStringLiteral("2024/02/25"), 0, 30);   // before the period
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/10"), 50, 0);
    // This row is inserted after the 03/10 credit but dated earlier, and it is listed first, so
    // the listing sorts by date before insertion order.
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/05"), 0, 20);   // earlier date, later code
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/10"), 0, 5);
    ledgerRow(t.db(), 9, QStringLiteral("2024/03/06"), 1000, 0); // another producer
    LedgerFilter f;
    f.start = QDate(2024, 3, 1);
    f.end = QDate(2024, 3, 31);
    f.producer = 5;
    // The listing takes only the producer's rows inside start..end and carries the balance on from
    // the opening balance.
    auto l = listLedger(t.db(), f);
    QVERIFY2(l, qPrintable(l.ok() ? QString() : l.error().text()));
    QVERIFY(l->balanced);
    QCOMPARE(l->openingBalance, 70.0);
    // Traced: 70 − 20 = 50, then +50 = 100, then −5 = 95. The two 03/10 rows keep their insertion
    // order.
    QCOMPARE(balances(*l), (QList<double>{50, 100, 95}));
    QCOMPARE(l->rows[0]["data"].toDate(), QDate(2024, 3, 5));
    // The other producer's saldo stays NULL, so the listing only sets balances on the filtered
    // producer's rows.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT saldo FROM conta_produtor WHERE repasse = 9"))
                 ->isNull(),
             true);

    // Without a producer only the filters apply and nothing is balanced.
    LedgerFilter loose;
    // A substring of the historico: every row of both producers, on every date, holds COMISSAO and
    // matches.
    loose.historico = QStringLiteral("OMISS");
    auto all = listLedger(t.db(), loose);
    QVERIFY(all);
    QVERIFY(!all->balanced);
    // All six rows come back because no date range or producer narrows them.
    QCOMPARE(all->rows.size(), qsizetype(6));
}

void TestSellerLedger::producerWithoutEarlierRowsStartsAtZero()
{
    ARVO_TEST_DB(t);
    baseRows(t.db());
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 10, 0);
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/03"), 0, 4);
    // The aggregate starts with start, end and producer; the remaining four members stay empty.
    LedgerFilter f{QDate(2024, 3, 1), QDate(2024, 3, 31), 5, {}, {}, {}, {}};
    auto l = listLedger(t.db(), f);
    QVERIFY(l);
    // There is no row before March 1, so the opening balance is 0 and the balances are 10, then 10
    // − 4 = 6.
    QCOMPARE(l->openingBalance, 0.0);
    QCOMPARE(balances(*l), (QList<double>{10, 6}));
}

void TestSellerLedger::housekeeping()
{
    ARVO_TEST_DB(t);
    baseRows(t.db());
    // The first two March rows have both amounts at zero and are the ones housekeeping removes.
    // The rows with 12 and 3 stay, and so does the February zero row outside the period.
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 0, 0, QStringLiteral("Pgto Com. 03/2024"));
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 0, 0, QStringLiteral("Encargos de produção"));
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 12, 0, QStringLiteral("Pgto Com. 03/2024"));
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 0, 3, QStringLiteral("Encargos de produção"));
    ledgerRow(t.db(), 5, QStringLiteral("2024/02/28"), 0, 0, QStringLiteral("Pgto Com. 02/2024"));
    QVERIFY(ledgerHousekeeping(t.db(), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Five rows minus the two empty rows inside March leaves 3.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM conta_produtor"))->toInt(), 3);
    // Housekeeping also leaves an insured with code 0 named N/I.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT nome FROM seguros_clientes WHERE codigo = 0"))
                 ->toString(),
             QStringLiteral("N/I"));
}

void TestSellerLedger::entryWithoutInsurerStillCountsInTheBalance()
{
    ARVO_TEST_DB(t);
    baseRows(t.db());
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/02"), 100, 0);
    // An advance typed without insurer or insured: it used to vanish from the listing while
    // still counting in the next period's opening balance.
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO conta_produtor (data, segurado, "
                                          "seguradora, repasse, vendedor, debito, historico) "
                                          "VALUES ('2024/03/03', NULL, NULL, 5, 5, 40, 'ADIANT')")));
    ledgerRow(t.db(), 5, QStringLiteral("2024/03/04"), 10, 0);
    LedgerFilter f{QDate(2024, 3, 1), QDate(2024, 3, 31), 5, {}, {}, {}, {}};
    auto l = listLedger(t.db(), f);
    QVERIFY(l);
    // Traced: 100, then the advance of 40 with NULL insurer and insured gives 60, then +10 gives
    // 70. The listing must keep rows whose joins find nothing.
    QCOMPARE(balances(*l), (QList<double>{100, 60, 70}));
    // The next period's opening balance must equal the last listed balance, 70.
    auto next = openingBalance(t.db(), 5, QDate(2024, 4, 1));
    QCOMPARE(*next, 70.0);
}

void TestSellerLedger::postsEachPaymentForm_data()
{
    QTest::addColumn<int>("payment");
    QTest::addColumn<int>("payables");
    QTest::addColumn<int>("cashRows");
    // The columns give the rows expected in docpagar and in financeiro. A cheque goes only to
    // payables, cash and transfer only to financeiro, and None to neither.
    QTest::newRow("cheque") << int(LedgerPayment::Cheque) << 1 << 0;
    QTest::newRow("cash") << int(LedgerPayment::Cash) << 0 << 1;
    QTest::newRow("transfer") << int(LedgerPayment::Transfer) << 0 << 1;
    QTest::newRow("none") << int(LedgerPayment::None) << 0 << 0;
}

void TestSellerLedger::postsEachPaymentForm()
{
    QFETCH(int, payment);
    QFETCH(int, payables);
    QFETCH(int, cashRows);
    ARVO_TEST_DB(t);
    LedgerEntry e;
    e.data = QDate(2024, 3, 15);
    e.producer = 5;
    // The apostrophe in the nickname reaches the financeiro historico, which the query below
    // matches with the quote doubled.
    e.producerNickname = QStringLiteral("D'ÁVILA");
    e.segurado = 0;
    // This text is longer than 50 characters; the stored historico is its first 50.
    e.historico = QStringLiteral("ADIANTAMENTO DE COMISSÃO DE MARÇO PARA O PRODUTOR, COM TEXTO LONGO");
    e.valor = 250.0;
    e.payment = LedgerPayment(payment);
    e.ncheque = 123;
    e.conta = QStringLiteral("00001");
    // Returns the codigo of the new conta_produtor row, which is used to read it back.
    auto code = postLedgerEntry(t.db(), e, QStringLiteral("MARIA"));
    QVERIFY2(code, qPrintable(code.ok() ? QString() : code.error().text()));
    auto row = t.db().selectOne(QStringLiteral("SELECT * FROM conta_produtor WHERE codigo = :c"),
                                {{QStringLiteral("c"), *code}});
    // The amount is posted as a debit, with credito left NULL.
    QCOMPARE((**row)["debito"].toDouble(), 250.0);
    QVERIFY((**row)["credito"].isNull());
    QCOMPARE((**row)["repasse"].toInt(), 5);
    QCOMPARE((**row)["historico"].toString(), e.historico.left(50));
    // The payable is matched by the cheque number as text, the amount and the producer as
    // fornecedor.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE tipo = 'CH' AND "
                                          "doc = '123' AND valor = 250 AND fornecedor = 5"))
                 ->toInt(),
             payables);
    // Cash and transfer rows carry the entry date as yyyyMMdd in doc, 20240315 for March 15, 2024.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'D' AND "
                                          "debito = 250 AND doc = '20240315' AND historico = "
                                          "'Vlr ref pagto D''ÁVILA'"))
                 ->toInt(),
             cashRows);
    // The audit row records the routine, a text built from the nickname and the producer as
    // favorecido. The text is compared exactly as the code writes it.
    auto audit = t.db().selectOne(QStringLiteral("SELECT * FROM rastro"));
    QCOMPARE((**audit)["rotina"].toString(), QStringLiteral("CONTA_PRODUTOR"));
    QCOMPARE((**audit)["historico"].toString(), QStringLiteral("Dédito D'ÁVILA"));
    QCOMPARE((**audit)["favorecido"].toInt(), 5);
}

void TestSellerLedger::receiptNumbersNeverRepeat()
{
    ARVO_TEST_DB(t);
    // One list per seat; the seat index from test::onSeats picks the list, so it must be 0 or 1.
    QList<int> taken[2];
    test::onSeats(t, 2, [&](Db& db, int seat) {
        for (int n = 0; n < 50; ++n) {
            // Each seat asks for 50 numbers while the other seat does the same.
            auto number = nextReceiptNumber(db);
            if (number)
                taken[seat] << *number;
        }
    });
    QSet<int> all;
    for (const auto& list : taken)
        for (int n : list)
            all.insert(n);
    // All 100 calls must succeed, and no number may be handed out twice.
    QCOMPARE(taken[0].size() + taken[1].size(), qsizetype(100));
    QCOMPARE(all.size(), qsizetype(100));
    // The counter in parametros ends at 100, so it starts at 0 in a fresh database and each call
    // adds one.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT recibo FROM parametros"))->toInt(), 100);
}

void TestSellerLedger::receiptTexts_data()
{
    QTest::addColumn<int>("payment");
    QTest::addColumn<QString>("paymentText");
    // Only the payment phrase differs between rows; the rest of the body is fixed.
    QTest::newRow("cash") << int(LedgerPayment::Cash) << "DINHEIRO";
    QTest::newRow("transfer") << int(LedgerPayment::Transfer) << "TRANSFERÊNCIA BANCÁRIA";
    // The cheque phrase carries chequeNumber as given, 000123.
    QTest::newRow("cheque") << int(LedgerPayment::Cheque) << "CHEQUE Nº 000123";
}

void TestSellerLedger::receiptTexts()
{
    QFETCH(int, payment);
    QFETCH(QString, paymentText);
    LedgerReceiptInput in;
    in.number = 42;
    in.razaoSocial = QStringLiteral("VELMOR CORRETORA LTDA");
    in.amount = 1234.56;
    in.payment = LedgerPayment(payment);
    in.chequeNumber = QStringLiteral("000123");
    in.historico = QStringLiteral("COMISSÕES DE MARÇO");
    in.producerNickname = QStringLiteral("ANA");
    in.producerCpf = QStringLiteral("52998224725");
    in.city = QStringLiteral("São Luís");
    in.date = QDate(2024, 3, 5);
    // ledgerReceipt works from the input alone, without a database.
    auto r = ledgerReceipt(in);
    QVERIFY(r);
    // The words come from amountInWords itself, so this test checks where they go, not how they
    // are spelled.
    auto words = amountInWords(1234.56);
    // The number 42 is padded to five digits and followed by the year of in.date.
    QCOMPARE(r->title, QStringLiteral("RECIBO - Nº: 00042/2024"));
    // Amounts use a dot for thousands and a comma for cents, so 1234.56 becomes 1.234,56. The two
    // blanks before referente are part of the expected text.
    QCOMPARE(r->body, QStringLiteral("Recebi da VELMOR CORRETORA LTDA, a importância de R$ 1.234,56 (") +
                          *words + QStringLiteral("), ") + paymentText +
                          QStringLiteral(",  referente a(o) COMISSÕES DE MARÇO"));
    QCOMPARE(r->amount, QStringLiteral("Valor R$ 1.234,56"));
    // The eleven digits are grouped three, three, three and two.
    QCOMPARE(r->cpf, QStringLiteral("CPF: 529.982.247-25"));
    QCOMPARE(r->dateLine, QStringLiteral("São Luís, 05 de março de 2024"));
}

QTEST_GUILESS_MAIN(TestSellerLedger)
#include "tst_seller_ledger.moc"
