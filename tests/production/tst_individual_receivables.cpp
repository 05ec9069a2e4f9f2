/*
 * Checks the individual-proposal receivables engine at two levels: the pure planner that turns an
 * effective date, a premium and two rates into installments 3 to 24, and the writers that store
 * those installments in docreceber. The helpers insert a seguros row, build a writer job with
 * insurer 7, premium 450 and rates 40/5, and count docreceber rows. Every database case writes,
 * then writes again and expects nothing new, so the stored rows depend only on the plan and never
 * on how often or from how many seats the writer runs.
 */
#include "production/IndividualReceivables.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

/// An individual (or any line) proposal with its insurer; returns the proposal code.
int addProposal(Db& db, const QString& tipo, int product, const QString& number, double premium,
                const QVariant& effective, int insurer = 7)
{
    // Every varying value is bound as a named parameter, while insured, seller and production date
    // are fixed, so proposals differ only in the columns the caller passes; value() unwraps the
    // result, so the helper assumes the insert succeeds.
    db.exec(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                           "vlrcomissionado, producao, efetivacao, tipo) VALUES (1, :pr, :p, :c, 1, "
                           ":v, '2024/01/02', :e, :t)"),
            {{QStringLiteral("pr"), product},
             {QStringLiteral("p"), number},
             {QStringLiteral("c"), insurer},
             {QStringLiteral("v"), premium},
             {QStringLiteral("e"), effective},
             {QStringLiteral("t"), tipo}})
        .value();
    // The new proposal code comes from lastInsertId and is narrowed to int; it is what
    // docreceber.producao must later hold.
    return int(db.lastInsertId().value());
}

// The job's source carries insurer 7 and premium 450 whatever the proposal row says; p3 is the
// rate for installment 3 and p4 the rate for every later one, so 450 × 40 % = 180 and 450 × 5 % =
// 22,5.
IndividualReceivableJob job(int code, const QString& number, const QDate& effective)
{
    IndividualReceivableJob j;
    j.source = {code, 7, number, effective, 450.0};
    j.p3 = 40;
    j.p4 = 5;
    return j;
}

// The filter is concatenated as text, not bound; the default "1" makes the clause "WHERE 1", which
// counts every row.
int count(Db& db, const QString& where = QStringLiteral("1"))
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE ") + where)->toInt();
}

} // namespace

class TestIndividualReceivables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void planFromThirdToTwentyFourth_data();
    void planFromThirdToTwentyFourth();
    void noEffectiveDateNoPlan_data();
    void noEffectiveDateNoPlan();
    void writesMissingInstallmentsOnce();
    void twoSeatsAtOnceWriteEachInstallmentOnce();
    void regenerationSkipsPmeAndProductsWithoutRate();
    void percentSignInTheNumberIsKeptAsText_data();
    void percentSignInTheNumberIsKeptAsText();
};

// Installment n falls due n − 1 months after the effective date and keeps its day when the month
// has it.
void TestIndividualReceivables::planFromThirdToTwentyFourth_data()
{
    QTest::addColumn<int>("parc");
    QTest::addColumn<QDate>("vencto");
    QTest::addColumn<double>("liquido");
    // Effective 31/01/2024, premium 450,00, p3 40 %, p4 5 %.
    QTest::newRow("3: two months on") << 3 << QDate(2024, 3, 31) << 180.0;
    // April 2024 has no 31st, and the due date drops to 28 rather than to the month's last day 30.
    QTest::newRow("4: 30-day month falls back to 28") << 4 << QDate(2024, 4, 28) << 22.5;
    QTest::newRow("5") << 5 << QDate(2024, 5, 31) << 22.5;
    QTest::newRow("13: next year") << 13 << QDate(2025, 1, 31) << 22.5;
    QTest::newRow("14: february") << 14 << QDate(2025, 2, 28) << 22.5;
    QTest::newRow("24: last") << 24 << QDate(2025, 12, 31) << 22.5;
}

void TestIndividualReceivables::planFromThirdToTwentyFourth()
{
    QFETCH(int, parc);
    QFETCH(QDate, vencto);
    QFETCH(double, liquido);
    // The plan holds exactly 22 entries, ordered from installment 3 to 24, so installment n sits
    // at index n − 3.
    const auto plan = planIndividualReceivables({1, 7, QStringLiteral("P1"), QDate(2024, 1, 31), 450.0}, 40, 5);
    QCOMPARE(plan.size(), qsizetype(22));
    QCOMPARE(plan.first().parc, 3);
    QCOMPARE(plan.last().parc, 24);
    const IndividualInstallment& i = plan[parc - 3];
    QCOMPARE(i.parc, parc);
    QCOMPARE(i.vencto, vencto);
    QCOMPARE(i.liquido, liquido);
}

void TestIndividualReceivables::noEffectiveDateNoPlan_data()
{
    QTest::addColumn<QDate>("effective");
    QTest::newRow("none") << QDate();
    // This date is handled like an empty one: neither yields a plan.
    QTest::newRow("30/12/1899") << QDate(1899, 12, 30);
}

void TestIndividualReceivables::noEffectiveDateNoPlan()
{
    QFETCH(QDate, effective);
    QVERIFY(planIndividualReceivables({1, 7, QStringLiteral("P1"), effective, 450.0}, 40, 5).isEmpty());
}

// Installment 5 is stored beforehand under 'a-1' in lower case; the writer still counts it as
// present for 'A-1', so 21 are written and 1 is reported as already there.
void TestIndividualReceivables::writesMissingInstallmentsOnce()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("02"), 3, QStringLiteral("A-1"), 450, QStringLiteral("2024/01/31"));
    // Installment 5 was already stored by someone else (a statement import, a PME run).
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, "
                                       "valor, parc) VALUES (7, 'OU', 'a-1', '2024/01/31', "
                                       "'2024/05/31', 1, 5)")));
    // The final argument becomes the empresa column of every row written, as checked on
    // installment 3 below.
    auto out = writeIndividualReceivables(t.db(), {job(code, QStringLiteral("A-1"), QDate(2024, 1, 31))}, 1);
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->written, 21);
    QCOMPARE(out->alreadyThere, 1);
    // A second identical job finds all 22 installments and writes none; the table stays at 22
    // rows, the pre-stored one included.
    auto again = writeIndividualReceivables(t.db(), {job(code, QStringLiteral("A-1"), QDate(2024, 1, 31))}, 1);
    QVERIFY(again);
    QCOMPARE(again->written, 0);
    QCOMPARE(count(t.db()), 22);

    // Installment 3 carries the full premium in valor and 450 × 40 % = 180 in liquido, is due two
    // months after 31/01/2024 and has no payment date, so it is open.
    auto third = t.db().selectOne(QStringLiteral("SELECT * FROM docreceber WHERE parc = 3"));
    QVERIFY(third && third->has_value());
    const Row& r = **third;
    QCOMPARE(r["cliente"].toInt(), 7);
    QCOMPARE(r["empresa"].toInt(), 1);
    QCOMPARE(r["tipo"].toString(), QStringLiteral("OU"));
    QCOMPARE(r["doc"].toString(), QStringLiteral("A-1"));
    QCOMPARE(r["emissao"].toDate(), QDate(2024, 1, 31));
    QCOMPARE(r["valor"].toDouble(), 450.0);
    QCOMPARE(r["producao"].toInt(), code);
    QCOMPARE(r["liquido"].toDouble(), 180.0);
    QCOMPARE(r["vencto"].toDate(), QDate(2024, 3, 31));
    QVERIFY(r["pgto"].isNull());
}

void TestIndividualReceivables::twoSeatsAtOnceWriteEachInstallmentOnce()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("02"), 3, QStringLiteral("B-2"), 450, QStringLiteral("2024/01/31"));
    int written[3] = {0, 0, 0};
    // The lambda runs once per seat, with seat indexes 0 to 2 and each seat's own Db; every seat
    // calls the writer three times.
    test::onSeats(t, 3, [&](Db& db, int seat) {
        for (int round = 0; round < 3; ++round) {
            auto out = writeIndividualReceivables(db, {job(code, QStringLiteral("B-2"), QDate(2024, 1, 31))}, 1);
            // A run that fails adds nothing; only the total matters: across all seats and rounds
            // exactly 22 rows are written, one per installment number.
            if (out)
                written[seat] += out->written;
        }
    });
    QCOMPARE(written[0] + written[1] + written[2], 22);
    QCOMPARE(count(t.db()), 22);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT parc) FROM docreceber"))->toInt(), 22);
}

void TestIndividualReceivables::regenerationSkipsPmeAndProductsWithoutRate()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Two rate rows for insurer 7 and product 3: type '02' with com3 40 and com4 5, and type '05'
    // with 99/99.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, "
                                   "com1, com2, com3, com4, com5, tipo, adma) VALUES "
                                   "(7, 1, 1, 3, 100, 0, 40, 5, 0, '02', 0), "
                                   "(7, 1, 1, 3, 100, 0, 99, 99, 0, '05', 0)")));
    // Five proposals: one individual, one adhesion, one PME, one on product 4 with no rate row and
    // one without an effective date.
    const int individual = addProposal(db, QStringLiteral("02"), 3, QStringLiteral("I-1"), 450, QStringLiteral("2024/01/31"));
    const int adhesion = addProposal(db, QStringLiteral("05"), 3, QStringLiteral("I-2"), 100, QStringLiteral("2024/02/10"));
    const int pme = addProposal(db, QStringLiteral("01"), 3, QStringLiteral("I-3"), 100, QStringLiteral("2024/02/10"));
    addProposal(db, QStringLiteral("02"), 4, QStringLiteral("I-4"), 100, QStringLiteral("2024/02/10")); // no rate
    addProposal(db, QStringLiteral("02"), 3, QStringLiteral("I-5"), 100, QVariant()); // no effective date

    QList<qint64> reached;
    // The callback receives the done count, and the final call reports 2.
    auto out = regenerateIndividualReceivables(db, 1, [&](qint64 done, qint64, const QString&) {
        reached << done;
    });
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    // The PME proposal is not counted; of the other four, one lacks a rate and one lacks a date,
    // so 2 × 22 = 44 rows are written.
    QCOMPARE(out->proposals, 4);
    QCOMPARE(out->withoutRate, 1);
    QCOMPARE(out->withoutEffective, 1);
    QCOMPARE(out->written, 44);
    QCOMPARE(reached.last(), qint64(2));
    QCOMPARE(count(db, QStringLiteral("producao = %1").arg(individual)), 22);
    QCOMPARE(count(db, QStringLiteral("producao = %1").arg(adhesion)), 22);
    QCOMPARE(count(db, QStringLiteral("producao = %1").arg(pme)), 0);
    // The first rate row of the product gives p3 and p4.
    QCOMPARE(db.scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE doc = 'I-1' AND parc = 3"))->toDouble(), 180.0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE doc = 'I-1' AND parc = 4"))->toDouble(), 22.5);

    // Running the regeneration again finds every installment present and writes none.
    auto again = regenerateIndividualReceivables(db, 1);
    QVERIFY(again);
    QCOMPARE(again->written, 0);
    QCOMPARE(count(db), 44);
}

// Shared data rows whose proposal numbers contain QString::arg style markers, "%%" and markers out
// of order.
void percentNumbers()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("%1") << "P%1";
    QTest::newRow("%5") << "PME%5";
    QTest::newRow("%%") << "A%%B";
    QTest::newRow("markers out of order") << "%2X%1";
}

void TestIndividualReceivables::percentSignInTheNumberIsKeptAsText_data()
{
    percentNumbers();
}

// A proposal number holding "%1" or "%5" is data, never a place marker: its own 22
// installments, under its own number, once.
void TestIndividualReceivables::percentSignInTheNumberIsKeptAsText()
{
    QFETCH(QString, number);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Only com3 and com4 are given; they are the rates for installment 3 and for the later ones.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, "
                                   "com3, com4, tipo, adma) VALUES (7, 1, 1, 3, 40, 5, '02', 0)")));
    const int code = addProposal(db, QStringLiteral("02"), 3, number, 450, QStringLiteral("2024/01/31"));
    // The first run writes all 22 installments and the second finds them all stored.
    for (int run = 0; run < 2; ++run) {
        auto out = regenerateIndividualReceivables(db, 1);
        QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
        QCOMPARE(out->written, run == 0 ? 22 : 0);
    }
    QCOMPARE(count(db), 22);
    // BINARY makes the comparison byte for byte, so the stored doc must be exactly the typed
    // number, markers included, under this proposal and insurer 7.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE BINARY doc = :d AND "
                                      "producao = :c AND cliente = 7"),
                       {{QStringLiteral("d"), number}, {QStringLiteral("c"), code}})
                 ->toInt(),
             22);
}

// The main function runs the suite without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared inside this .cpp.
QTEST_GUILESS_MAIN(TestIndividualReceivables)
#include "tst_individual_receivables.moc"
