/*
 * Tests settling receivable documents against a fresh test database. A settlement marks the
 * document paid, posts a credit row in financeiro and writes an audit row in rastro. A short
 * payment also creates a remainder document, numbered the way nextRemainderDoc returns. Each test
 * adds an insurer and documents through fixture helpers, calls settleDocument, cancelSettlement or
 * nextRemainderDoc, then reads the tables back with SQL. Further cases cover refusals by finance
 * level or missing fields, cancellation that posts a reversing debit and reopens the document, and
 * two concurrent seats racing to settle one document.
 */
#include "finance/Settlement.h"
#include "tests/finance/ReceivablesFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <atomic>

using namespace arvo;
using namespace arvo::test;

namespace {

// A fixed date is used both as the payment date and as "today", so the date checks never depend on
// the real clock.
const QDate kToday(2024, 6, 10);

// Builds a request paying `paid` on document `cod` with a fixed account, chart-of-accounts entry
// and origin document. Finance level "3" refuses payment dates before today (see refusals_data),
// so the payment date defaults to kToday.
SettlementRequest request(qint64 cod, double paid)
{
    SettlementRequest r;
    r.cod = cod;
    r.conta = QStringLiteral("001");
    r.planoconta = QStringLiteral("11101");
    r.pgto = kToday;
    r.valorpago = paid;
    r.docorigem = QStringLiteral("FAT9");
    r.financeLevel = QStringLiteral("3");
    r.today = kToday;
    return r;
}

const DocumentKind& receivable()
{
    return DocumentKind::receivable();
}

} // namespace

class TestSettlement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settles_data();
    void settles();
    void fullPaymentPostsReceiptWithoutRemainder();
    void remainderNumbers_data();
    void remainderNumbers();
    void refusals_data();
    void refusals();
    void cancellationReversesAndReopens();
    void twoSeatsSettlingOneDocumentPostOneCashRow();
};

void TestSettlement::settles_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<double>("rest");
    // rest is net minus paid, for example 100 - 60 = 40, which lands in the new document "123/01".
    QTest::newRow("first split") << "123" << 100.0 << 60.0 << "123/01" << 40.0;
    // Splitting a document that is already a remainder raises its suffix, so "123/01" becomes
    // "123/02" rather than getting a second slash.
    QTest::newRow("split of a remainder") << "123/01" << 40.0 << 30.0 << "123/02" << 10.0;
    // 0.3 - 0.1 is not exactly 0.2 in binary floating point. QCOMPARE on doubles compares fuzzily,
    // so this row checks the value within that tolerance.
    QTest::newRow("cents") << "77" << 0.3 << 0.1 << "77/01" << 0.2;
}

void TestSettlement::settles()
{
    QFETCH(QString, doc);
    QFETCH(double, net);
    QFETCH(double, paid);
    QFETCH(QString, remainder);
    QFETCH(double, rest);
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("SEGURADORA D'OESTE"), QStringLiteral("OESTE"));
    const qint64 cod = addDoc(t.db(), {ins, doc, QDate(2024, 5, 31), net});
    auto out = settleDocument(t.db(), receivable(), request(cod, paid), QStringLiteral("ANA"));
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // Every data row pays less than net, so each settlement must be partial and must name a
    // remainder.
    QVERIFY(out->partial);
    QCOMPARE(out->remainderDoc.value_or(QString()), remainder);

    auto settled = t.db().selectOne(QStringLiteral("SELECT pgto, valorpago, liquido, conta, "
                                                   "planoconta, docorigem FROM docreceber WHERE cod = :c"),
                                    {{QStringLiteral("c"), cod}});
    // selectOne yields a result that wraps an optional row. The double dereference assumes the
    // query succeeded and found the row.
    const Row& s = **settled;
    QCOMPARE(s.value(0).toDate(), kToday);
    QCOMPARE(s.value(1).toDouble(), paid);
    // liquido is rewritten to the amount paid, so the settled document holds only what was
    // received and the rest moves to the remainder.
    QCOMPARE(s.value(2).toDouble(), paid);
    QCOMPARE(s.value(3).toString(), QStringLiteral("001"));
    QCOMPARE(s.value(4).toString(), QStringLiteral("11101"));
    QCOMPARE(s.value(5).toString(), QStringLiteral("FAT9"));

    // The remainder is found by its document number, because its cod is not returned by the
    // settlement.
    auto rem = t.db().selectOne(QStringLiteral("SELECT cliente, tipo, emissao, vencto, valor, "
                                               "liquido, pgto FROM docreceber WHERE doc = :d"),
                                {{QStringLiteral("d"), remainder}});
    QVERIFY(rem && rem->has_value());
    const Row& r = **rem;
    QCOMPARE(r.value(0).toLongLong(), ins);
    // The remainder keeps the insurer, gets type "OU", is issued today and keeps the original due
    // date. Its null pgto leaves it open.
    QCOMPARE(r.value(1).toString(), QStringLiteral("OU"));
    QCOMPARE(r.value(2).toDate(), kToday);
    QCOMPARE(r.value(3).toDate(), QDate(2024, 5, 31));
    QCOMPARE(r.value(4).toDouble(), rest);
    QCOMPARE(r.value(5).toDouble(), rest);
    QVERIFY(r.value(6).isNull());

    // Only one financeiro row exists in this test, so selectOne needs no WHERE clause.
    auto cash = t.db().selectOne(QStringLiteral("SELECT conta, data, doc, docorigem, historico, "
                                                "tipo, credito, planoconta, Operador FROM financeiro"));
    const Row& c = **cash;
    QCOMPARE(c.value(0).toString(), QStringLiteral("001"));
    QCOMPARE(c.value(1).toDate(), kToday);
    QCOMPARE(c.value(2).toString(), doc);
    QCOMPARE(c.value(3).toString(), QStringLiteral("FAT9"));
    // A partial receipt's history reads "rec por conta" followed by the insurer's name. A full
    // payment omits "por conta" (see fullPaymentPostsReceiptWithoutRemainder).
    QCOMPARE(c.value(4).toString(), QStringLiteral("Vlr ref rec por conta SEGURADORA D'OESTE"));
    QCOMPARE(c.value(5).toString(), QStringLiteral("C"));
    QCOMPARE(c.value(6).toDouble(), paid);
    QCOMPARE(c.value(7).toString(), QStringLiteral("11101"));
    QCOMPARE(c.value(8).toString(), QStringLiteral("ANA"));

    auto audit = t.db().selectOne(QStringLiteral("SELECT rotina, operacao, historico, favorecido, "
                                                 "valor, obs FROM rastro"));
    const Row& a = **audit;
    QCOMPARE(a.value(0).toString(), QStringLiteral("DOC. RECEBER"));
    QCOMPARE(a.value(1).toString(), QStringLiteral("B"));
    // The audit history is the document number, then the insurer's name, then a trailing space,
    // and the operation code is "B".
    QCOMPARE(a.value(2).toString(), doc + QStringLiteral(" SEGURADORA D'OESTE "));
    QCOMPARE(a.value(3).toLongLong(), ins);
    QCOMPARE(a.value(4).toDouble(), paid);
    QCOMPARE(a.value(5).toString(), QStringLiteral("BAIXA MANUAL"));
}

void TestSettlement::fullPaymentPostsReceiptWithoutRemainder()
{
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("ALFA SAUDE"), QStringLiteral("ALFA"));
    const qint64 cod = addDoc(t.db(), {ins, QStringLiteral("500"), QDate(2024, 6, 1), 100.0});
    auto out = settleDocument(t.db(), receivable(), request(cod, 100.0), QStringLiteral("ANA"));
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // Paying the whole net amount is not partial, creates no remainder and leaves the single
    // document row with liquido unchanged.
    QVERIFY(!out->partial);
    QVERIFY(!out->remainderDoc);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT historico FROM financeiro"))->toString(),
             QStringLiteral("Vlr ref rec ALFA SAUDE"));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT liquido FROM docreceber"))->toDouble(), 100.0);
}

void TestSettlement::remainderNumbers_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("expected"); // empty: refused
    // A document number with no slash gets the first suffix, "/01".
    QTest::newRow("no slash") << QStringList{"123"} << "123" << "123/01";
    QTest::newRow("a remainder") << QStringList{"123", "123/01"} << "123/01" << "123/02";
    // After a cancelled settlement the document splits again: the suffix in use is skipped.
    QTest::newRow("re-split") << QStringList{"123", "123/01"} << "123" << "123/02";
    // A suffix that is not numeric is not continued. The base before the slash restarts at "/01".
    QTest::newRow("letters in the suffix") << QStringList{"AB/X1"} << "AB/X1" << "AB/01";
    // The suffix is not limited to two digits: after "/99" comes "/100".
    QTest::newRow("past 99") << QStringList{"9", "9/99"} << "9/99" << "9/100";
    // "A_1" would match "AB1" as a LIKE pattern. Expecting "/01" shows that "AB1/05" is not
    // counted, so the underscore is taken literally.
    QTest::newRow("LIKE characters are plain") << QStringList{"A_1", "AB1/05"} << "A_1" << "A_1/01";
    // The base has 17 characters, so "/99" makes 20 and the next number "/100" would make 21. That
    // exceeds the 20-character limit, so numbering is refused.
    QTest::newRow("too long") << QStringList{"12345678901234567/99"} << "12345678901234567/99"
                              << "";
}

void TestSettlement::remainderNumbers()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, doc);
    QFETCH(QString, expected);
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    const qint64 other = addInsurer(t.db(), QStringLiteral("BETA"), QStringLiteral("BETA"));
    for (const QString& d : existing)
        addDoc(t.db(), {ins, d, QDate(2024, 6, 1), 10});
    // Another insurer holds the same base with "/07". No expected value ever continues from "/07",
    // which shows that numbering considers only this insurer's documents.
    addDoc(t.db(), {other, doc.section(u'/', 0, 0) + QStringLiteral("/07"), QDate(2024, 6, 1), 10});
    auto next = nextRemainderDoc(t.db(), receivable(), ins, doc);
    if (expected.isEmpty()) {
        QVERIFY(!next);
        QVERIFY(next.error().message.contains(QStringLiteral("excede 20 caracteres")));
        // A settlement that cannot number its remainder writes nothing.
        const qint64 cod = addDoc(t.db(), {ins, QStringLiteral("12345678901234567/98"),
                                           QDate(2024, 6, 1), 10});
        auto out = settleDocument(t.db(), receivable(), request(cod, 4), QStringLiteral("ANA"));
        QVERIFY(!out);
        // No cash row, no paid document and no audit row remain, so the refusal leaves the
        // database as it was.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NOT NULL")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    } else {
        QVERIFY2(next, next ? "" : qPrintable(next.error().text()));
        QCOMPARE(*next, expected);
    }
}

void TestSettlement::refusals_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QDate>("pgto");
    QTest::addColumn<QString>("conta");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("message"); // empty: accepted
    // At level "3" a payment date one day before today is refused, while level "5" accepts a date
    // 30 days back.
    QTest::newRow("level 3, earlier date") << "3" << kToday.addDays(-1) << "001" << 10.0
                                           << "Data de Pagamento Inferior a Data Atual!";
    QTest::newRow("level 3, today") << "3" << kToday << "001" << 10.0 << "";
    QTest::newRow("level 5, earlier date") << "5" << kToday.addDays(-30) << "001" << 10.0 << "";
    // An empty account and a zero amount both fail with the same fill-in message, even at level
    // "5".
    QTest::newRow("no account") << "5" << kToday << "" << 10.0
                                << "Preencha: Conta Corrente, Pl. Contas, Data Pgto e Valor Pago";
    QTest::newRow("nothing paid") << "5" << kToday << "001" << 0.0
                                  << "Preencha: Conta Corrente, Pl. Contas, Data Pgto e Valor Pago";
}

void TestSettlement::refusals()
{
    QFETCH(QString, level);
    QFETCH(QDate, pgto);
    QFETCH(QString, conta);
    QFETCH(double, paid);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    const qint64 cod = addDoc(t.db(), {ins, QStringLiteral("1"), QDate(2024, 6, 1), 10});
    SettlementRequest r = request(cod, paid);
    r.financeLevel = level;
    r.pgto = pgto;
    r.conta = conta;
    auto out = settleDocument(t.db(), receivable(), r, QStringLiteral("ANA"));
    QCOMPARE(out ? QString() : out.error().message, message);
    // An accepted settlement posts exactly one cash row and a refused one posts none.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), message.isEmpty() ? 1 : 0);
}

void TestSettlement::cancellationReversesAndReopens()
{
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("ALFA SAUDE"), QStringLiteral("ALFA"));
    const qint64 cod = addDoc(t.db(), {ins, QStringLiteral("321"), QDate(2024, 6, 1), 80.0});
    // Settles the full 80.0, so the later cancellation has one receipt to reverse and no
    // remainder.
    QVERIFY(settleDocument(t.db(), receivable(), request(cod, 80.0), QStringLiteral("ANA")));

    // Cancelling at finance level "3" is refused and the receipt row stays.
    auto refused = cancelSettlement(t.db(), receivable(), cod, QStringLiteral("ERRO"),
                                    QStringLiteral("3"), QStringLiteral("ANA"));
    QVERIFY(!refused);
    QCOMPARE(refused.error().message, QStringLiteral("Contate o Atenção para cancelar baixa"));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);

    // At level "5" the cancellation succeeds and returns the codigo of the reversing financeiro
    // row, which the next query selects.
    auto cancelled = cancelSettlement(t.db(), receivable(), cod, QStringLiteral("LANÇADO ERRADO"),
                                      QStringLiteral("5"), QStringLiteral("CHEFE"));
    QVERIFY2(cancelled, cancelled ? "" : qPrintable(cancelled.error().text()));
    auto rev = t.db().selectOne(QStringLiteral("SELECT conta, data, doc, docorigem, historico, "
                                               "tipo, debito, planoconta FROM financeiro WHERE codigo = :c"),
                                {{QStringLiteral("c"), *cancelled}});
    const Row& c = **rev;
    QCOMPARE(c.value(0).toString(), QStringLiteral("001"));
    QCOMPARE(c.value(1).toDate(), kToday);
    QCOMPARE(c.value(2).toString(), QStringLiteral("321"));
    QCOMPARE(c.value(3).toString(), QStringLiteral("FAT9"));
    // The reversal is a debit ("D") of the same 80.0, on the receipt's account, plan and origin
    // document, dated today.
    QCOMPARE(c.value(4).toString(), QStringLiteral("Vlr ref cancelamento da baixa ALFA SAUDE"));
    QCOMPARE(c.value(5).toString(), QStringLiteral("D"));
    QCOMPARE(c.value(6).toDouble(), 80.0);
    QCOMPARE(c.value(7).toString(), QStringLiteral("11101"));
    // Cancelling clears pgto, conta, valorpago, docorigem and planoconta, which reopens the
    // document.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL AND "
                                          "conta IS NULL AND valorpago IS NULL AND docorigem IS NULL "
                                          "AND planoconta IS NULL")),
             1);
    // The cancellation is audited with operation 'C', the amount and the reason given as obs.
    auto audit = t.db().selectOne(QStringLiteral("SELECT operacao, valor, obs FROM rastro "
                                                 "WHERE operacao = 'C'"));
    QVERIFY(audit && audit->has_value());
    QCOMPARE((**audit).value(1).toDouble(), 80.0);
    QCOMPARE((**audit).value(2).toString(), QStringLiteral("LANÇADO ERRADO"));

    // An open document has no settlement to cancel.
    QVERIFY(!cancelSettlement(t.db(), receivable(), cod, {}, QStringLiteral("5"), QStringLiteral("CHEFE")));
    // Two rows remain: the receipt and its reversal. The refused second cancellation added
    // nothing.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 2);
}

void TestSettlement::twoSeatsSettlingOneDocumentPostOneCashRow()
{
    ARVO_TEST_DB(t);
    const qint64 ins = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    const qint64 cod = addDoc(t.db(), {ins, QStringLiteral("900"), QDate(2024, 6, 1), 100.0});
    // onSeats may run both callbacks at once, so the success counter is atomic and each seat
    // appends only to its own refusal list.
    std::atomic<int> settled{0};
    QStringList refusals[2];
    onSeats(t, 2, [&](Db& db, int seat) {
        // Each seat pays 60 of 100, so the winning seat also creates one remainder whose number
        // starts with "900/".
        auto out = settleDocument(db, receivable(), request(cod, 60.0), QStringLiteral("SEAT"));
        if (out)
            ++settled;
        else
            refusals[seat] << out.error().message;
    });
    QCOMPARE(settled.load(), 1);
    // Exactly one seat loses, and it is refused as already settled rather than failing some other
    // way.
    QCOMPARE(refusals[0] + refusals[1], QStringList{QStringLiteral("Documento já baixado.")});
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
    // One remainder document, one cash row and one audit row show that the losing seat wrote
    // nothing.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc LIKE '900/%'")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
