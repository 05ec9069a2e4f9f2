// The receivables consult and its detailed report: 300,000 documents of 40 insurers, 100,000 of
// them open, a third linked to 20,000 proposals. Lists the open documents with their totals and
// writes the detailed report of the overdue ones to PDF.
// Run: build/bench/bench_receivables [documents] [open]

#include "BenchSupport.h"
#include "finance/ReceivablesQuery.h"
#include "finance/screens/ReceivablesReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // 300,000 documents and 100,000 open ones unless positions 1 and 2 are given.
    const int documents = bench::argument(argc, argv, 1, 300000);
    const int open = bench::argument(argc, argv, 2, 100000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    QElapsedTimer timer;
    timer.start();
    bench::bulkInsert(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "),
                      1, 40, [](int i) {
                          return QStringLiteral("(%1, 'SEGURADORA %1 SA', 'SEGURADORA %1')").arg(i);
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES "), 1,
                      20000, [](int i) { return QStringLiteral("(%1, 'SEGURADO %1')").arg(i); });
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, "
                                     "fantasia) VALUES "),
                      1, 200, [](int i) {
                          return QStringLiteral("(%1, 'J', 'PRODUTOR %1', 'VEND %1', 'REP %1')").arg(i);
                      });
    // Proposal i has insurer 1 + i % 40, seller 1 + i % 200 and producer 1 + (i * 7) % 200.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros (codigo, segurado, seguradora, proposta, "
                                     "vendedor, produtor) VALUES "),
                      1, 20000, [](int i) {
                          return QStringLiteral("(%1, %1, %2, 'P%1', %3, %4)")
                              .arg(i)
                              .arg(1 + i % 40)
                              .arg(1 + i % 200)
                              .arg(1 + (i * 7) % 200);
                      });
    // Every third document is open; the open ones fall due over two years around today.
    const int step = std::max(1, documents / std::max(1, open));
    const QDate today = QDate::currentDate();
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, "
                                     "valor, liquido, pgto, valorpago, nf, parc, producao) VALUES "),
                      1, documents, [step, today](int i) {
                          // i % 730 - 365 runs from -365 to 364 days around today, and the
                          // document is issued 30 days before it falls due.
                          const QDate due = today.addDays(i % 730 - 365);
                          const bool isOpen = i % step == 0;
                          // The document's client, 1 + proposal % 40, is the same insurer the
                          // seguros insert gives that proposal. Producao is set only when i % 3 is
                          // 0. With step 3, the linked third is exactly the open documents.
                          const int proposal = 1 + i % 20000;
                          return QStringLiteral("(%1, 'OU', 'P%2', '%3', '%4', %5, %5, %6, %7, "
                                                "'AP%2', %8, %9)")
                              .arg(1 + proposal % 40)
                              .arg(proposal)
                              .arg(due.addDays(-30).toString(QStringLiteral("yyyy/MM/dd")))
                              .arg(due.toString(QStringLiteral("yyyy/MM/dd")))
                              .arg(100 + i % 900)
                              .arg(isOpen ? QStringLiteral("NULL")
                                          : QStringLiteral("'%1'").arg(due.toString(QStringLiteral("yyyy/MM/dd"))))
                              .arg(isOpen ? QStringLiteral("NULL") : QString::number(100 + i % 900))
                              .arg(1 + i % 12)
                              .arg(i % 3 == 0 ? QString::number(proposal) : QStringLiteral("NULL"));
                      });
    (void)db.execRaw(QStringLiteral("ANALYZE TABLE docreceber"));
    out << "fixture: " << documents << " documents in " << timer.elapsed() << " ms\n";

    // All three options are measured, but only the open list is given a bound, 1 second; the
    // others pass 0.
    for (ReceivableOption option : {ReceivableOption::Open, ReceivableOption::Overdue,
                                    ReceivableOption::All}) {
        ReceivableFilter f;
        f.option = option;
        timer.restart();
        auto consult = consultReceivables(db, f);
        if (!consult) {
            out << consult.error().text() << "\n";
            return 1;
        }
        // Seconds are taken only after the consult succeeded; a failure ends the run with status
        // 1.
        const double seconds = bench::secondsOf(timer);
        out << "list with totals, option " << int(option) << ": " << consult->rows.size()
            << " rows in " << qRound(seconds * 1000) << " ms (open " << consult->totals.open << ")\n";
        // The goal is the consult a user opens: the open documents.
        const char* job = option == ReceivableOption::Open      ? "receivables-list-open"
                          : option == ReceivableOption::Overdue ? "receivables-list-overdue"
                                                                : "receivables-list-all";
        bench::printMeasure(out, {QString::fromLatin1(job),
                                  QStringLiteral("%1-rows").arg(consult->rows.size()), seconds, 0,
                                  option == ReceivableOption::Open ? 1.0 : 0.0, 0});
    }

    // The overdue documents, broken down by insurer, with a 6 percent tax.
    ReceivablesReportRequest request;
    request.filter.option = ReceivableOption::Overdue;
    request.filter.breakByInsurer = true;
    request.taxPercent = 6;
    timer.restart();
    auto report = buildReceivablesReport(db, request);
    if (!report) {
        out << report.error().text() << "\n";
        return 1;
    }
    // query is the time to build the report. seconds below covers both the build and the PDF.
    const qint64 query = timer.elapsed();
    const QString pdf = server.filePath(QStringLiteral("receber.pdf"));
    if (auto st = report->writePdf(pdf); !st) {
        out << st.error().text() << "\n";
        return 1;
    }
    const double seconds = bench::secondsOf(timer);
    // The file size is shown in whole KiB, rounded down by integer division.
    out << "detailed report of the overdue documents to PDF: " << report->pageCount() << " pages, "
        << QFileInfo(pdf).size() / 1024 << " KiB in " << qRound(seconds * 1000) << " ms (query "
        << query << " ms)\n";
    bench::printMeasure(out, {QStringLiteral("receivables-report-pdf"),
                              QStringLiteral("%1-pages").arg(report->pageCount()), seconds, 0, 5.0, 0});
    return 0;
}
