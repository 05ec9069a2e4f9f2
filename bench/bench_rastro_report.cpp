// Renders a 10,000-row audit report to PDF and prints the time it took. Run on demand:
//   build/bench/bench_rastro_report [rows] [output.pdf]
#include "BenchSupport.h"
#include "core/screens/RastroReport.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    // No display is needed: the report is drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first argument that is not a number gives toInt's 0, which means zero rows. Without an
    // argument the default is 10,000 rows written to the temp directory.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir::temp().filePath(QStringLiteral("arvo_bench_rastro.pdf"));
    const QStringList users{"ANA", "BETO", "CAIO", "DORA", "EDU"};
    QList<QVariantList> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each date covers 2,000 rows, so 10,000 rows span 1 to 5 March, the range given to
        // rastroReport. Times step 13 s from 08:00 and wrap every 2,000 rows. The operator changes
        // every 400 rows and cycles through the five names.
        const QDate date = QDate(2024, 3, 1).addDays(i / 2000);
        values.append({date, QTime(8, 0).addSecs(i % 2000 * 13).toString(QStringLiteral("HH:mm:ss")),
                       users[i / 400 % users.size()], QStringLiteral("DOC. RECEBER"),
                       QStringLiteral("B"), QStringLiteral("DOCUMENTO %1 CLIENTE EXEMPLO LTDA").arg(i),
                       i, i * 3.75, QStringLiteral("PARCELA %1").arg(i % 12 + 1)});
    }
    // The column names are in the same order as each values list.
    arvo::Rows rows = arvo::report::rowsOf(
        {"data", "hora", "operador", "rotina", "operacao", "historico", "favorecido", "valor", "obs"},
        values);

    QElapsedTimer timer;
    timer.start();
    const arvo::report::Report report(arvo::rastroReport("01/03/2024", "05/03/2024"), rows);
    // Constructing the Report is measured as layout. The total below adds the PDF writing.
    const qint64 laidOut = timer.elapsed();
    const arvo::Status written = report.writePdf(path);
    const qint64 total = timer.elapsed();
    QTextStream out(stdout);
    if (!written) {
        out << written.error().text() << '\n';
        return 1;
    }
    out << count << " rows, " << report.pageCount() << " pages: layout " << laidOut
        << " ms, layout + PDF " << total << " ms -> " << path << '\n';
    arvo::bench::printMeasure(out, {QStringLiteral("rastro-report-pdf"),
                                    QStringLiteral("%1-rows").arg(count), double(total) / 1000, 0,
                                    3, 0});
    return 0;
}
