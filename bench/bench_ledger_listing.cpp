// A producer's ledger listed with its running balance: 200,000 ledger rows of 50 producers over
// two years, one producer's year listed (about 2,000 rows), and its statement written as a PDF.
// Run: build/bench/bench_ledger_listing [ledger rows] [producers]

#include "BenchSupport.h"
#include "commissions/SellerLedger.h"
#include "commissions/screens/LedgerStatementReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    // No display is needed: the statement is drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // The arguments are the number of ledger rows (200000 by default) and the number of producers
    // (50 by default).
    const int ledger = bench::argument(argc, argv, 1, 200000);
    const int producers = bench::argument(argc, argv, 2, 50);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db* db = &server.db();
    (void)db->execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (1, 'CIA', 'CIA')"));
    (void)db->execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE')"));
    QElapsedTimer timer;
    timer.start();
    bench::bulkInsert(*db,
                      QStringLiteral("INSERT INTO conta_produtor (data, segurado, seguradora, "
                                     "repasse, vendedor, credito, debito, historico) VALUES "),
                      1, ledger, [producers](int i) {
                          // Offsets i % 730 from 2023-01-01 spread the rows over 2023 and 2024.
                          // The producer 1 + i % producers is written to both repasse and
                          // vendedor. Rows with i % 3 == 0 debit 7 and the others credit 10; for
                          // example, i = 3 is a debit of 7 for producer 4.
                          const QDate d = QDate(2023, 1, 1).addDays(i % 730);
                          return QStringLiteral("('%1', 1, 1, %2, %2, %3, %4, 'COMISSAO')")
                              .arg(d.toString(QStringLiteral("yyyy/MM/dd")))
                              .arg(1 + i % producers)
                              .arg(i % 3 ? 10 : 0)
                              .arg(i % 3 ? 0 : 7);
                      });
    out << "fixture: " << ledger << " rows in " << timer.elapsed() << " ms\n";

    // One producer's share of the 2024 half: with the defaults, 200000 / 50 / 2 gives about 2,000
    // rows.
    LedgerFilter f;
    f.start = QDate(2024, 1, 1);
    f.end = QDate(2024, 12, 31);
    f.producer = 7;
    // Only the third run is recorded as a measure. The first two warm the caches.
    for (int run = 1; run <= 3; ++run) {
        timer.restart();
        auto listing = listLedger(*db, f);
        if (!listing) {
            out << listing.error().text() << "\n";
            return 1;
        }
        const double listSeconds = bench::secondsOf(timer);
        if (run == 3)
            bench::printMeasure(out, {QStringLiteral("ledger-listing"),
                                      QStringLiteral("%1-of-%2-rows").arg(listing->rows.size()).arg(ledger),
                                      listSeconds, 0, 0, 0});
        out << "listing with balance, run " << run << ": " << listing->rows.size() << " rows in "
            << qint64(listSeconds * 1000) << " ms (opening " << listing->openingBalance << ", last "
            << listing->rows.rows.last()[QStringLiteral("saldo")].toDouble() << ")\n";
        if (run == 3) {
            timer.restart();
            // Only the period and the producer's name are filled in; the last three fields are
            // left empty.
            LedgerStatementHeader h{f.start, f.end, QStringLiteral("PRODUTOR 7"), {}, {}, {}};
            const QString pdf = server.filePath(QStringLiteral("extrato.pdf"));
            auto report = ledgerStatement(h, listing->rows);
            if (auto st = report.writePdf(pdf); !st) {
                out << st.error().text() << "\n";
                return 1;
            }
            const double pdfSeconds = bench::secondsOf(timer);
            // The file size is shown in whole KiB, rounded down by integer division.
            out << "statement PDF: " << report.pageCount() << " pages, "
                << QFileInfo(pdf).size() / 1024 << " KiB in " << qint64(pdfSeconds * 1000) << " ms\n";
            bench::printMeasure(out, {QStringLiteral("ledger-statement-pdf"),
                                      QStringLiteral("%1-rows").arg(listing->rows.size()),
                                      pdfSeconds, 0, 0, 0});
        }
    }
    return 0;
}
