/*
 * Checks the production reports against one seeded fixture database: general production against
 * goals, the individual and PME sales maps and their summaries, and the auto listing. Each test
 * opens a fresh database through SEEDED_DB, builds a request, calls the report function and
 * compares the title, chosen row columns and totals. Several tests then change fixture rows with
 * raw SQL and call the report again, so their later checks depend on those updates. Data-driven
 * cases carry whole SalesMapRequest values through QTest columns.
 */
#include "production/ProductionReports.h"
#include "tests/production/ProductionFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

// Registers the request type with the meta-type system so QTest::addColumn and QFETCH can carry it
// inside a QVariant.
Q_DECLARE_METATYPE(arvo::SalesMapRequest)

namespace {

// Shared March 2016 production range, in the dd/MM/yyyy text form the requests take.
const DateRange kMarch{QStringLiteral("01/03/2016"), QStringLiteral("31/03/2016")};

using test::column;

// A macro rather than a helper function, so a failing QVERIFY returns from the test slot itself
// and the test stops before it queries an unseeded database.
#define SEEDED_DB(t)                                                                              \
    ARVO_TEST_DB(t);                                                                              \
    QVERIFY(test::seedProductionFixture(t.db()))

} // namespace

class TestProductionReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generalComparesSalesWithGoals();
    void generalRefusesAnEmptyStartAndHandlesAZeroGoal();
    void individualMap_data();
    void individualMap();
    void pmeMapCountsHoldersAndLeavesOutStatusSeven();
    void summaries();
    void unregisteredNameIsRefused_data();
    void unregisteredNameIsRefused();
    void autoReportFiltersItsLineAndStatus();
};

void TestProductionReports::generalComparesSalesWithGoals()
{
    SEEDED_DB(t);
    GeneralRequest q;
    q.period = kMarch;
    auto r = generalProduction(t.db(), q);
    // The error text is only read when the result failed; on success an empty message is passed.
    QVERIFY2(r, qPrintable(r.ok() ? QString() : r.error().text()));
    QCOMPARE(r->title, QStringLiteral("Relatório de Produção em 01/03/2016 à 31/03/2016"));
    QCOMPARE(column(r->rows, "produto"), (QStringList{"PME", "INDIVIDUAL", "ADESÃO"}));
    QCOMPARE(column(r->rows, "qtd"), (QStringList{"2", "1", "1"}));
    // INDIVIDUAL has no goal row, so its goal cell is empty rather than zero.
    QCOMPARE(column(r->rows, "meta"), (QStringList{"4", "", "2"}));
    // Percent is quantity over goal: PME sells 2 of 4 for 50, ADESÃO 1 of 2 for 50, and
    // INDIVIDUAL, with no goal, gets 0.
    QCOMPARE(r->rows[0]["percentual"].toDouble(), 50.0);
    QCOMPARE(r->rows[1]["percentual"].toDouble(), 0.0);
    QCOMPARE(r->rows[2]["percentual"].toDouble(), 50.0);
    QCOMPARE(r->rows[0]["total"].toDouble(), 3000.0);
    // The count 4 is the sum of the quantities 2 + 1 + 1, and PME alone brings 3000 of the 4000
    // total.
    QCOMPARE(r->count, qint64(4));
    QCOMPARE(r->total, 4000.0);

    // By effective date with the seller: only JOAO's April effective proposals.
    q.byEffective = true;
    q.period = {QStringLiteral("01/04/2016"), QStringLiteral("30/04/2016")};
    q.vendedor = QStringLiteral("JOAO");
    r = generalProduction(t.db(), q);
    QVERIFY(r);
    // With byEffective set, the title says Efetivados instead of Produção, and the seller name is
    // appended after a dash.
    QCOMPARE(r->title, QStringLiteral("Relatório de Efetivados em 01/04/2016 à 30/04/2016 - JOAO"));
    // Rows in this listing carry the raw line codes in tipo, not product names.
    QCOMPARE(column(r->rows, "tipo"), (QStringList{"01", "02", "03"}));
    QCOMPARE(r->total, 1800.0);
}

void TestProductionReports::generalRefusesAnEmptyStartAndHandlesAZeroGoal()
{
    SEEDED_DB(t);
    GeneralRequest q;
    // A start date holding only the mask characters counts as empty and is refused with a message.
    q.period = {QStringLiteral("  /  /    "), QStringLiteral("31/03/2016")};
    auto r = generalProduction(t.db(), q);
    QVERIFY(!r);
    QCOMPARE(r.error().message, QStringLiteral("Preencha o Período!"));

    // A goal of 0 (and a line code of our own) must not divide by zero.
    QVERIFY(t.db().execRaw(QStringLiteral("UPDATE metas SET qtd = 0 WHERE opcao = '01'")));
    // Moving proposal 4 to code '09' leaves it without a product name, so the third row shows the
    // bare code where ADESÃO stood.
    QVERIFY(t.db().execRaw(QStringLiteral("UPDATE seguros SET tipo = '09' WHERE codigo = 4")));
    q.period = kMarch;
    r = generalProduction(t.db(), q);
    QVERIFY(r);
    QCOMPARE(column(r->rows, "produto"), (QStringList{"PME", "INDIVIDUAL", "09"}));
    // PME's sales over a goal of 0 report 0 percent.
    QCOMPARE(r->rows[0]["percentual"].toDouble(), 0.0);
}

void TestProductionReports::individualMap_data()
{
    // Each row gives a request together with the title, proposal numbers, total and lives the
    // individual map must return; the default request lists every line except PME.
    QTest::addColumn<SalesMapRequest>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("proposals");
    QTest::addColumn<double>("total");
    QTest::addColumn<qint64>("lives");

    SalesMapRequest all;
    QTest::newRow("every non-PME line") << all << "Mapa de Vendas" << QStringList{"I003", "A004", "V005"}
                                        << 1500.0 << qint64(3);
    SalesMapRequest march;
    march.producao = kMarch;
    // The production range drops V005, which takes 500 off the total while the lives stay at 3.
    QTest::newRow("production range") << march << "Mapa de Vendas - Produção: 01/03/2016 à 31/03/2016"
                                      << QStringList{"I003", "A004"} << 1000.0 << qint64(3);
    SalesMapRequest startOnly;
    // A range with a blank end adds neither a filter nor a title part, so this row expects the
    // same result as the unfiltered one.
    startOnly.producao = {QStringLiteral("01/03/2016"), QStringLiteral("  /  /    ")};
    QTest::newRow("only the start adds nothing") << startOnly << "Mapa de Vendas"
                                                 << QStringList{"I003", "A004", "V005"} << 1500.0 << qint64(3);
    SalesMapRequest filtered;
    filtered.vigencia = {QStringLiteral("01/04/2016"), QStringLiteral("01/04/2016")};
    filtered.seguradora = QStringLiteral("BRADESCO");
    filtered.vendedor = QStringLiteral("JOAO");
    filtered.produtor = QStringLiteral("CORRETORA X");
    filtered.produto = QStringLiteral("PLANO A");
    // Title parts come in a fixed order: the vendedor value appears under "Produtor" and the
    // produtor value under "Repasse", while produto filters without adding anything to the title.
    QTest::newRow("filters and their titles")
        << filtered
        << "Mapa de Vendas - Vigência: 01/04/2016 à 01/04/2016 - Seguradora: BRADESCO - Produtor: "
           "JOAO - Repasse: CORRETORA X"
        << QStringList{"I003"} << 300.0 << qint64(2);
    SalesMapRequest administrator;
    administrator.administradora = QStringLiteral("QUALI");
    administrator.status = QStringLiteral("01-EM ANALISE");
    // The administrator name is appended bare, after the status part.
    QTest::newRow("status and administrator") << administrator
                                              << "Mapa de Vendas - Status: 01-EM ANALISE - QUALI"
                                              << QStringList{"A004"} << 700.0 << qint64(1);
}

void TestProductionReports::individualMap()
{
    QFETCH(SalesMapRequest, request);
    SEEDED_DB(t);
    auto r = individualSalesMap(t.db(), request);
    QVERIFY2(r, qPrintable(r.ok() ? QString() : r.error().text()));
    QTEST(r->title, "title");
    QTEST(column(r->rows, "proposta"), "proposals");
    QTEST(r->total, "total");
    QTEST(r->lives, "lives");
    // In every case the count must equal the number of rows returned.
    QCOMPARE(r->count, qint64(r->rows.size()));
}

void TestProductionReports::pmeMapCountsHoldersAndLeavesOutStatusSeven()
{
    SEEDED_DB(t);
    SalesMapRequest q;
    q.producao = kMarch;
    auto r = pmeSalesMap(t.db(), q);
    QVERIFY(r);
    QCOMPARE(r->title, QStringLiteral("Mapa de Vendas - PME - Produção: 01/03/2016 à 31/03/2016"));
    QCOMPARE(column(r->rows, "proposta"), (QStringList{"P001", "P002"}));
    // Proposals without a repasse or supervisor still appear, with empty cells.
    QCOMPARE(column(r->rows, "repasse"), (QStringList{"CORRETORA X", ""}));
    QCOMPARE(column(r->rows, "supervisor"), (QStringList{"ANA", ""}));
    // Holder links carry type "P": every one counts.
    QCOMPARE(column(r->rows, "titulares"), (QStringList{"2", "1"}));
    // The map sums 8 lives over both proposals, while lives2 is 3, the same as the 2 + 1 holders.
    QCOMPARE(r->total, 3000.0);
    QCOMPARE(r->lives, qint64(8));
    QCOMPARE(r->lives2, qint64(3));

    // Putting proposal 2 in status 7 drops it from the default map.
    QVERIFY(t.db().execRaw(QStringLiteral("UPDATE seguros SET status_prop = 7 WHERE codigo = 2")));
    r = pmeSalesMap(t.db(), q);
    QVERIFY(r);
    QCOMPARE(column(r->rows, "proposta"), QStringList{"P001"});
    // Naming status 07 brings it back, and the seller filter then leaves only P002; the title puts
    // Status before Produção and the seller last.
    q.status = QStringLiteral("07-DECLINADA");
    q.vendedor = QStringLiteral("MARIA");
    r = pmeSalesMap(t.db(), q);
    QVERIFY(r);
    QCOMPARE(column(r->rows, "proposta"), QStringList{"P002"});
    QCOMPARE(r->title, QStringLiteral("Mapa de Vendas - PME - Status: 07-DECLINADA - Produção: "
                                      "01/03/2016 à 31/03/2016 - MARIA"));
}

void TestProductionReports::summaries()
{
    SEEDED_DB(t);
    SalesMapRequest q;
    q.producao = kMarch;
    auto ind = individualSalesSummary(t.db(), q);
    QVERIFY(ind);
    QCOMPARE(ind->title, QStringLiteral("Mapa de Vendas Sintético - Produção: 01/03/2016 à 31/03/2016"));
    // Individual plans only: the adhesion proposal stays out.
    QCOMPARE(column(ind->rows, "fantasia"), QStringList{"BRADESCO"});
    QCOMPARE(ind->count, qint64(1));
    // The single BRADESCO row carries the 300 of proposal I003.
    QCOMPARE(ind->total, 300.0);

    // The v28 update on proposal 2 is made before the PME summary runs, so the counts below
    // include that value.
    QVERIFY(t.db().execRaw(QStringLiteral("UPDATE seguros SET v28 = 4 WHERE codigo = 2")));
    auto pme = pmeSalesSummary(t.db(), q);
    QVERIFY(pme);
    QCOMPARE(column(pme->rows, "fantasia"), (QStringList{"AMIL", "BRADESCO"}));
    // Rows count every age band, the overall lives health and dental only.
    QCOMPARE(column(pme->rows, "vidas"), (QStringList{"11", "4"}));
    QCOMPARE(pme->lives, qint64(11));
    QCOMPARE(pme->count, qint64(2));
    // The summary total of 3000 matches the PME map's March total.
    QCOMPARE(pme->total, 3000.0);
}

void TestProductionReports::unregisteredNameIsRefused_data()
{
    // The field column indexes the pointer array in the test body, so the order of these rows and
    // of that array must stay aligned.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("insurer") << 0 << "Seguradora não Cadastrada!";
    QTest::newRow("product") << 1 << "Produto não Cadastrado!";
    QTest::newRow("seller") << 2 << "Vendedor não Cadastrada!";
    QTest::newRow("status") << 3 << "Status não Cadastrado!";
    // The name holds quotes and an always-true comparison, and it must still be refused like any
    // other unknown name.
    QTest::newRow("quote in the name") << 4 << "Repasse não Cadastrado!";
}

void TestProductionReports::unregisteredNameIsRefused()
{
    QFETCH(int, field);
    SEEDED_DB(t);
    SalesMapRequest q;
    const QString name = field == 4 ? QStringLiteral("X' OR '1'='1") : QStringLiteral("NINGUEM");
    // The pointer table lets one test body set any of the five filters; index 4 is produtor, whose
    // refusal message names Repasse.
    QString* fields[] = {&q.seguradora, &q.produto, &q.vendedor, &q.status, &q.produtor};
    *fields[field] = name;
    auto r = individualSalesMap(t.db(), q);
    // When a named filter has no registered match, the map returns an error instead of rows.
    QVERIFY(!r);
    QTEST(r.error().message, "message");
}

void TestProductionReports::autoReportFiltersItsLineAndStatus()
{
    SEEDED_DB(t);
    AutoRequest q;
    q.producao = {QStringLiteral("01/04/2016"), QStringLiteral("30/04/2016")};
    auto r = autoListing(t.db(), q);
    QVERIFY(r);
    QCOMPARE(r->title, QStringLiteral("Relatório - Seguros Autos Comercializados em 01/04/2016 à 30/04/2016"));
    QCOMPARE(column(r->rows, "veiculo"), QStringList{"GOL 1.0 2015"});
    // Only the GOL proposal is an auto sale produced in April, which gives the total of 500.
    QCOMPARE(r->total, 500.0);
    q.status = QStringLiteral("01-CANCELADO 1ª PARCELA");
    // A status the GOL proposal does not have empties the listing.
    QCOMPARE(autoListing(t.db(), q)->rows.size(), qsizetype(0));
    // The summary takes the status too.
    QCOMPARE(autoSummary(t.db(), q)->count, qint64(0));
    q.status = QStringLiteral("04-PROCESSO FINALIZADO");
    // With the status it does have, the summary counts it once.
    QCOMPARE(autoSummary(t.db(), q)->count, qint64(1));
    // Switching to the Re line empties the listing even though the status matches.
    q.line = AutoRequest::Re;
    QCOMPARE(autoListing(t.db(), q)->rows.size(), qsizetype(0));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(TestProductionReports)
#include "tst_production_reports.moc"
