// The late-charge refresh of the payables over N open documents (and N/4 paid ones it must
// leave alone), against the floor: one plain set-based UPDATE of the same columns.
// Run: build/bench/bench_late_charges [openDocuments]

#include "BenchSupport.h"
#include "finance/Payables.h"
#include "finance/PayablesQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

using namespace arvo;

namespace {

// Clearing the four computed columns before each measurement means the floor and the refresh both
// start from NULL. Without it, the refresh would find the floor's figures already stored and have
// nothing to change.
const char* const kReset =
    "UPDATE docpagar SET atraso = NULL, juros1 = NULL, multa1 = NULL, valoratraso = NULL";

// The same figures without looking at what is stored: every open row is written.
const char* const kFloor =
    "UPDATE docpagar SET "
    "atraso = IF(vencto < CURDATE(), DATEDIFF(CURDATE(), vencto), 0), "
    "juros1 = IF(vencto < CURDATE(), valor * COALESCE(percjuros, 0) / 100 / 30 * "
    "DATEDIFF(CURDATE(), vencto), 0), "
    "multa1 = IF(vencto < CURDATE(), COALESCE(multa, 0) * valor / 100, 0), "
    "valoratraso = valor + IF(vencto < CURDATE(), valor * COALESCE(percjuros, 0) / 100 / 30 * "
    "DATEDIFF(CURDATE(), vencto) + COALESCE(multa, 0) * valor / 100, 0) "
    "WHERE pgto IS NULL";

// Returns the wall-clock milliseconds spent in work.
qint64 timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The first argument is the number of open documents, 100000 by default.
    const int open = bench::argument(argc, argv, 1, 100000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    bench::bulkInsert(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES "), 1,
                      200, [](int i) { return QStringLiteral("(%1, 'J', 'CREDOR %1')").arg(i); });
    // Due dates spread over 200 days around today: about half overdue.
    const QString head = QStringLiteral(
        "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, percjuros, "
        "multa, pgto, valorpago) VALUES ");
    // The due offset i % 200 - 100 runs from -100 to 99 days. For example, i = 1 fell due 99 days
    // ago and i = 150 falls due in 50 days, so about half are overdue. Interest is i % 4 percent
    // and the fine is i % 3 percent.
    bench::bulkInsert(db, head, 1, open, [](int i) {
        return QStringLiteral("(%1, 'N', 'NF', 'D%2', CURDATE() - INTERVAL 120 DAY, CURDATE() + "
                              "INTERVAL %3 DAY, %4, %5, %6, NULL, NULL)")
            .arg(i % 200 + 1)
            .arg(i)
            .arg(i % 200 - 100)
            .arg(100 + i % 5000)
            .arg(i % 4)
            .arg(i % 3);
    });
    // These documents carry a payment date, so the floor's WHERE pgto IS NULL skips them, and so
    // must the refresh.
    bench::bulkInsert(db, head, 1, open / 4, [](int i) {
        return QStringLiteral("(%1, 'N', 'NF', 'P%2', CURDATE() - INTERVAL 120 DAY, CURDATE() - "
                              "INTERVAL 60 DAY, 100, 2, 2, CURDATE() - INTERVAL 50 DAY, 100)")
            .arg(i % 200 + 1)
            .arg(i);
    });
    (void)db.execRaw(QStringLiteral("ANALYZE TABLE docpagar"));
    out << "fixture: " << open << " open documents, " << open / 4 << " paid\n";

    // Returns the value on success. On failure it prints the error, flushes the stream so the
    // message is not lost, and ends the whole process with status 1.
    auto must = [&](const Result<qint64>& r) {
        if (!r) {
            out << "error: " << r.error().text() << "\n";
            out.flush();
            std::exit(1);
        }
        return *r;
    };
    // Two identical runs, so the second shows the timings with warm caches.
    for (int run = 1; run <= 2; ++run) {
        must(db.exec(QString::fromLatin1(kReset)));
        qint64 floorRows = 0;
        const qint64 floorMs = timed([&] { floorRows = must(db.exec(QString::fromLatin1(kFloor))); });
        // The reset is repeated so the refresh starts from the same cleared state the floor had.
        must(db.exec(QString::fromLatin1(kReset)));
        qint64 changed = 0;
        const qint64 refreshMs = timed([&] { changed = must(refreshLateCharges(db)); });
        qint64 again = 0;
        // Straight after the first refresh the stored figures are current, so this measures the
        // cost of finding nothing to change. again is the number of rows it still changed.
        const qint64 againMs = timed([&] { again = must(refreshLateCharges(db)); });
        out << "run " << run << ": floor (plain UPDATE) " << floorMs << " ms, " << floorRows
            << " rows; refresh " << refreshMs << " ms, " << changed << " changed; second refresh "
            << againMs << " ms, " << again << " changed; ratio refresh/floor "
            << QString::number(double(refreshMs) / std::max<qint64>(floorMs, 1), 'f', 2) << "\n";
        bench::printMeasure(out, {QStringLiteral("late-charges"),
                                  QStringLiteral("%1-open-documents").arg(open),
                                  refreshMs / 1000.0, floorMs / 1000.0, 2.0, 0});
        bench::printMeasure(out, {QStringLiteral("late-charges-again"),
                                  QStringLiteral("%1-open-documents").arg(open),
                                  againMs / 1000.0, 0, 2.0, 0});
        out.flush();
    }
    // The consult refreshes the charges and lists the open documents with their totals.
    PayableFilter filter;
    filter.option = PayableOption::Open;
    qint64 listed = 0;
    // The timing covers the whole consult, including the refresh of the charges it performs before
    // listing.
    const qint64 consultMs = timed([&] {
        auto consult = consultPayables(db, filter);
        if (!consult) {
            out << "error: " << consult.error().text() << "\n";
            out.flush();
            std::exit(1);
        }
        listed = consult->rows.size();
    });
    out << "consult em aberto: " << listed << " rows\n";
    bench::printMeasure(out, {QStringLiteral("payables-list-open"), QStringLiteral("%1-rows").arg(listed),
                              consultMs / 1000.0, 0, 0, 0});
    return 0;
}
