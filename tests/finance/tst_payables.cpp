/*
 * Drives the payables routines against a test database through Qt Test, with each _data slot
 * feeding table rows to the slot of the same stem. Each of the nine tests opens its own database
 * with ARVO_TEST_DB and seeds creditors and bills through the fixture helpers addCreditor, addBill
 * and paying. It then calls one routine, such as settlePayable, refreshLateCharges or
 * consultPayables, and reads docpagar, financeiro and rastro back with SQL to check what was
 * written. Settlement runs through most tests. It fills in the bill, posts one cash movement,
 * writes an audit row and may create a remainder bill, and the cancellation, concurrency and
 * consultation tests build on that.
 */
#include "finance/Payables.h"
#include "core/InputHelpers.h"
#include "finance/PayablesQuery.h"
#include "tests/finance/PayablesFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <atomic>

using namespace arvo;
using namespace arvo::test;

// QTest runs each data-driven slot once per newRow of its _data slot, and QFETCH reads each column
// by the name given in addColumn.
class TestPayables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lateCharges_data();
    void lateCharges();
    void settlement_data();
    void settlement();
    void cancellationReversesTheDebit();
    void twoSeatsSettlingOneBillPostOneDebit();
    void recurringBillOffersNextMonthUnsaved();
    void authorisationByLevel();
    void saveRequiresTheFourFields();
    void consult_data();
    void consult();
};

// Each row sets how many days past due a 1000 bill is, created with 3 and 2 in the fields the
// settlement test reads back as percjuros and multa. The expected total is the value plus both
// charges, 1000 + 10 + 20 = 1030. A bill due today or tomorrow gets no charges at all.
void TestPayables::lateCharges_data()
{
    QTest::addColumn<int>("daysLate");
    QTest::addColumn<double>("juros");
    QTest::addColumn<double>("multa");
    QTest::addColumn<double>("total");
    QTest::newRow("10 days late") << 10 << 10.0 << 20.0 << 1030.0;
    QTest::newRow("due today") << 0 << 0.0 << 0.0 << 1000.0;
    // A negative daysLate puts the due date in the future, since today.addDays(-(-1)) is tomorrow.
    QTest::newRow("due tomorrow") << -1 << 0.0 << 0.0 << 1000.0;
}

void TestPayables::lateCharges()
{
    QFETCH(int, daysLate);
    QFETCH(double, juros);
    QFETCH(double, multa);
    QFETCH(double, total);
    ARVO_TEST_DB(t);
    // Due dates are set relative to serverToday, the date read from the database connection, not
    // the local clock.
    const QDate today = serverToday(t.db()).value();
    const qint64 f = addCreditor(t.db(), QStringLiteral("LUZ E FORÇA"));
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("NF10"), today.addDays(-daysLate), 1000,
                                        3, 2});
    // A settled document keeps what it had.
    const qint64 paid = addBill(t.db(), {f, QStringLiteral("NF9"), today.addDays(-40), 500, 3, 2});
    QVERIFY(settlePayable(t.db(), paying(paid, 500, today), QStringLiteral("ANA")));

    // The open document gets its figures once; the paid one is left alone.
    QCOMPARE(refreshLateCharges(t.db()).value(), qint64(1));
    QCOMPARE(refreshLateCharges(t.db()).value(), qint64(0));
    auto row = t.db().selectOne(QStringLiteral("SELECT atraso, juros1, multa1, valoratraso "
                                               "FROM docpagar WHERE cod = :c"),
                                {{QStringLiteral("c"), cod}});
    const Row& r = **row;
    // atraso is stored clamped at zero, so the bill due tomorrow reads 0, not -1.
    QCOMPARE(r.value(0).toDouble(), double(std::max(daysLate, 0)));
    QCOMPARE(r.value(1).toDouble(), juros);
    QCOMPARE(r.value(2).toDouble(), multa);
    QCOMPARE(r.value(3).toDouble(), total);
    // The bill settled before the refresh keeps a NULL atraso rather than zero.
    QVERIFY(value(t.db(), QStringLiteral("SELECT atraso FROM docpagar WHERE cod = :c"), paid)
                .isNull());
}

// A paid of -1 asks the test to compute the amount with payableAmountPaid. Across the rows the
// expected cash debit is the amount paid minus the interest: 520 - 20 = 500 and 610 - 10 = 600. A
// remainder named with the /01 suffix appears only when paid minus interest plus discount falls
// short of the value, e.g. 1000 - (610 - 10 + 0) = 400. The discount row gives 500 - (475 + 25) =
// 0, so it has none.
void TestPayables::settlement_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("juros");
    QTest::addColumn<double>("desconto");
    QTest::addColumn<double>("paid"); // empty field: value + interest - discount
    QTest::addColumn<double>("debit");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<double>("rest");
    QTest::newRow("interest on top") << 500.0 << 20.0 << 0.0 << -1.0 << 500.0 << "" << 0.0;
    QTest::newRow("discount only") << 500.0 << 0.0 << 25.0 << -1.0 << 475.0 << "" << 0.0;
    QTest::newRow("part payment") << 1000.0 << 0.0 << 0.0 << 600.0 << 600.0 << "NF10/01" << 400.0;
    QTest::newRow("part payment with interest")
        << 1000.0 << 10.0 << 0.0 << 610.0 << 600.0 << "NF10/01" << 400.0;
}

void TestPayables::settlement()
{
    QFETCH(double, valor);
    QFETCH(double, juros);
    QFETCH(double, desconto);
    QFETCH(double, paid);
    QFETCH(double, debit);
    QFETCH(QString, remainder);
    QFETCH(double, rest);
    ARVO_TEST_DB(t);
    const QDate pgto(2024, 3, 5);
    const qint64 f = addCreditor(t.db(), QStringLiteral("PAPELARIA CENTRAL"));
    // The document number is given in lowercase, and the cash row, the audit row and the remainder
    // name all show it as NF10.
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("nf10"), QDate(2024, 3, 1), valor, 3, 2});
    if (paid < 0) {
        paid = payableAmountPaid(valor, juros, desconto);
        // Computed from the fields: asking again gives the same amount.
        QCOMPARE(payableAmountPaid(valor, juros, desconto), paid);
    }
    PayableSettlement s = paying(cod, paid, pgto);
    s.juros = juros;
    s.desconto = desconto;
    auto out = settlePayable(t.db(), s, QStringLiteral("ANA"));
    // The ternary calls error() only when out holds no value, and QVERIFY2 prints that text only
    // on failure.
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QCOMPARE(out->remainderDoc.value_or(QString()), remainder);

    auto doc = t.db().selectOne(QStringLiteral("SELECT pgto, valorpago, juros, desconto, conta, "
                                               "planoconta, docorigem, obs, pagtoem FROM docpagar "
                                               "WHERE cod = :c"),
                                {{QStringLiteral("c"), cod}});
    const Row& d = **doc;
    QCOMPARE(d.value(0).toDate(), pgto);
    QCOMPARE(d.value(1).toDouble(), paid);
    QCOMPARE(d.value(2).toDouble(), juros);
    QCOMPARE(d.value(3).toDouble(), desconto);
    // This test sets only juros and desconto, so the account, chart account, origin document, note
    // and payment means checked here come from the settlement that paying() builds.
    QCOMPARE(d.value(4).toString(), QStringLiteral("001"));
    QCOMPARE(d.value(5).toString(), QStringLiteral("21101"));
    QCOMPARE(d.value(6).toString(), QStringLiteral("CH123"));
    QCOMPARE(d.value(7).toString(), QStringLiteral("PAGO NO BANCO"));
    QCOMPARE(d.value(8).toString(), QStringLiteral("2"));

    // selectOne reads the first financeiro row without a filter, which relies on this settlement
    // being the only posting in the new database.
    auto cash = t.db().selectOne(QStringLiteral("SELECT tipo, debito, credito, historico, doc, "
                                                "data FROM financeiro"));
    const Row& c = **cash;
    // A payment posts as type D, with the amount in debito and zero in credito.
    QCOMPARE(c.value(0).toString(), QStringLiteral("D"));
    QCOMPARE(c.value(1).toDouble(), debit);
    QCOMPARE(c.value(2).toDouble(), 0.0);
    // The cash history joins a fixed prefix with the creditor's name.
    QCOMPARE(c.value(3).toString(), QStringLiteral("Vlr ref pagto PAPELARIA CENTRAL"));
    QCOMPARE(c.value(4).toString(), QStringLiteral("NF10"));
    QCOMPARE(c.value(5).toDate(), pgto);

    auto audit = t.db().selectOne(QStringLiteral("SELECT rotina, historico, valor, obs FROM rastro "
                                                 "WHERE operacao = 'B'"));
    const Row& a = **audit;
    QCOMPARE(a.value(0).toString(), QStringLiteral("DOC. PAGAR"));
    QCOMPARE(a.value(1).toString(), QStringLiteral("NF10 PAPELARIA CENTRAL"));
    QCOMPARE(a.value(2).toDouble(), paid);
    // The audit note joins the account code and the payment date written as dd/MM/yyyy.
    QCOMPARE(a.value(3).toString(), QStringLiteral("001 05/03/2024"));

    // A part payment leaves two rows: the settled original and an open remainder.
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(),
             remainder.isEmpty() ? 1 : 2);
    if (!remainder.isEmpty()) {
        auto rem = t.db().selectOne(QStringLiteral("SELECT fornecedor, tipo, emissao, vencto, "
                                                   "valor, percjuros, multa, localcob, fixa, pgto "
                                                   "FROM docpagar WHERE doc = :d"),
                                    {{QStringLiteral("d"), remainder}});
        // The remainder keeps the creditor, the original due date and both rate fields (3 and 2).
        // It takes the payment date as its issue date and the shortfall as its value, is not
        // recurring and is still unpaid.
        const Row& r = **rem;
        QCOMPARE(r.value(0).toLongLong(), f);
        QCOMPARE(r.value(1).toString(), QStringLiteral("NF"));
        QCOMPARE(r.value(2).toDate(), pgto);
        QCOMPARE(r.value(3).toDate(), QDate(2024, 3, 1));
        QCOMPARE(r.value(4).toDouble(), rest);
        QCOMPARE(r.value(5).toDouble(), 3.0);
        QCOMPARE(r.value(6).toDouble(), 2.0);
        QCOMPARE(r.value(7).toString(), QStringLiteral("BANCO"));
        QCOMPARE(r.value(8).toString(), QStringLiteral("N"));
        QVERIFY(r.value(9).isNull());
        // The settled document keeps its value.
        QCOMPARE(value(t.db(), QStringLiteral("SELECT valor FROM docpagar WHERE cod = :c"), cod)
                     .toDouble(),
                 valor);
    }
}

// The test pays 520 on a 500 bill with 20 of interest, then cancels with a reason text at finance
// level "3". cancelSettlement returns the code of the reversing financeiro row.
void TestPayables::cancellationReversesTheDebit()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("GRÁFICA"));
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("77"), QDate(2024, 3, 1), 500, 0, 0});
    PayableSettlement s = paying(cod, 520, QDate(2024, 3, 5));
    s.juros = 20;
    QVERIFY(settlePayable(t.db(), s, QStringLiteral("ANA")));
    // Any finance level may cancel a payment.
    auto rev = cancelSettlement(t.db(), DocumentKind::payable(), cod, QStringLiteral("CHEQUE DEVOLVIDO"),
                                QStringLiteral("3"), QStringLiteral("ANA"));
    QVERIFY2(rev, rev ? "" : qPrintable(rev.error().text()));
    auto row = t.db().selectOne(QStringLiteral("SELECT tipo, credito, debito, historico, data "
                                               "FROM financeiro WHERE codigo = :c"),
                                {{QStringLiteral("c"), *rev}});
    const Row& r = **row;
    QCOMPARE(r.value(0).toString(), QStringLiteral("C"));
    // The reversal credits 500, the amount the payment debited, not the 520 paid. Credits minus
    // debits over the whole table therefore net to zero.
    QCOMPARE(r.value(1).toDouble(), 500.0);
    QCOMPARE(r.value(2).toDouble(), 0.0);
    QCOMPARE(r.value(3).toString(), QStringLiteral("Vlr ref cancel. da baixa GRÁFICA"));
    // The reversal carries the original payment date.
    QCOMPARE(r.value(4).toDate(), QDate(2024, 3, 5));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SUM(credito) - SUM(debito) FROM financeiro"))
                 .toDouble(),
             0.0);
    // Cancelling sets the bill's settlement fields back to NULL, so it counts as open again.
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NULL AND "
                                          "valorpago IS NULL AND juros IS NULL AND conta IS NULL "
                                          "AND centrocusto IS NULL"))
                 .toInt(),
             1);
    QCOMPARE(value(t.db(), QStringLiteral("SELECT obs FROM rastro WHERE operacao = 'C'")).toString(),
             QStringLiteral("CHEQUE DEVOLVIDO"));
}

// Two seats, each handed a Db by test::onSeats, try to settle the same 100 bill for 60, and the
// atomic counter gathers successes from both callbacks. Exactly one may succeed. That leaves one
// cash row and two bills: the settled one and its remainder of 40.
void TestPayables::twoSeatsSettlingOneBillPostOneDebit()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("ALFA"));
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("900"), QDate(2024, 6, 1), 100, 0, 0});
    std::atomic<int> settled{0};
    test::onSeats(t, 2, [&](Db& db, int) {
        if (settlePayable(db, paying(cod, 60, QDate(2024, 6, 1)), QStringLiteral("SEAT")))
            ++settled;
    });
    QCOMPARE(settled.load(), 1);
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(), 2);
}

// A recurring bill (fixa) is saved and paid, and nextOccurrence then builds the next input from
// it.
void TestPayables::recurringBillOffersNextMonthUnsaved()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("CONDOMÍNIO"));
    PayableInput in;
    in.fornecedor = f;
    in.fixa = true;
    in.doc = QStringLiteral("COND01");
    in.tipo = QStringLiteral("OU");
    in.emissao = QDate(2024, 1, 2);
    in.vencto = QDate(2024, 1, 15);
    in.valor = 850;
    const qint64 cod = insertPayable(t.db(), in, QStringLiteral("ANA")).value();
    QVERIFY(settlePayable(t.db(), paying(cod, 850, QDate(2024, 1, 15)), QStringLiteral("ANA")));

    const PayableInput next = nextOccurrence(in);
    // 15/01/2024 plus 30 days is 14/02/2024, which is the expected due date, not the 15th of the
    // next month.
    QCOMPARE(next.vencto, QDate(2024, 2, 14));
    QCOMPARE(next.doc, in.doc);
    QVERIFY(next.fixa);
    // There is still one row, because the next occurrence exists only in memory until
    // insertPayable saves it.
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(), 1);
    QVERIFY(insertPayable(t.db(), next, QStringLiteral("ANA")));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NULL AND "
                                          "vencto = '2024-02-14' AND fixa = 'S'"))
                 .toInt(),
             1);
}

// Level "3" is refused with a message and leaves Autorizado NULL. Level "5" flips it to S,
// stamping who authorised it and when, and a second call flips it back to N.
void TestPayables::authorisationByLevel()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("ALFA"));
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("1"), QDate(2024, 6, 1), 100, 0, 0});
    auto refused = toggleAuthorisation(t.db(), cod, QStringLiteral("3"), QStringLiteral("ANA"));
    QVERIFY(!refused);
    QCOMPARE(refused.error().message, QStringLiteral("Contate o Administrador"));
    QVERIFY(value(t.db(), QStringLiteral("SELECT Autorizado FROM docpagar WHERE cod = :c"), cod)
                .isNull());

    QCOMPARE(toggleAuthorisation(t.db(), cod, QStringLiteral("5"), QStringLiteral("CHEFE")).value(),
             QStringLiteral("S"));
    // The comparison DataAutorizacao = CURDATE() yields 1 when the stamp equals the server's
    // current date.
    auto row = t.db().selectOne(QStringLiteral("SELECT AutorizadoPor, DataAutorizacao = CURDATE() "
                                               "FROM docpagar WHERE cod = :c"),
                                {{QStringLiteral("c"), cod}});
    QCOMPARE((**row).value(0).toString(), QStringLiteral("CHEFE"));
    QCOMPARE((**row).value(1).toInt(), 1);
    QCOMPARE(toggleAuthorisation(t.db(), cod, QStringLiteral("5"), QStringLiteral("CHEFE")).value(),
             QStringLiteral("N"));
}

// Creditor, document, issue and due dates are set but valor is not, so the insert is refused and
// nothing is written. Once valor is 10, the same input saves.
void TestPayables::saveRequiresTheFourFields()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("ALFA"));
    PayableInput in;
    in.fornecedor = f;
    in.doc = QStringLiteral("X1");
    in.emissao = QDate(2024, 1, 2);
    in.vencto = QDate(2024, 1, 15);
    auto refused = insertPayable(t.db(), in, QStringLiteral("ANA"));
    QVERIFY(!refused);
    QCOMPARE(refused.error().message, payableRequiredMessage());
    QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(), 0);

    in.valor = 10;
    const qint64 cod = insertPayable(t.db(), in, QStringLiteral("ANA")).value();
    // The lowercase x1 still finds the stored X1 for the same creditor.
    QVERIFY(payableExists(t.db(), QStringLiteral("x1"), f).value());
    in.valor = 12.5;
    QVERIFY(updatePayable(t.db(), cod, in, QStringLiteral("ANA")));
    QVERIFY(deletePayable(t.db(), cod, QStringLiteral("DUPLICADO"), QStringLiteral("ANA")));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT GROUP_CONCAT(operacao SEPARATOR '') "
                                          "FROM rastro"))
                 .toString(),
             QStringLiteral("IAE"));
}

// Four bills exist when consult runs: NF10, 10 days overdue for 1000; HOJE, due today for 200; the
// apostrophe bill, due in three days for 100; and PAGO, 80 settled with 70 plus a 10 discount. The
// totals show three rules. Overdue and open use the value with charges, so 1000 becomes 1030.
// Settled sums the amounts paid (70). Total sums the listed face values (1000 + 200 + 100 = 1300).
void TestPayables::consult_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("docs");
    QTest::addColumn<QStringList>("totals"); // overdue, due, open, settled, total
    QTest::newRow("overdue, charges refreshed")
        << int(PayableOption::Overdue) << "" << QStringList{"NF10"}
        << QStringList{"1.030,00", "0,00", "1.030,00", "0,00", "1.000,00"};
    // A bill due today falls in the due list, not the overdue one.
    QTest::newRow("falling due") << int(PayableOption::Due) << "" << QStringList{"HOJE", "O'BRIEN"}
                                 << QStringList{"0,00", "300,00", "300,00", "0,00", "300,00"};
    QTest::newRow("open") << int(PayableOption::Open) << ""
                          << QStringList{"NF10", "HOJE", "O'BRIEN"}
                          << QStringList{"1.030,00", "300,00", "1.330,00", "0,00", "1.300,00"};
    QTest::newRow("paid in the range") << int(PayableOption::All) << "paid" << QStringList{"PAGO"}
                                       << QStringList{"0,00", "0,00", "0,00", "70,00", "80,00"};
    // The lowercase o'b matches the stored O'BRIEN, so the document filter ignores case and takes
    // the apostrophe as plain text.
    QTest::newRow("document with an apostrophe")
        << int(PayableOption::All) << "doc" << QStringList{"O'BRIEN"}
        << QStringList{"0,00", "100,00", "100,00", "0,00", "100,00"};
    // A lone % matches no document, because it is searched as a literal character.
    QTest::newRow("percent is no wildcard") << int(PayableOption::All) << "wild" << QStringList{}
                                            << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
    // The filter 211 selects HOJE, the only bill whose plconta is set, to 21101.
    QTest::newRow("management account")
        << int(PayableOption::All) << "plconta" << QStringList{"HOJE"}
        << QStringList{"0,00", "200,00", "200,00", "0,00", "200,00"};
}

void TestPayables::consult()
{
    QFETCH(int, option);
    QFETCH(QString, filter);
    QFETCH(QStringList, docs);
    QFETCH(QStringList, totals);
    ARVO_TEST_DB(t);
    const QDate today = serverToday(t.db()).value();
    const qint64 f = addCreditor(t.db(), QStringLiteral("LUZ"));
    addBill(t.db(), {f, QStringLiteral("NF10"), today.addDays(-10), 1000, 3, 2});
    const qint64 hoje = addBill(t.db(), {f, QStringLiteral("HOJE"), today, 200, 3, 2});
    addBill(t.db(), {f, QStringLiteral("O'BRIEN"), today.addDays(3), 100, 0, 0});
    const qint64 pago = addBill(t.db(), {f, QStringLiteral("PAGO"), QDate(2024, 2, 1), 80, 0, 0});
    PayableSettlement s = paying(pago, 70, QDate(2024, 2, 3));
    s.desconto = 10;
    QVERIFY(settlePayable(t.db(), s, QStringLiteral("ANA")));
    // Only HOJE gets a chart account, so the plconta row can pick it out.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE docpagar SET plconta = '21101' WHERE cod = :c"),
                        {{QStringLiteral("c"), hoje}}));

    PayableFilter pf;
    pf.option = PayableOption(option);
    if (filter == QLatin1String("paid")) {
        pf.paidFrom = QDate(2024, 2, 1);
        pf.paidTo = QDate(2024, 2, 29);
    } else if (filter == QLatin1String("doc")) {
        pf.doc = QStringLiteral("o'b");
    } else if (filter == QLatin1String("wild")) {
        pf.doc = QStringLiteral("%");
    } else if (filter == QLatin1String("plconta")) {
        pf.plconta = QStringLiteral("211");
    }
    auto c = consultPayables(t.db(), pf);
    QVERIFY2(c, c ? "" : qPrintable(c.error().text()));
    QStringList got;
    // Column 1 of each result row holds the document number.
    for (const Row& r : c->rows)
        got << r.value(1).toString();
    QCOMPARE(got, docs);
    const PayableTotals& tt = c->totals;
    // moneyForDisplay renders amounts with a dot for thousands and a comma for decimals, e.g.
    // 1.030,00, and the totals are compared in that form.
    QCOMPARE((QStringList{moneyForDisplay(tt.overdue), moneyForDisplay(tt.due),
                          moneyForDisplay(tt.open), moneyForDisplay(tt.settled),
                          moneyForDisplay(tt.total)}),
             totals);
}

// QTEST_GUILESS_MAIN provides main() without a GUI application, and the .moc include builds the
// Q_OBJECT class declared here.
QTEST_GUILESS_MAIN(TestPayables)
#include "tst_payables.moc"
