// A HUMANA statement of 20,000 lines analysed against 100,000 proposals (matched by proposal
// number, by contract, or not at all), then its divergences listed and exported.
// Run: build/bench/bench_statement_analysis [lines] [proposals]

#include "BenchSupport.h"
#include "commissions/StatementAnalysis.h"
#include "commissions/StatementListing.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int lines = bench::argument(argc, argv, 1, 20000);
    const int proposals = bench::argument(argc, argv, 2, 100000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db* db = &server.db();
    QElapsedTimer timer;
    timer.start();
    // Proposals get the numbers 1 to proposals. Proposal i carries the number "H<i>" and the
    // contract "C<i>" under insurer 5, which is the insurer the request below names.
    bench::bulkInsert(*db,
                      QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                                     "seguradora, vendedor, producao, vlrcomissionado) VALUES "),
                      1, proposals, [](int i) {
                          return QStringLiteral("(9, 7, 'H%1', 'C%1', 5, 10, '2024/01/02', %2)")
                              .arg(i)
                              .arg(1000 + i % 7);
                      });
    out << "fixture: " << timer.elapsed() << " ms\n";

    const StatementLayout layout = layoutById(LayoutId::HumanaNew);
    const QString path = server.filePath(QStringLiteral("humana.xlsx"));
    {
        WorkbookWriter w(path);
        for (int i = 0; i < lines; ++i) {
            const int row = layout.firstRow + i;
            const int p = 1 + (i * 5) % proposals;
            // A third by proposal number, a third by contract, a third unknown.
            const QString key = i % 3 == 0   ? QStringLiteral("H%1").arg(p)
                                : i % 3 == 1 ? QStringLiteral("C%1").arg(p)
                                             : QStringLiteral("X%1").arg(p);
            w.write(row, layout.keyColumn, key);
            w.write(row, layout.nameColumn, QStringLiteral("SEGURADO %1").arg(i));
            w.write(row, layout.installmentColumn, 1 + i % 6);
            // The date is written as text, not as a date cell, so the analysis has to parse
            // "10/05/2024" itself.
            w.write(row, layout.dateColumn, QStringLiteral("10/05/2024"));
            w.write(row, layout.baseColumns.first(), 1000.0);
            w.write(row, layout.paidColumn, 800.0);
        }
        if (!w.save()) {
            out << "cannot write the statement\n";
            return 1;
        }
    }
    StatementImportRequest req;
    req.filePath = path;
    req.paymentDate = QDate(2024, 5, 15);
    req.layout = layout;
    req.insurer = 5;
    timer.restart();
    auto r = analyseStatement(*db, req);
    if (!r) {
        out << r.error().text() << "\n";
        return 1;
    }
    const double seconds = bench::secondsOf(timer);
    out << "analysis: " << r->lines << " lines, " << r->notFound << " not found, " << r->divergent
        << " divergent: " << qint64(seconds * 1000) << " ms\n";
    // Only the analysis time is recorded as a measure. The listing and export below are printed
    // but not measured.
    bench::printMeasure(out, {QStringLiteral("statement-analysis"),
                              QStringLiteral("%1-lines").arg(lines), seconds, 0, 0, 0});
    timer.restart();
    auto rows = statementListing(*db, {true, true});
    if (!rows) {
        out << rows.error().text() << "\n";
        return 1;
    }
    out << "listing: " << rows->size() << " rows: " << timer.elapsed() << " ms\n";
    timer.restart();
    if (auto st = exportStatementListing(server.filePath(QStringLiteral("export.xlsx")), *rows);
        !st) {
        out << st.error().text() << "\n";
        return 1;
    }
    out << "export: " << timer.elapsed() << " ms\n";
    return 0;
}
