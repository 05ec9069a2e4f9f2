// The monthly financial processing with the chart roll-up: N movements in one month on A
// accounts and C chart codes, run by `arvo process-month --chart` and in-process, against the
// same totals computed by one set-based SQL statement in the same run.
// Run: build/bench/bench_process_month [movements] [accounts] [chartCodes]

#include "BenchSupport.h"
#include "finance/FinancialProcessing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTextStream>

#include <cmath>

using namespace arvo;

namespace {

/// A chart of `count` codes: levels 1 to 4 first, then eight-digit codes under the level-4 ones.
QStringList chartCodes(int count)
{
    // Four level-1 codes, each with three level-2 codes, each with three level-3 codes, each with
    // five two-digit level-4 suffixes: 232 codes in all, 180 of them five characters long. The
    // count is never trimmed, so asking for fewer than 232 still returns all of them.
    QStringList all;
    QStringList level4;
    for (int a = 1; a <= 4; ++a) {
        all << QString::number(a);
        for (int b = 1; b <= 3; ++b) {
            const QString l2 = QStringLiteral("%1%2").arg(a).arg(b);
            all << l2;
            for (int c = 1; c <= 3; ++c) {
                const QString l3 = l2 + QString::number(c);
                all << l3;
                for (int d = 1; d <= 5; ++d) {
                    level4 << l3 + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                    all << level4.last();
                }
            }
        }
    }
    // Goes round the 180 level-4 parents adding suffix n, one pass per n, until the list reaches
    // count. With 2000 codes that is nine full passes plus 148 codes of the tenth, for example
    // 11101001 and 11101010.
    for (int n = 1; all.size() < count; ++n)
        for (const QString& parent : level4) {
            if (all.size() >= count)
                break;
            all << parent + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        }
    return all;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int movements = bench::argument(argc, argv, 1, 200000);
    const int accounts = bench::argument(argc, argv, 2, 30);
    const int codes = bench::argument(argc, argv, 3, 2000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();

    const QStringList chart = chartCodes(codes);
    // Five characters marks a level-4 code, as built by chartCodes.
    QStringList level4;
    for (const QString& c : chart)
        if (c.size() == 5)
            level4 << c;
    bench::bulkInsert(db, QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "),
                      0, int(chart.size()) - 1, [&chart](int i) {
                          return QStringLiteral("('%1', 'CONTA %1', '%1')").arg(chart[i]);
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "), 1,
                      accounts, [](int i) {
                          return QStringLiteral("('%1', 'CONTA %1')").arg(i, 2, 10, QLatin1Char('0'));
                      });
    // Most postings on eight-digit codes, one in ten on a five-digit one, a few without code;
    // a tenth as many in the months around, which the date condition must leave out.
    const auto row = [&](int i, int month) {
        // i % 50 == 0 leaves the code empty, written as NULL. Otherwise i % 10 == 0 takes a
        // level-4 code, so i = 20 gets level4[20]. All other rows take one of the last 1700 codes,
        // counted from the end: i = 1 gets chart[size - 2]. With 2000 codes, all of those last
        // 1700 have eight digits.
        const QString code = i % 50 == 0 ? QString()
                             : i % 10 == 0 ? level4[i % level4.size()]
                                           : chart[int(chart.size() - 1 - i % 1700)];
        // Two rows in three are credits of 10 to 1006 plus .25. The rest are debits of 5 to 335
        // plus .5. The other column is NULL in both cases.
        const bool credit = i % 3 != 0;
        return QStringLiteral("('%1', '2025/%2/%3', '%4', %5, %6, %7)")
            .arg(1 + i % accounts, 2, 10, QLatin1Char('0'))
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
            .arg(credit ? QStringLiteral("C") : QStringLiteral("D"))
            .arg(credit ? QString::number(10 + i % 997) + QStringLiteral(".25") : QStringLiteral("NULL"))
            .arg(credit ? QStringLiteral("NULL") : QString::number(5 + i % 331) + QStringLiteral(".5"))
            .arg(code.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + code + QLatin1Char('\''));
    };
    const QString head = QStringLiteral("INSERT INTO financeiro (conta, data, tipo, credito, debito, "
                                        "planoconta) VALUES ");
    bench::bulkInsert(db, head, 1, movements, [&row](int i) { return row(i, 3); });
    // The extra rows fall in February or April (2 + (i % 2) * 2), outside the March range every
    // total uses.
    bench::bulkInsert(db, head, 1, movements / 10, [&row](int i) { return row(i, 2 + (i % 2) * 2); });
    (void)db.execRaw(QStringLiteral("ANALYZE TABLE financeiro, planocontas"));
    out << "fixture: " << movements << " movements in March, " << accounts << " accounts, "
        << chart.size() << " chart codes\n";

    // The reference: every total of the month in one set-based statement.
    const QString setBased = QStringLiteral(
        "SELECT 'A', conta, SUM(credito), SUM(debito) FROM financeiro "
        "WHERE data BETWEEN '2025/03/01' AND '2025/03/31' GROUP BY conta "
        "UNION ALL "
        "SELECT 'P', c.codigo, SUM(s.cr), SUM(s.db) FROM (SELECT planoconta, SUM(credito) cr, "
        "SUM(debito) db FROM financeiro WHERE data BETWEEN '2025/03/01' AND '2025/03/31' "
        "GROUP BY planoconta) s JOIN (SELECT 1 n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
        "SELECT 5 UNION ALL SELECT 8) l ON l.n <= LENGTH(s.planoconta) "
        "JOIN planocontas c ON c.codigo = LEFT(s.planoconta, l.n) GROUP BY c.codigo");
    QElapsedTimer t;
    (void)db.select(setBased); // warm the buffer pool like the runs below
    t.start();
    // Account totals come in 'A' rows. In the 'P' part, each code's sums are joined to the prefix
    // lengths 1, 2, 3, 5 and 8 and added to every ancestor code that exists in planocontas. Rows
    // with a NULL code fail the LENGTH join, so they count only in the account totals.
    auto reference = db.select(setBased);
    const qint64 sqlMs = t.elapsed();
    if (!reference) {
        out << reference.error().text() << "\n";
        return 1;
    }

    t.restart();
    // Month 3 of 2025 with the chart roll-up, the same as the command-line run below, which then
    // writes the same totals again.
    auto inProcess = processMonth(db, 3, 2025, true);
    const qint64 ruleMs = t.elapsed();
    if (!inProcess) {
        out << inProcess.error().text() << "\n";
        return 1;
    }

    QProcess arvo;
    t.restart();
    // The CLI is found relative to this binary's directory and is pointed at the bench server's
    // socket and database.
    arvo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/arvo"),
               {QStringLiteral("--socket"), server.socketPath(), QStringLiteral("--user"),
                QStringLiteral("root"), QStringLiteral("--database"), QStringLiteral("bench"),
                QStringLiteral("process-month"), QStringLiteral("--month"), QStringLiteral("3"),
                QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--chart")});
    // The CLI gets at most ten minutes to finish.
    arvo.waitForFinished(600000);
    const qint64 cliMs = t.elapsed();
    const QString cliOut = QString::fromUtf8(arvo.readAllStandardOutput());
    if (arvo.exitCode() != 0) {
        out << "arvo failed: " << arvo.readAllStandardError() << "\n";
        return 1;
    }

    // The stored totals must be the reference's.
    int mismatches = 0;
    for (const Row& r : *reference) {
        const bool account = r.value(0).toString() == QLatin1String("A");
        auto stored = db.selectOne(account ? QStringLiteral("SELECT cred3, deb3 FROM contascorrente_saldo "
                                                            "WHERE conta = :k AND ano = '2025'")
                                           : QStringLiteral("SELECT cred3, deb3 FROM planocontas "
                                                            "WHERE codigo = :k"),
                                   {{QStringLiteral("k"), r.value(1)}});
        if (!stored || !stored->has_value() ||
            std::abs((**stored).value(0).toDouble() - r.value(2).toDouble()) > 1e-6 ||
            std::abs((**stored).value(1).toDouble() - r.value(3).toDouble()) > 1e-6)
            ++mismatches;
    }
    out << "set-based statement: " << sqlMs << " ms (" << reference->size() << " totals)\n"
        << "processMonth in-process: " << ruleMs << " ms (" << inProcess->chartCodesWritten
        << " chart codes written)\n"
        << "arvo process-month --chart: " << cliMs << " ms wall clock, "
        << cliOut.count(QLatin1Char('\n')) << " lines\n"
        << "ratio in-process / set-based: " << QString::number(double(ruleMs) / std::max<qint64>(sqlMs, 1), 'f', 2)
        << "\nratio arvo / set-based: " << QString::number(double(cliMs) / std::max<qint64>(sqlMs, 1), 'f', 2)
        << "\ntotals differing from the statement's: " << mismatches << "\n";
    db.close();
    // Any total that differs from the reference makes the exit status 1.
    return mismatches == 0 ? 0 : 1;
}
