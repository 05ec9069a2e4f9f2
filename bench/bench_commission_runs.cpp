// Copying a producer's schedule into 50,000 proposals, and the call-centre run over 100,000
// proposals of one month (about 200 sellers of one branch, holders and third parties linked).
// Run: build/bench/bench_commission_runs [proposals to copy] [call-centre proposals]

#include "BenchSupport.h"
#include "commissions/CommissionRates.h"
#include "commissions/CommissionReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

// Builds a fixture of one client, one company, two call-centre goal rows for reference '072024',
// 200 sellers and copied + callCenter proposals. It then times two jobs: copying producer 7's rate
// schedule into that producer's proposals, with the count and the write timed together, and the
// call-centre commission run for July 2024, done twice. Each timing is printed as a BENCH line
// with a 3 s goal. Arguments are the proposals to copy (default 50000) and the call-centre
// proposals (default 100000).
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int copied = bench::argument(argc, argv, 1, 50000);
    const int callCenter = bench::argument(argc, argv, 2, 100000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    (void)db.execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (1, 'CIA', 'CIA')"));
    (void)db.execRaw(QStringLiteral("INSERT INTO empresas (codigo, nome) VALUES (1, 'MATRIZ')"));
    (void)db.execRaw(QStringLiteral("INSERT INTO metas_callcenter (referencia, opcao, qtd, vlrbb, "
                                    "vlrcc, vlrmeta) VALUES ('072024', '01', 0, 15, 0, 0), "
                                    "('072024', '02', 400, 20, 30, 25)"));
    // Sellers 1..200 get the apelido 'V1'..'V200', so the 'V7' looked up by rateCopyFor below
    // exists.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO fornecedores (codigo, apelido, nome, funcao) VALUES "),
                      1, 200, [](int i) {
                          return QStringLiteral("(%1, 'V%1', 'VENDEDOR %1', 'VENDEDOR')").arg(i);
                      });
    QElapsedTimer timer;
    // The timer starts after the sellers, so the fixture time printed below covers the proposals,
    // their links and the rate row.
    timer.start();
    // Proposals to copy into: producer 7's PME proposals; call-centre proposals after them.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, "
                                     "vendedor, producao, tipo, empresa, formapgtoA, produtor, "
                                     "administradora) VALUES "),
                      1, copied + callCenter, [copied](int i) {
                          // The first `copied` rows are producer 7's, the copy targets, with tipo
                          // '01' and empresa 2. The rest have producer 0 and empresa 1, with tipo
                          // '01' for odd i and '02' for even i (i = 50001 gives '01', 50002 gives
                          // '02'). vendedor 1 + i % 200 wraps over the 200 sellers (i = 199 gives
                          // 200, i = 200 gives 1), and the day wraps the same way (i = 27 gives
                          // '28', i = 28 gives '01'). formapgtoA is 'CC' when i is divisible by 3,
                          // otherwise 'BB'.
                          const bool copy = i <= copied;
                          return QStringLiteral("(1, 1, 'P%1', 1, %2, '2024/07/%3', '%4', %5, '%6', %7, 0)")
                              .arg(i)
                              .arg(1 + i % 200)
                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                              .arg(copy || i % 2 ? QStringLiteral("01") : QStringLiteral("02"))
                              .arg(copy ? 2 : 1)
                              .arg(i % 3 ? QStringLiteral("BB") : QStringLiteral("CC"))
                              .arg(copy ? 7 : 0);
                      });
    // One row for each value from copied + 1 to copied + callCenter, the same range of i as the
    // call-centre rows above.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido) VALUES "),
                      copied + 1, copied + callCenter, [](int i) { return QStringLiteral("(%1, 1)").arg(i); });
    // Each seguro value is 2i − 1, so only odd values appear. For example, i = 50001 gives 100001.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) VALUES "),
                      copied + 1, copied + callCenter / 2,
                      [](int i) { return QStringLiteral("(%1, 1, 1)").arg(i * 2 - 1); });
    (void)db.execRaw(QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, "
                                    "com1, com2, com3, com4, com5, com6, tipo, adma) VALUES "
                                    "(1, 7, 1, 0, 100, 50, 30, 10, 0, 0, '01', 0)"));
    // Milliseconds since the timer started, above the proposal inserts.
    out << "fixture: " << copied + callCenter << " proposals in " << timer.elapsed() << " ms\n";

    // A schedule that cannot be found ends the run with its error text, before any timing.
    auto copy = rateCopyFor(db, QStringLiteral("CIA"), QStringLiteral("01"), QStringLiteral("V7"), {}, {});
    if (!copy) {
        out << copy.error().text() << "\n";
        return 1;
    }
    // Restarting here keeps the fixture out of the copy timing.
    timer.restart();
    auto n = countRateCopy(db, *copy);
    auto written = copyRatesToProposals(db, *copy, QStringLiteral("BENCH"));
    // A failure of either the count or the write gives the same message.
    if (!n || !written) {
        out << "copy failed\n";
        return 1;
    }
    const double copySeconds = bench::secondsOf(timer);
    out << "copy into proposals: " << *n << " counted, " << *written << " written\n";
    // Floor and goal ratio are 0 and are left out of the line; the goal is 3 s. The size reads,
    // for example, "50000-proposals".
    bench::printMeasure(out, {QStringLiteral("rates-copy-to-proposals"),
                              QStringLiteral("%1-proposals").arg(copied), copySeconds, 0, 3.0, 0});

    // Both runs use the same job name and size, each timed on its own and printed as its own BENCH
    // line.
    for (int run = 1; run <= 2; ++run) {
        timer.restart();
        // The period covers all of July 2024, the month of every proposal's producao date and of
        // the '072024' goal rows.
        auto lines = runCallCenterCommissions(db, QDate(2024, 7, 1), QDate(2024, 7, 31),
                                              QStringLiteral("MATRIZ"), QStringLiteral("BENCH"));
        if (!lines) {
            out << lines.error().text() << "\n";
            return 1;
        }
        const double seconds = bench::secondsOf(timer);
        // The number of lines the run returned is what gets printed as sellers.
        out << "call-centre run " << run << ": " << lines->size() << " sellers\n";
        bench::printMeasure(out, {QStringLiteral("callcenter-commissions"),
                                  QStringLiteral("%1-proposals").arg(callCenter), seconds, 0, 3.0, 0});
    }
    return 0;
}
