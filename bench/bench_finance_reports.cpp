// The account statement of one account with N movements in the period, and the management
// summary over D open documents (half receivable, half payable), each computed and written to
// PDF in process. Goal: 2 s each.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_finance_reports [movements] [documents]

#include "BenchSupport.h"
#include "finance/screens/FinancialReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

// Loads three accounts and the 2025 opening balances of two of them. It adds March movements on
// account 001, plus a tenth as many on 002 and a tenth as many on 001 in February, and equal
// counts of receivable and payable documents. It then times the account statement for 001 over
// March and the management summary at 31 May 2025. Each is read and written to a PDF in the
// temporary folder, and each timing includes the PDF write. Results are printed as BENCH lines
// with a 2 s goal, and a failed read or PDF ends with 1.
int main(int argc, char* argv[])
{
    // The platform is chosen when QApplication is constructed, so the offscreen default must be
    // set before it. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Defaults: 100000 movements in the period and 300000 documents.
    const int movements = bench::argument(argc, argv, 1, 100000);
    const int documents = bench::argument(argc, argv, 2, 300000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();

    (void)db.execRaw(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('001', 'BANCO'), "
                                    "('002', 'OUTRO'), ('CX', 'CAIXA')"));
    (void)db.execRaw(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) "
                                    "VALUES ('001', '2025', 1000, 300, 100), ('CX', '2025', 50, 0, 0)"));
    // The period is March; a tenth as many rows on another account and in February.
    const auto movement = [](int i, const char* conta, int month) {
        // Two movements in three are credits: i = 1 and 2 are credits, i = 3 is a debit. A credit
        // of i = 1 is 11.25 and a debit of i = 3 is 8.5, with the other column NULL. The same i
        // fills both historico and doc, and month 3 prints as '03'.
        const bool credit = i % 3 != 0;
        return QStringLiteral("('%1', '2025/%2/%3', '%4', %5, %6, 'MOVIMENTO %7', '%7')")
            .arg(QLatin1String(conta))
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
            .arg(credit ? QStringLiteral("C") : QStringLiteral("D"))
            .arg(credit ? QString::number(10 + i % 997) + QStringLiteral(".25") : QStringLiteral("NULL"))
            .arg(credit ? QStringLiteral("NULL") : QString::number(5 + i % 331) + QStringLiteral(".5"))
            .arg(i);
    };
    const QString head = QStringLiteral("INSERT INTO financeiro (conta, data, tipo, credito, debito, "
                                        "historico, doc) VALUES ");
    // Each of the three sets restarts i at 1, so doc numbers repeat across them. With 100000
    // movements, the other two sets have 10000 rows each.
    bench::bulkInsert(db, head, 1, movements, [&](int i) { return movement(i, "001", 3); });
    bench::bulkInsert(db, head, 1, movements / 10, [&](int i) { return movement(i, "002", 3); });
    bench::bulkInsert(db, head, 1, movements / 10, [&](int i) { return movement(i, "001", 2); });
    // Due from 600 days ago to 300 days ahead; one in five paid.
    const auto document = [](int i, bool payable) {
        // %1 expands to one value for docreceber (tipo) and to two for docpagar (fixa and tipo),
        // so one template fits both column lists. The amount 10 + i % 500 fills both value
        // columns. The due offset i % 900 − 600 runs from −599 at i = 1, through 0 (due on the
        // summary date) at i = 600, to 299 at i = 899. pgto is set only when i is divisible by 5.
        return QStringLiteral("(1, %1, '%2', '2024/01/01', DATE_ADD('2025/05/31', INTERVAL %3 DAY), "
                              "%4, %4, %5)")
            .arg(payable ? QStringLiteral("'N', 'DP'") : QStringLiteral("'OU'"))
            .arg(i)
            .arg(i % 900 - 600)
            .arg(10 + i % 500)
            .arg(i % 5 == 0 ? QStringLiteral("'2025/01/01'") : QStringLiteral("NULL"));
    };
    // Each table gets documents / 2 rows, so an odd count drops one: 300001 gives 150000 each.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                                         "liquido, pgto) VALUES "),
                      1, documents / 2, [&](int i) { return document(i, false); });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                                         "valor, valorpago, pgto) VALUES "),
                      1, documents / 2, [&](int i) { return document(i, true); });
    (void)db.execRaw(QStringLiteral("ANALYZE TABLE financeiro, docreceber, docpagar"));
    out << "fixture: " << movements << " movements in the period, " << documents << " documents\n";

    QElapsedTimer t;
    // A single timer spans the read, the report build and the PDF.
    t.start();
    auto st = accountStatement(db, QDate(2025, 3, 1), QDate(2025, 3, 31), QStringLiteral("001"));
    if (!st) {
        out << st.error().text() << "\n";
        return 1;
    }
    // readMs is the query alone. statementMs, taken after writePdf, also includes building the
    // report and writing the file.
    const qint64 readMs = t.elapsed();
    const report::Report statement = statementReport(*st, QStringLiteral("Extrato"));
    // The file lives in the benchmark's temporary folder and goes with it.
    auto pdf = statement.writePdf(server.filePath(QStringLiteral("statement.pdf")));
    const qint64 statementMs = t.elapsed();
    out << "statement: " << st->lines.size() << " rows, " << statement.pageCount() << " pages; read "
        << readMs << " ms, to PDF " << statementMs << " ms" << (pdf ? "" : " (PDF failed)") << "\n";
    // The line above reports the failure first, and only then does the run end.
    if (!pdf)
        return 1;
    // The size is the number of rows the statement returned, not the movements argument.
    bench::printMeasure(out, {QStringLiteral("account-statement-pdf"),
                              QStringLiteral("%1-movements").arg(st->lines.size()), statementMs / 1000.0,
                              0, 2.0, 0});

    // The restart leaves the statement's work out of the summary timing.
    t.restart();
    auto s = managementSummary(db, QDate(2025, 5, 31));
    if (!s) {
        out << s.error().text() << "\n";
        return 1;
    }
    const qint64 summaryReadMs = t.elapsed();
    // pdf is reused for the summary's result.
    pdf = summaryReport(*s).writePdf(server.filePath(QStringLiteral("summary.pdf")));
    const qint64 summaryMs = t.elapsed();
    out << "summary: read " << summaryReadMs << " ms, to PDF " << summaryMs << " ms"
        << (pdf ? "" : " (PDF failed)") << "; overdue receivable " << summaryMoney(s->receivable.overdue)
        << "\n";
    if (!pdf)
        return 1;
    // Here the size is the documents argument.
    bench::printMeasure(out, {QStringLiteral("management-summary-pdf"),
                              QStringLiteral("%1-documents").arg(documents), summaryMs / 1000.0, 0, 2.0, 0});
    return 0;
}
