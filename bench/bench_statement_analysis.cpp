// A HUMANA statement of 20,000 lines analysed against 100,000 proposals (matched by proposal
// number, by contract, or not at all), then its divergences listed and exported.
// Run: build/bench/bench_statement_analysis [lines] [proposals]

#include "commissions/StatementAnalysis.h"
#include "commissions/StatementListing.h"
#include "platform/db/PrivateServer.h"
#include "platform/db/SchemaLoader.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20000;
    const int proposals = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100000;
    QTemporaryDir dir(QStringLiteral("/tmp/arvo-bench-XXXXXX"));
    PrivateServer server(dir.filePath(QStringLiteral("db")), PrivateServer::Options{false, 0});
    if (auto st = server.start(); !st) {
        out << st.error().text() << "\n";
        return 1;
    }
    auto db = Db::connect(server.settings(), QStringLiteral("bench"));
    if (!db || !createDatabaseFromSchema(*db, QStringLiteral("bench"))) {
        out << "no database\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QStringList values;
    for (int i = 1; i <= proposals; ++i) {
        values << QStringLiteral("(9, 7, 'H%1', 'C%1', 5, 10, '2024/01/02', %2)")
                      .arg(i)
                      .arg(1000 + i % 7);
        if (values.size() == 2000 || i == proposals) {
            if (auto st =
                    db->execRaw(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, "
                                               "contrato, seguradora, vendedor, producao, "
                                               "vlrcomissionado) VALUES ") +
                                values.join(QLatin1Char(',')));
                !st)
                qFatal("%s", qPrintable(st.error().text()));
            values.clear();
        }
    }
    out << "fixture: " << timer.elapsed() << " ms\n";

    const StatementLayout layout = layoutById(LayoutId::HumanaNew);
    const QString path = dir.filePath(QStringLiteral("humana.xlsx"));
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
    out << "analysis: " << r->lines << " lines, " << r->notFound << " not found, " << r->divergent
        << " divergent: " << timer.elapsed() << " ms\n";
    timer.restart();
    auto rows = statementListing(*db, {true, true});
    if (!rows) {
        out << rows.error().text() << "\n";
        return 1;
    }
    out << "listing: " << rows->size() << " rows: " << timer.elapsed() << " ms\n";
    timer.restart();
    if (auto st =
            exportStatementListing(dir.filePath(QStringLiteral("export.xlsx")), *rows);
        !st) {
        out << st.error().text() << "\n";
        return 1;
    }
    out << "export: " << timer.elapsed() << " ms\n";
    return 0;
}
