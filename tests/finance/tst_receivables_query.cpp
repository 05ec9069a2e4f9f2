/*
 * Exercises the receivables consultation and the bulk operations on docreceber: filtering by
 * option, text, insurer, type and due range, totals, the 180-day overdue list, and per-insurer and
 * period sums. It also covers deleting rows and linking them to proposals in seguros. fill() seeds
 * two insurers and four documents around kToday, and every ReceivableFilter built here pins today
 * to it, so each option's answer follows from those dates alone. Consult results feed later calls,
 * since deleteConsulted and deleteWithoutProposal act on the rows a consult returned.
 */
#include "finance/Receivables.h"
#include "finance/ReceivablesQuery.h"
#include "tests/finance/ReceivablesFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

// The first day of a month, so "yesterday" and the 180-day limit cross month boundaries.
const QDate kToday(2024, 3, 1);

// Ids of the two insurers, kept so a filter can name one.
struct Fixture
{
    qint64 alfa = 0;
    qint64 beta = 0;
};

// For ALFA it adds a document due yesterday for 100, open, with policy AP'1, plus 200, due today
// for 50, and 201, due 10/02 and fully paid with 30 on 15/02. For BETA it adds 300, of type NF,
// issued 20/02 and due 05/03 for 20.
Fixture fill(Db& db)
{
    Fixture f;
    f.alfa = addInsurer(db, QStringLiteral("ALFA SAUDE SA"), QStringLiteral("ALFA"));
    f.beta = addInsurer(db, QStringLiteral("BETA SEGUROS SA"), QStringLiteral("BETA"));
    addDoc(db, {f.alfa, QStringLiteral("D'AVILA 1"), QDate(2024, 2, 29), 100, {}, 0,
                QStringLiteral("AP'1")});
    addDoc(db, {f.alfa, QStringLiteral("200"), kToday, 50});
    addDoc(db, {f.alfa, QStringLiteral("201"), QDate(2024, 2, 10), 30, QDate(2024, 2, 15), 30});
    Doc nf{f.beta, QStringLiteral("300"), QDate(2024, 3, 5), 20};
    nf.tipo = QStringLiteral("NF");
    nf.emissao = QDate(2024, 2, 20);
    addDoc(db, nf);
    return f;
}

// Reads the doc column by name, so the result does not depend on column position.
QStringList docs(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("doc")).toString();
    return out;
}

} // namespace

class TestReceivablesQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void consult_data();
    void consult();
    void totals();
    void overdue180CountsDays();
    void groupedAndChartTotals();
    void deleteConsultedRows();
    void processPaidInstallmentsKeepsTheSettledRow();
    void deletesDocumentsWithoutProposal();
    void linking();
};

// Each column sets one filter field, and an empty string or a null QDate leaves that filter off.
// The expected column lists doc values in result order.
void TestReceivablesQuery::consult_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QDate>("dueFrom");
    QTest::addColumn<QDate>("dueTo");
    QTest::addColumn<bool>("breakByInsurer");
    QTest::addColumn<QStringList>("expected");
    const int overdue = int(ReceivableOption::Overdue), due = int(ReceivableOption::Due),
              open = int(ReceivableOption::Open), all = int(ReceivableOption::All);
    const QDate none;
    // Options: yesterday is overdue, today is not.
    QTest::newRow("vencidas") << overdue << "" << "" << "" << "" << none << none << false
                              << QStringList{"D'AVILA 1"};
    QTest::newRow("a vencer") << due << "" << "" << "" << "" << none << none << false
                              << QStringList{"200", "300"};
    QTest::newRow("em aberto") << open << "" << "" << "" << "" << none << none << false
                               << QStringList{"D'AVILA 1", "200", "300"};
    // The general list also holds the settled 201.
    QTest::newRow("geral") << all << "" << "" << "" << "" << none << none << false
                           << QStringList{"201", "D'AVILA 1", "200", "300"};
    // Filters: typed text is a bound prefix, an apostrophe included.
    QTest::newRow("apostrophe in the document") << all << " D'AV " << "" << "" << "" << none
                                                << none << false << QStringList{"D'AVILA 1"};
    QTest::newRow("apostrophe in the policy") << all << "" << "AP'" << "" << "" << none << none
                                              << false << QStringList{"D'AVILA 1"};
    QTest::newRow("percent is no wildcard") << all << "%" << "" << "" << "" << none << none
                                            << false << QStringList{};
    QTest::newRow("insurer") << open << "" << "" << "BETA" << "" << none << none << false
                             << QStringList{"300"};
    // The list entry text NF - NOTA FISCAL selects the single document of type NF.
    QTest::newRow("type from the list") << all << "" << "" << "" << "NF - NOTA FISCAL" << none
                                        << none << false << QStringList{"300"};
    // Both ends of the due range are inclusive, so 29/02 and 01/03 are both kept.
    QTest::newRow("due range") << all << "" << "" << "" << "" << QDate(2024, 2, 29) << kToday
                               << false << QStringList{"D'AVILA 1", "200"};
    // Breaking by insurer leaves this order unchanged here.
    QTest::newRow("break by insurer") << all << "" << "" << "" << "" << none << none << true
                                      << QStringList{"201", "D'AVILA 1", "200", "300"};
}

void TestReceivablesQuery::consult()
{
    QFETCH(int, option);
    QFETCH(QString, doc);
    QFETCH(QString, policy);
    QFETCH(QString, insurer);
    QFETCH(QString, tipo);
    QFETCH(QDate, dueFrom);
    QFETCH(QDate, dueTo);
    QFETCH(bool, breakByInsurer);
    QFETCH(QStringList, expected);
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    ReceivableFilter filter;
    filter.option = ReceivableOption(option);
    filter.doc = doc;
    filter.policy = policy;
    // Only the insurer row sets this filter, and the id comes from the fixture.
    if (insurer == QLatin1String("BETA"))
        filter.insurer = f.beta;
    filter.tipo = tipo;
    filter.dueFrom = dueFrom;
    filter.dueTo = dueTo;
    filter.breakByInsurer = breakByInsurer;
    filter.today = kToday;
    auto out = consultReceivables(t.db(), filter);
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QCOMPARE(docs(out->rows), expected);
}

// Unfiltered totals over fill() are overdue 100 from yesterday's document, due 50 + 20 = 70, open
// 170, settled 30 from 201 and total 100 + 50 + 30 + 20 = 200.
void TestReceivablesQuery::totals()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    ReceivableFilter filter;
    filter.today = kToday;
    auto out = consultReceivables(t.db(), filter);
    QVERIFY(out);
    QCOMPARE(out->totals.overdue, 100.0);
    QCOMPARE(out->totals.due, 70.0);
    QCOMPARE(out->totals.open, 170.0);
    QCOMPARE(out->totals.settled, 30.0);
    QCOMPARE(out->totals.total, 200.0);

    // A filter matching no document gives empty rows and zero totals.
    filter.doc = QStringLiteral("NADA");
    auto empty = consultReceivables(t.db(), filter);
    QVERIFY(empty && empty->rows.isEmpty());
    QCOMPARE(empty->totals.overdue, 0.0);
}

// Only unpaid documents more than 180 days past due are listed. 02/09/2023 qualifies, 03/09/2023
// sits exactly on the limit and is left out, and the December and paid documents are excluded. The
// two unpaid OLD rows come back as a single row.
void TestReceivablesQuery::overdue180CountsDays()
{
    ARVO_TEST_DB(t);
    const qint64 a = addInsurer(t.db(), QStringLiteral("ALFA SAUDE"), QStringLiteral("ALFA"));
    // 180 days before 01/03/2024 is 03/09/2023.
    QCOMPARE(kToday.addDays(-180), QDate(2023, 9, 3));
    addDoc(t.db(), {a, QStringLiteral("OLD"), QDate(2023, 9, 2), 10, {}, 0, QStringLiteral("P1"), 1});
    addDoc(t.db(), {a, QStringLiteral("OLD"), QDate(2023, 8, 2), 10, {}, 0, QStringLiteral("P1"), 2});
    addDoc(t.db(), {a, QStringLiteral("EDGE"), QDate(2023, 9, 3), 10});
    // Read as the number 20240301 - 180, this one would count as 180 days late.
    addDoc(t.db(), {a, QStringLiteral("DEC"), QDate(2023, 12, 1), 10});
    addDoc(t.db(), {a, QStringLiteral("PAID"), QDate(2023, 1, 1), 10, QDate(2023, 2, 1), 10});
    ReceivableFilter filter;
    filter.overdue180 = true;
    filter.doc = QStringLiteral("EDGE"); // the 180-day list takes no filters
    filter.today = kToday;
    auto out = consultReceivables(t.db(), filter);
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QCOMPARE(docs(out->rows), QStringList{QStringLiteral("OLD")});
}

// Open sums per insurer give ALFA first with 100 + 50 = 150, then BETA with 20.
void TestReceivablesQuery::groupedAndChartTotals()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    ReceivableFilter filter;
    filter.option = ReceivableOption::Open;
    filter.today = kToday;
    auto grouped = receivablesByInsurer(t.db(), filter);
    QVERIFY(grouped);
    QCOMPARE(grouped->size(), 2);
    QCOMPARE((*grouped)[0].value(0).toString(), QStringLiteral("ALFA"));
    QCOMPARE((*grouped)[0].value(1).toDouble(), 150.0);
    QCOMPARE((*grouped)[1].value(1).toDouble(), 20.0);

    // With no insurer, the period covers all four documents: 200 in total and 30 paid, and
    // toReceive gives the difference, 170.
    auto chart = periodTotals(t.db(), QDate(2024, 2, 1), QDate(2024, 3, 31), std::nullopt);
    QVERIFY(chart);
    QCOMPARE(chart->total, 200.0);
    QCOMPARE(chart->paid, 30.0);
    QCOMPARE(chart->toReceive(), 170.0);
    auto beta = periodTotals(t.db(), QDate(2024, 2, 1), QDate(2024, 3, 31), f.beta);
    QCOMPARE(beta->total, 20.0);

    // Among ALFA's documents only 201 is paid, so its origin is the single one returned for
    // February.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE docreceber SET docorigem = 'FAT 1' WHERE doc = '201'")));
    auto origins = paidOrigins(t.db(), QDate(2024, 2, 1), QDate(2024, 2, 28), f.alfa, std::nullopt);
    QVERIFY(origins);
    QCOMPARE(*origins, QStringList{QStringLiteral("FAT 1")});
}

// Deletes the three open rows a consult returned and leaves 201. The test expects an E audit row
// for yesterday's document and three audit rows in all.
void TestReceivablesQuery::deleteConsultedRows()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    ReceivableFilter filter;
    filter.option = ReceivableOption::Open;
    filter.today = kToday;
    auto consulted = consultReceivables(t.db(), filter);
    QVERIFY(consulted);
    auto deleted = deleteConsulted(t.db(), consulted->rows, QStringLiteral("ANA"));
    QVERIFY(deleted);
    QCOMPARE(*deleted, 3);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    // The apostrophe is doubled inside the SQL literal.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro WHERE operacao = 'E' AND "
                                          "rotina = 'DOC. RECEBER' AND historico = 'D''AVILA 1 1'")),
             1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 3);
}

// Five rows share document 10, two of them settled. Exactly one open row is removed, and both
// settled rows stay.
void TestReceivablesQuery::processPaidInstallmentsKeepsTheSettledRow()
{
    ARVO_TEST_DB(t);
    const qint64 a = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    // The settled row itself has no policy: it must survive.
    addDoc(t.db(), {a, QStringLiteral("10"), QDate(2024, 1, 5), 10, QDate(2024, 1, 6), 10, {}, 1});
    addDoc(t.db(), {a, QStringLiteral("10"), QDate(2024, 1, 5), 10, {}, 0, QStringLiteral(""), 1});
    addDoc(t.db(), {a, QStringLiteral("10"), QDate(2024, 1, 5), 10, {}, 0, QStringLiteral("AP"), 1});
    addDoc(t.db(), {a, QStringLiteral("10"), QDate(2024, 2, 5), 10, {}, 0, {}, 2});
    addDoc(t.db(), {a, QStringLiteral("10"), QDate(2024, 1, 5), 10, QDate(2024, 1, 9), 10, {}, 1});
    auto deleted = processPaidInstallments(t.db(), {});
    QVERIFY2(deleted, deleted ? "" : qPrintable(deleted.error().text()));
    QCOMPARE(*deleted, 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NOT NULL")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 4);
}

// Proposal CANC has status 6, VIVA has status 1, and SEM has no seguros row at all. Three rows go:
// both SEM rows and one of the two CANC rows, which leaves one CANC and the VIVA document.
void TestReceivablesQuery::deletesDocumentsWithoutProposal()
{
    ARVO_TEST_DB(t);
    const qint64 a = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO seguros (seguradora, proposta, status_prop) "
                                       "VALUES (:a, 'CANC', 6), (:a, 'VIVA', 1)"),
                        {{QStringLiteral("a"), a}}));
    addDoc(t.db(), {a, QStringLiteral("CANC"), QDate(2024, 1, 5), 10});
    addDoc(t.db(), {a, QStringLiteral("CANC"), QDate(2024, 1, 5), 10, QDate(2024, 1, 6), 10, {}, 2});
    addDoc(t.db(), {a, QStringLiteral("VIVA"), QDate(2024, 1, 5), 10});
    addDoc(t.db(), {a, QStringLiteral("SEM"), QDate(2024, 1, 5), 10});
    addDoc(t.db(), {a, QStringLiteral("SEM"), QDate(2024, 1, 5), 10, QDate(2024, 1, 6), 10, {}, 2});
    ReceivableFilter filter;
    filter.today = kToday;
    auto consulted = consultReceivables(t.db(), filter);
    QVERIFY(consulted);
    auto deleted = deleteWithoutProposal(t.db(), consulted->rows);
    QVERIFY2(deleted, deleted ? "" : qPrintable(deleted.error().text()));
    QCOMPARE(*deleted, 3);
    auto left = consultReceivables(t.db(), filter);
    QCOMPARE(docs(left->rows), (QStringList{"CANC", "VIVA"}));
}

// Proposals P1 and P2 exist, and documents P1, P2 and X start unlinked. producao reads the largest
// production code on a document's rows, or 0 when none is set.
void TestReceivablesQuery::linking()
{
    ARVO_TEST_DB(t);
    const qint64 a = addInsurer(t.db(), QStringLiteral("ALFA"), QStringLiteral("ALFA"));
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO seguros (seguradora, proposta, contrato) "
                                       "VALUES (:a, 'P1', 'C1'), (:a, 'P2', 'C2')"),
                        {{QStringLiteral("a"), a}}));
    const int p1 = count(t.db(), QStringLiteral("SELECT codigo FROM seguros WHERE proposta = 'P1'"));
    const int p2 = count(t.db(), QStringLiteral("SELECT codigo FROM seguros WHERE proposta = 'P2'"));
    addDoc(t.db(), {a, QStringLiteral("P1"), QDate(2024, 1, 5), 10});
    addDoc(t.db(), {a, QStringLiteral("P2"), QDate(2024, 1, 5), 10});
    addDoc(t.db(), {a, QStringLiteral("X"), QDate(2024, 1, 5), 10});
    auto producao = [&](const char* doc) {
        return count(t.db(), QStringLiteral("SELECT COALESCE(MAX(producao), 0) FROM docreceber "
                                            "WHERE doc = :d"),
                     {{QStringLiteral("d"), QString::fromLatin1(doc)}});
    };

    // With no filter only the current row's document is linked.
    auto one = linkRowToProposal(t.db(), a, QStringLiteral("P1"), {});
    QVERIFY(one);
    QCOMPARE(*one, 1);
    QCOMPARE(producao("P1"), p1);
    QCOMPARE(producao("P2"), 0);
    QCOMPARE(producao("X"), 0);

    // After P1 was linked above, the bulk link reports one row and sets P2. X has no proposal to
    // match.
    auto all = linkAllToProposals(t.db(), {});
    QVERIFY(all);
    QCOMPARE(*all, 1);
    QCOMPARE(producao("P2"), p2);

    // A seguros code given directly links X without a matching proposal, while an unknown code
    // fails with a message naming it.
    auto byCode = linkRowToProduction(t.db(), a, QStringLiteral("X"), p2);
    QVERIFY(byCode);
    QCOMPARE(producao("X"), p2);
    auto missing = linkRowToProduction(t.db(), a, QStringLiteral("X"), 99999);
    QVERIFY(!missing);
    QCOMPARE(missing.error().message, QStringLiteral("Produção 99999 não cadastrada!"));
}

// Provides main() without a GUI application, and the .moc include builds the Q_OBJECT class
// declared here.
QTEST_GUILESS_MAIN(TestReceivablesQuery)
#include "tst_receivables_query.moc"
