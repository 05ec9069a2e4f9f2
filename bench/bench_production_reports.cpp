// The production reports and ABC curves over N proposals (200,000 by default), 1.5 N
// holder/dependant links and 500 sellers: each report from its query to a finished PDF.
// Maps list one month (a listing of a whole year is thousands of pages nobody prints); the
// summaries and rankings aggregate the whole year.
// Run: build/bench/bench_production_reports [proposals]

#include "BenchSupport.h"
#include "platform/report/Report.h"
#include "production/AbcCurves.h"
#include "production/ProductionReports.h"
#include "production/screens/ProductionReportDefs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

namespace {

// One line of the summary. pdfMs comes from the same timer as queryMs, so it is the query plus the
// PDF, not the PDF alone.
struct Timing
{
    QString name;
    qint64 queryMs = 0;
    qint64 pdfMs = 0;
    qsizetype rows = 0;
    int pages = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    // Uses the offscreen platform unless one is already set in the environment, so the reports can
    // be drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = bench::argument(argc, argv, 1, 200000);
    const int sellers = 500;
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();

    QElapsedTimer fill;
    fill.start();
    // Return values are ignored here. The proposals reference these rows as 1 + i % 10 for
    // insurers and 1 + i % 20 for products.
    for (int i = 1; i <= 10; ++i)
        (void)db.execRaw(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('CIA %1', 'CIA %1')").arg(i));
    for (int i = 1; i <= 20; ++i)
        (void)db.execRaw(QStringLiteral("INSERT INTO produtos (nome, ativo) VALUES ('PLANO %1', 'S')").arg(i));
    (void)db.execRaw(QStringLiteral("INSERT INTO empresas (nome, fantasia) VALUES ('MATRIZ', 'MATRIZ')"));
    // Sellers 1..500, producers 501..550.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO fornecedores (tipo, nome, fantasia, apelido, funcao, "
                                     "empresa) VALUES "),
                      1, sellers + 50, [sellers](int i) {
                          // Rows 1 to 500 are 'F' sellers with role VENDEDOR and rows 501 to 550
                          // are 'J' brokers with role PRODUTOR. The proposals take their producer
                          // from 501 to 550.
                          return i <= sellers
                                     ? QStringLiteral("('F', 'VENDEDOR %1', 'V%1', 'V%1', 'VENDEDOR', 1)").arg(i)
                                     : QStringLiteral("('J', 'CORRETORA %1', 'CORRETORA %1', 'C%1', "
                                                      "'PRODUTOR', 1)")
                                           .arg(i);
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_clientes (nome, cnpj_cpf, fone1) VALUES "),
                      1, count, [](int i) {
                          // Each insured gets a distinct document number, 10000000000 + i, and all
                          // share one phone number.
                          return QStringLiteral("('SEGURADO %1', '%2', '98900000000')")
                              .arg(i)
                              .arg(10000000000LL + i);
                      });
    // Lines: a third PME, then individual, adhesion, and one in ten auto.
    bench::bulkInsert(
        db,
        QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                       "produtor, vlrcomissionado, vlrparcelas, producao, efetivacao, tipo, "
                       "status_prop, v18, v23, vidas, empresa) VALUES "),
        1, count,
        [sellers](int i) {
            // Multiples of 10 are tested first, so i = 30 gives '03' even though it is also
            // divisible by 3. Then i = 3 gives '01', i = 4 gives '02' and i = 5 gives '05'.
            const QString tipo = i % 10 == 0  ? QStringLiteral("03")
                                 : i % 3 == 0 ? QStringLiteral("01")
                                 : i % 3 == 1 ? QStringLiteral("02")
                                              : QStringLiteral("05");
            // i % 365 spreads production over 1 Jan to 30 Dec 2016. The effective date is 20 days
            // later.
            const QDate production = QDate(2016, 1, 1).addDays(i % 365);
            // The seller is 1 + (i * 7919) % 500, so i = 1 gives 420. Every fourth proposal has
            // producer 0 and the others get 501 + i % 50. The %6 placeholder fills both the
            // commissioned value and the installment value with 100 + i % 900. Lives (vidas) run
            // from 1 to 3.
            return QStringLiteral("(%1, %2, 'P%1', %3, %4, %5, %6, %6, '%7', '%8', '%9', 1, %10, "
                                  "%11, %12, 1)")
                .arg(i)
                .arg(1 + i % 20)
                .arg(1 + i % 10)
                .arg(1 + (i * 7919) % sellers)
                .arg(i % 4 == 0 ? 0 : sellers + 1 + i % 50)
                .arg(100 + i % 900)
                .arg(production.toString(QStringLiteral("yyyy/MM/dd")))
                .arg(production.addDays(20).toString(QStringLiteral("yyyy/MM/dd")))
                .arg(tipo)
                .arg(i % 7)
                .arg(i % 3)
                .arg(1 + i % 3);
        });
    // 1.5 links a proposal: a holder for every other proposal, a dependant for each.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido, tipo) VALUES "),
                      1, count / 2, [](int i) { return QStringLiteral("(%1, %1, 'P')").arg(i * 2); });
    // One dependant per proposal, plus the count / 2 holders above on even proposals, gives 1.5 N
    // links: 300,000 for 200,000 proposals.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) VALUES "),
                      1, count, [](int i) { return QStringLiteral("(%1, %1, %1)").arg(i); });
    (void)db.execRaw(QStringLiteral("INSERT INTO metas (referencia, opcao, qtd) VALUES "
                                    "('122016', '01', 20000), ('122016', '02', 20000)"));
    (void)db.execRaw(QStringLiteral("ANALYZE TABLE seguros, seguros_idclientes, seguros_idterceiros"));
    // The link total is computed from the same expressions used by the two inserts above.
    out << "fixture: " << count << " proposals, " << count / 2 + count << " links, " << sellers
        << " sellers in " << fill.elapsed() << " ms\n";
    out.flush();

    // Maps use March 2016 and summaries use the whole year, with dates given as dd/MM/yyyy.
    const DateRange month{QStringLiteral("01/03/2016"), QStringLiteral("31/03/2016")};
    const DateRange year{QStringLiteral("01/01/2016"), QStringLiteral("31/12/2016")};
    QList<Timing> timings;
    // Runs one report with a single timer. A failed query is printed and returns before adding a
    // Timing, so it cannot become the slowest. A failed PDF is printed but still recorded.
    auto time = [&](const QString& name, const std::function<Result<ProductionReport>()>& query,
                    const std::function<report::ReportDef(ProductionReport&)>& layout) {
        Timing t;
        t.name = name;
        QElapsedTimer timer;
        timer.start();
        auto r = query();
        t.queryMs = timer.elapsed();
        if (!r) {
            out << name << ": " << r.error().text() << "\n";
            return;
        }
        // The layout gets the result by reference so that it can rewrite the rows, as the ABC
        // layouts do, before the Report is built from them.
        const report::ReportDef def = layout(*r);
        const report::Report report(def, r->rows);
        const Status written = report.writePdf(server.filePath(name + QStringLiteral(".pdf")));
        t.pdfMs = timer.elapsed();
        if (!written)
            out << name << ": " << written.error().text() << "\n";
        t.rows = r->rows.size();
        t.pages = report.pageCount();
        timings << t;
        out << name << ": " << t.rows << " rows, " << t.pages << " pages, query " << t.queryMs
            << " ms, query + PDF " << t.pdfMs << " ms\n";
        out.flush();
    };

    // The month request feeds the maps and the year request feeds the summaries, both through
    // producao.
    SalesMapRequest mapMonth;
    mapMonth.producao = month;
    SalesMapRequest mapYear;
    mapYear.producao = year;
    GeneralRequest general;
    general.period = year;
    time(QStringLiteral("general (year)"), [&] { return generalProduction(db, general); },
         [](ProductionReport& r) { return generalReport(r); });
    time(QStringLiteral("individual map (month)"), [&] { return individualSalesMap(db, mapMonth); },
         [](ProductionReport& r) { return individualMapReport(r); });
    time(QStringLiteral("individual summary (year)"), [&] { return individualSalesSummary(db, mapYear); },
         [](ProductionReport& r) { return individualSummaryReport(r); });
    time(QStringLiteral("pme map (month)"), [&] { return pmeSalesMap(db, mapMonth); },
         [](ProductionReport& r) { return pmeMapReport(r); });
    time(QStringLiteral("pme summary (year)"), [&] { return pmeSalesSummary(db, mapYear); },
         [](ProductionReport& r) { return pmeSummaryReport(r); });
    // Four rankings: individual and PME, each ranked by producer and by seller.
    for (bool pme : {false, true}) {
        for (bool bySeller : {false, true}) {
            AbcRankingRequest q;
            q.period = year;
            q.bySeller = bySeller;
            time(QStringLiteral("abc %1 by %2 (year)")
                     .arg(pme ? QStringLiteral("pme") : QStringLiteral("individual"),
                          bySeller ? QStringLiteral("seller") : QStringLiteral("producer")),
                 [&] { return pme ? pmeAbcRanking(db, q) : individualAbcRanking(db, q); },
                 [bySeller](ProductionReport& r) {
                     // ABC classes are computed from the "total" column inside the layout step.
                     // That makes the classing part of the query + PDF time, not the query time.
                     r.rows = withAbcClasses(r.rows, QStringLiteral("total"));
                     return abcRankingReport(r, bySeller, {});
                 });
        }
    }
    // The general ranking over the year, once by value and once by lives.
    for (auto mode : {GeneralAbcRequest::ByValue, GeneralAbcRequest::ByLives}) {
        GeneralAbcRequest q;
        q.mode = mode;
        q.period = year;
        time(QStringLiteral("abc general by %1 (year)")
                 .arg(mode == GeneralAbcRequest::ByValue ? QStringLiteral("value") : QStringLiteral("lives")),
             [&] { return generalAbc(db, q); },
             [](ProductionReport& r) {
                 r.rows = withAbcClasses(r.rows, QStringLiteral("total"));
                 return generalAbcReport(r, {});
             });
    }
    {
        // The same ranking by lives, limited to March.
        GeneralAbcRequest q;
        q.mode = GeneralAbcRequest::ByLives;
        q.period = month;
        time(QStringLiteral("abc general by lives (month)"), [&] { return generalAbc(db, q); },
             [](ProductionReport& r) {
                 r.rows = withAbcClasses(r.rows, QStringLiteral("total"));
                 return generalAbcReport(r, {});
             });
    }
    // What bounds the general ranking: the pivot query, or rewriting the shared table.
    for (auto mode : {GeneralAbcRequest::ByValue, GeneralAbcRequest::ByLives}) {
        // Splits the general ranking into its line query and the curvaabc rewrite, timed
        // separately. These runs are not added to timings, so they never count as the slowest.
        GeneralAbcRequest q;
        q.mode = mode;
        q.period = year;
        QElapsedTimer timer;
        timer.start();
        auto lines = generalAbcLines(db, q);
        const qint64 queryMs = timer.elapsed();
        if (!lines) {
            out << lines.error().text() << "\n";
            continue;
        }
        // A failed rewrite only adds "(failed)" to the line; the loop goes on.
        const Status written = replaceCurvaAbc(db, *lines);
        out << "  split " << (mode == GeneralAbcRequest::ByValue ? "value" : "lives") << ": lines "
            << queryMs << " ms, curvaabc rewrite " << timer.elapsed() - queryMs << " ms"
            << (written ? "" : " (failed)") << "\n";
    }
    // Ranks the reports by pdfMs, which is the query plus the PDF.
    const auto slowest = std::max_element(timings.begin(), timings.end(),
                                          [](const Timing& a, const Timing& b) { return a.pdfMs < b.pdfMs; });
    // timings is empty if every query failed; then no measure is printed.
    if (slowest != timings.end()) {
        out << "slowest: " << slowest->name << " " << slowest->pdfMs << " ms (query "
            << slowest->queryMs << " ms)\n";
        // Every production report, query and PDF, within 2 s: the slowest one is the measure.
        bench::printMeasure(out, {QStringLiteral("production-reports-slowest"),
                                  QStringLiteral("%1-proposals").arg(count),
                                  slowest->pdfMs / 1000.0, 0, 2.0, 0});
    }
    // The exit status does not depend on the 2 s bound; printMeasure only reports against it.
    return 0;
}
