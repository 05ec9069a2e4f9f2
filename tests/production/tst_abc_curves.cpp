/*
 * Checks the ABC curve code against a seeded production fixture. abcClasses turns a list of values
 * into A/B/C classes. individualAbcRanking and pmeAbcRanking return a titled ranking per producer
 * or seller, and generalAbc builds the general ranking by value or by lives. generalAbc leaves its
 * rows in the curvaabc table, and its TotalsOnly mode reads them back, so a by-value run must come
 * before a totals-only run. Most tests open a fresh test database and seed it first; the last one
 * runs two seats at once to show that one seat's rows never show up in the other's read.
 */
#include "production/AbcCurves.h"
#include "tests/production/ProductionFixture.h"
#include "tests/support/TestDatabase.h"

#include <QMutex>
#include <QTest>

using namespace arvo;

// Registering the request type lets QTest carry it as a data column in rankings_data.
Q_DECLARE_METATYPE(arvo::AbcRankingRequest)

namespace {

// The March 2016 period shared by most cases, written day/month/year as the requests and the
// expected titles use it.
const DateRange kMarch{QStringLiteral("01/03/2016"), QStringLiteral("31/03/2016")};

using test::column;

} // namespace

class TestAbcCurves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classes_data();
    void classes();
    void rankings_data();
    void rankings();
    void rankingNeedsBothDates();
    void generalByValue();
    void generalByLivesCountsHoldersAndDependants();
    void totalsOnlyKeepsThePreviousRows();
    void twoSeatsNeverMixTheirRows();
};

// Each row gives values in descending order and the classes abcClasses must assign. In the pareto
// row the cumulative shares are 50, 80, 90, 95 and 100 percent, and they come out A, A, B, B, C.
// With 90 and 10 the second value goes straight to C. A zero total still yields one class per
// value, all C.
void TestAbcCurves::classes_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("pareto") << QList<double>{50, 30, 10, 5, 5} << QStringList{"A", "A", "B", "B", "C"};
    QTest::newRow("one dominant seller") << QList<double>{90, 10} << QStringList{"A", "C"};
    QTest::newRow("nothing sold") << QList<double>{0, 0} << QStringList{"C", "C"};
}

void TestAbcCurves::classes()
{
    QFETCH(QList<double>, values);
    // QTEST compares the result's classes member with the current row's "classes" column.
    QTEST(abcClasses(values).classes, "classes");
}

// Each row chooses PME or individual and gives a request, the expected title, and the fantasia and
// tvidas columns in ranking order. Titles grow with the filters: a seller filter adds " -
// Produtor: JOAO", an insurer adds " - BRADESCO", and byEffective replaces "Produção" with
// "Efetivados".
void TestAbcCurves::rankings_data()
{
    QTest::addColumn<bool>("pme");
    QTest::addColumn<AbcRankingRequest>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("lives");

    AbcRankingRequest producers;
    producers.period = kMarch;
    // The adhesion proposal has no producer row: the join leaves it out.
    QTest::newRow("individual by producer")
        << false << producers
        << "Relatório Curva ABC Inidividual/Adesão - Produção em 01/03/2016 à 31/03/2016"
        << QStringList{"CORRETORA X"} << QStringList{"2"};
    // Copying the previous request keeps its period, so only bySeller differs. The expected order
    // is not by lives: MARIA with 1 comes before JOAO with 2.
    AbcRankingRequest sellers = producers;
    sellers.bySeller = true;
    QTest::newRow("individual by seller") << false << sellers
                                          << "Relatório Curva ABC Inidividual/Adesão - Produção em 01/03/2016 à 31/03/2016"
                                          << QStringList{"MARIA", "JOAO"} << QStringList{"1", "2"};
    AbcRankingRequest oneSeller = sellers;
    oneSeller.vendedor = QStringLiteral("JOAO");
    QTest::newRow("seller filter title")
        << false << oneSeller
        << "Relatório Curva ABC Inidividual/Adesão - Produção em 01/03/2016 à 31/03/2016 - Produtor: JOAO"
        << QStringList{"JOAO"} << QStringList{"2"};
    QTest::newRow("pme by seller") << true << sellers
                                   << "Relatório Curva ABC Curva ABC - Produção em 01/03/2016 à 31/03/2016"
                                   << QStringList{"MARIA", "JOAO"} << QStringList{"7", "4"};
    // This case moves the period to April 2016 and filters on insurer BRADESCO. The fixture must
    // then yield one producer with 4 lives.
    AbcRankingRequest effective = producers;
    effective.byEffective = true;
    effective.period = {QStringLiteral("01/04/2016"), QStringLiteral("30/04/2016")};
    effective.seguradora = QStringLiteral("BRADESCO");
    QTest::newRow("pme by producer, effective, insurer")
        << true << effective
        << "Relatório Curva ABC Curva ABC - Efetivados em 01/04/2016 à 30/04/2016 - BRADESCO"
        << QStringList{"CORRETORA X"} << QStringList{"4"};
    // A January 2015 period matches no fixture row; the ranking still succeeds, with the title and
    // empty columns.
    AbcRankingRequest nothing = producers;
    nothing.period = {QStringLiteral("01/01/2015"), QStringLiteral("31/01/2015")};
    QTest::newRow("nothing matches") << true << nothing
                                     << "Relatório Curva ABC Curva ABC - Produção em 01/01/2015 à 31/01/2015"
                                     << QStringList{} << QStringList{};
}

void TestAbcCurves::rankings()
{
    QFETCH(bool, pme);
    QFETCH(AbcRankingRequest, request);
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    // Both ranking functions take the same request type, so one data table drives both.
    auto r = pme ? pmeAbcRanking(t.db(), request) : individualAbcRanking(t.db(), request);
    // r.ok() is checked before error() is read, so the error text is only built when the call
    // failed, and QVERIFY2 prints it.
    QVERIFY2(r, qPrintable(r.ok() ? QString() : r.error().text()));
    QTEST(r->title, "title");
    QTEST(column(r->rows, "fantasia"), "names");
    QTEST(column(r->rows, "tvidas"), "lives");
}

void TestAbcCurves::rankingNeedsBothDates()
{
    // The database is left unseeded because the refusal depends on the request alone. A masked
    // date holding only its separators ("  /  /    ") counts as an empty end date.
    ARVO_TEST_DB(t);
    AbcRankingRequest q;
    q.period = {QStringLiteral("01/03/2016"), QStringLiteral("  /  /    ")};
    auto r = individualAbcRanking(t.db(), q);
    QVERIFY(!r);
    QCOMPARE(r.error().message, QStringLiteral("Preencha o Período!"));
}

void TestAbcCurves::generalByValue()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    GeneralAbcRequest q;
    q.period = kMarch;
    auto r = generalAbc(t.db(), q);
    QVERIFY2(r, qPrintable(r.ok() ? QString() : r.error().text()));
    QCOMPARE(r->title, QStringLiteral("Curva ABC da Produção de 01/03/2016 à 31/03/2016 (por Valor)"));
    // Worked totals: MARIA has 2000 PME + 700 adhesion + 0 individual = 2700, and JOAO has 1000 +
    // 0 + 300 = 1300. Rows are ranked by total, descending, and r->total is their sum, 4000.
    QCOMPARE(column(r->rows, "apelido"), (QStringList{"MARIA", "JOAO"}));
    QCOMPARE(column(r->rows, "total"), (QStringList{"2700", "1300"}));
    QCOMPARE(column(r->rows, "pme"), (QStringList{"2000", "1000"}));
    QCOMPARE(column(r->rows, "adesao"), (QStringList{"700", "0"}));
    QCOMPARE(column(r->rows, "indiv"), (QStringList{"0", "300"}));
    QCOMPARE(r->total, 4000.0);

    // Every filter repeats the mode; the branch is the proposal's.
    q.seguradora = QStringLiteral("AMIL");
    // With insurer AMIL and branch FILIAL SUL, a single row of 700 remains.
    q.filial = QStringLiteral("FILIAL SUL");
    r = generalAbc(t.db(), q);
    QVERIFY(r);
    QCOMPARE(r->title, QStringLiteral("Curva ABC da Produção de 01/03/2016 à 31/03/2016 (por Valor)"
                                      " - AMIL (por Valor) - FILIAL SUL (por Valor)"));
    QCOMPARE(column(r->rows, "total"), QStringList{"700"});
}

void TestAbcCurves::generalByLivesCountsHoldersAndDependants()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    // Adds proposal C006 of type '08' for seller 41, dated 25 March 2016, on top of the fixture.
    // The cartao column below still reads 0 for both sellers.
    QVERIFY(t.db().execRaw(QStringLiteral(
        "INSERT INTO seguros (codigo, segurado, produto, proposta, seguradora, vendedor, producao, "
        "tipo) VALUES (6, 105, 1, 'C006', 7, 41, '2016/03/25', '08')")));
    GeneralAbcRequest q;
    q.mode = GeneralAbcRequest::ByLives;
    q.period = kMarch;
    auto r = generalAbc(t.db(), q);
    QVERIFY(r);
    QCOMPARE(r->title, QStringLiteral("Curva ABC da Produção de 01/03/2016 à 31/03/2016 (por Vidas)"));
    // JOAO: PME 2 holders + 1 dependant, individual 1 + 1 dependant. MARIA: PME 1 + 2, adhesion
    // 1, credit card 0.
    QCOMPARE(column(r->rows, "apelido"), (QStringList{"JOAO", "MARIA"}));
    // Per seller, JOAO has 3 + 2 + 0 + 0 = 5 and MARIA has 3 + 0 + 1 + 0 = 4. By lives JOAO ranks
    // first, the reverse of the by-value order.
    QCOMPARE(column(r->rows, "pme"), (QStringList{"3", "3"}));
    QCOMPARE(column(r->rows, "indiv"), (QStringList{"2", "0"}));
    QCOMPARE(column(r->rows, "adesao"), (QStringList{"0", "1"}));
    QCOMPARE(column(r->rows, "cartao"), (QStringList{"0", "0"}));
    QCOMPARE(column(r->rows, "total"), (QStringList{"5", "4"}));

    // The lives ranking's branch is the seller's: MARIA belongs to FILIAL SUL.
    q.filial = QStringLiteral("FILIAL SUL");
    r = generalAbc(t.db(), q);
    QVERIFY(r);
    QCOMPARE(column(r->rows, "apelido"), QStringList{"MARIA"});
}

void TestAbcCurves::totalsOnlyKeepsThePreviousRows()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    GeneralAbcRequest q;
    q.period = kMarch;
    QVERIFY(generalAbc(t.db(), q));
    // TotalsOnly reads the curvaabc rows left by the by-value run above. Setting re = 100 for
    // seller 40 raises the second total from 1300 to 1400 while the first stays 2700, so the
    // totals are recomputed from the stored columns rather than from the proposals.
    QVERIFY(t.db().execRaw(QStringLiteral("UPDATE curvaabc SET re = 100 WHERE vendedor = 40")));
    q.mode = GeneralAbcRequest::TotalsOnly;
    auto r = generalAbc(t.db(), q);
    QVERIFY(r);
    // TotalsOnly returns no title.
    QVERIFY(r->title.isEmpty());
    QCOMPARE(column(r->rows, "total"), (QStringList{"2700", "1400"}));
}

void TestAbcCurves::twoSeatsNeverMixTheirRows()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    // One seat ranks March by value while the other writes its own ranking, many times over:
    // every read must show one run's rows only.
    QList<CurvaAbcLine> callCenter;
    for (int seller : {40, 41, 12, 50}) {
        CurvaAbcLine l;
        l.vendedor = seller;
        l.pme = 1;
        callCenter << l;
    }
    QStringList problems;
    QMutex mutex;
    // onSeats runs the lambda once per seat, each with its own Db. Seat 0 ranks March 15 times
    // while seat 1 replaces curvaabc 15 times. The shared problems list is guarded by the mutex,
    // and a failed ranking records its error text in place of totals.
    test::onSeats(t, 2, [&](Db& db, int seat) {
        for (int i = 0; i < 15; ++i) {
            if (seat == 0) {
                GeneralAbcRequest q;
                q.period = kMarch;
                auto r = generalAbc(db, q);
                const QStringList totals = r ? column(r->rows, "total") : QStringList{r.error().text()};
                if (totals != QStringList{"2700", "1300"}) {
                    QMutexLocker lock(&mutex);
                    problems << totals.join(QLatin1Char(','));
                }
            } else if (auto st = replaceCurvaAbc(db, callCenter); !st) {
                QMutexLocker lock(&mutex);
                problems << st.error().text();
            }
        }
    });
    // On failure, the message lists every unexpected total or error, one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestAbcCurves)
#include "tst_abc_curves.moc"
