// Receivables regeneration over N individual and adhesion proposals (the F5 key of the
// proposal screen), a second run with nothing to write, and one proposal's save-time write.
// Run: build/bench/bench_individual_receivables [proposals]

#include "BenchSupport.h"
#include "production/IndividualReceivables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The first command-line argument is the number of proposals, 20000 when it is not given.
    const int count = bench::argument(argc, argv, 1, 20000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db* db = &server.db();
    // Five insurers, ten products (nine with a rate row), one insured; N proposals of lines
    // 02 and 05 plus one PME proposal in twenty, which the run must leave alone.
    for (int i = 1; i <= 5; ++i)
        (void)db->execRaw(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('CIA %1', 'CIA %1')").arg(i));
    // Rate rows exist only for products 1 to 9. Proposals use product 1 + i % 10, so every tenth
    // one (i = 9, 19, ...) gets product 10 and has no rate, which is what the withoutRate count
    // reports.
    for (int p = 1; p <= 9; ++p)
        (void)db->execRaw(QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, "
                                         "produto, com1, com2, com3, com4, com5, com6, tipo, adma) "
                                         "VALUES (1, 1, 1, %1, 100, 0, 40, 5, 0, 0, '02', 0)")
                              .arg(p));
    (void)db->execRaw(QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('SEGURADO')"));
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                       "vlrcomissionado, producao, efetivacao, tipo) VALUES "),
        1, count,
        [](int i) {
            // The PME test comes first, so a multiple of both 20 and 3 such as i = 60 becomes '01'
            // rather than '05'. For example, i = 3 gives '05' and i = 1 gives '02'.
            const QString tipo = i % 20 == 0  ? QStringLiteral("01")
                                 : i % 3 == 0 ? QStringLiteral("05")
                                              : QStringLiteral("02");
            // For i = 1 this gives product 2, proposal 'P1', insurer 2, value 101 and effective
            // date '2024/02/02', the same values the single job below uses. Days stop at 28, so
            // every generated date is valid.
            return QStringLiteral("(1, %1, 'P%2', %3, 1, %4, '2024/01/02', '2024/%5/%6', '%7')")
                .arg(1 + i % 10)
                .arg(i)
                .arg(1 + i % 5)
                .arg(100 + i % 50)
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(tipo);
        },
        1000);

    QElapsedTimer t;
    t.start();
    int reports = 0;
    // The callback only counts how often progress is reported. The timer covers the whole
    // regeneration, callback included.
    auto run = regenerateIndividualReceivables(*db, 1, [&reports](qint64, qint64, const QString&) {
        ++reports;
    });
    const qint64 firstMs = t.elapsed();
    if (!run) {
        out << run.error().text() << "\n";
        return 1;
    }
    const QString size = QStringLiteral("%1-proposals").arg(count);
    bench::printMeasure(out, {QStringLiteral("individual-receivables"), size,
                              double(firstMs) / 1000, 0, 0, 0});
    out << "regeneration: " << run->proposals << " proposals read, " << run->withoutRate
        << " without rate, " << run->written << " rows written, " << reports
        << " progress reports, " << firstMs << " ms\n";

    t.restart();
    // The receivables from the first run are already stored, so this pass has nothing to write. -1
    // is printed when the call fails.
    auto again = regenerateIndividualReceivables(*db, 1);
    const double againSeconds = bench::secondsOf(t);
    out << "regeneration again (nothing to write): " << (again ? again->written : -1) << " rows, "
        << qint64(againSeconds * 1000) << " ms\n";
    bench::printMeasure(out, {QStringLiteral("individual-receivables-nothing-to-write"), size,
                              againSeconds, 0, 0, 0});

    (void)db->execRaw(QStringLiteral("DELETE FROM docreceber WHERE producao = 1"));
    IndividualReceivableJob job;
    // These values repeat proposal P1's fixture row: insurer 2, date 2024-02-02 and value 101. Its
    // receivables were deleted just above, so this call writes them again on its own.
    job.source = {1, 2, QStringLiteral("P1"), QDate(2024, 2, 2), 101};
    job.p3 = 40;
    job.p4 = 5;
    t.restart();
    auto single = writeIndividualReceivables(*db, {job}, 1);
    out << "one proposal: " << (single ? single->written : -1) << " rows, " << t.elapsed() << " ms\n";
    // This counts every receivable row, so it includes those written by the regeneration as well
    // as the single proposal's.
    const auto total = db->scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"));
    out << "docreceber rows: " << (total ? total->toLongLong() : -1) << "\n";
    db->close();
    return 0;
}
