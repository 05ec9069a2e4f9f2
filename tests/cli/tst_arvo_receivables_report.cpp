/*
 * Runs `arvo report receivables` with each data row's options against three seeded receivables for
 * two insurers. A1 (ALFA, 100) is open and overdue; A2 (ALFA, 50) is due in 2099; B1 (BETA, 30) is
 * paid. Output arguments named `out.*` are rewritten into a temporary directory before the process
 * starts. The test then checks the exit code and an output fragment, reads the PDF text through
 * `pdftotext` when a fragment is given, and inspects the workbook when an xlsx path was passed.
 */
#include "platform/sheet/Sheet.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

class TestArvoReceivablesReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheReport_data();
    void writesTheReport();
};

void TestArvoReceivablesReport::writesTheReport_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("pdfText"); // empty: no PDF expected
    // Open documents are A1 and A2, so the open total is 100 + 50 = 150,00.
    QTest::newRow("open, by insurer, pdf")
        << QStringList{"--option", "em-aberto", "--break", "--pdf", "out.pdf"} << 0
        << "em aberto: 150,00" << "Seguradora: ALFA";
    // The general report includes the paid B1, giving 100 + 50 + 30 = 180,00.
    QTest::newRow("grouped, pdf") << QStringList{"--option", "geral", "--group", "--pdf", "out.pdf"}
                                  << 0 << "total: 180,00" << "Relatório Geral por Seguradora";
    // Filtering on BETA leaves only B1. 10% of 30 is a 3,00 tax, leaving a net 27,00.
    QTest::newRow("insurer and tax") << QStringList{"--option", "geral", "--insurer", "BETA",
                                                    "--tax", "10", "--pdf", "out.pdf"}
                                     << 0 << "Imposto: 10% : 3,00" << "Valor Liquido: 27,00";
    QTest::newRow("workbook") << QStringList{"--option", "geral", "--xlsx", "out.xlsx"} << 0
                              << "documentos: 3" << "";
    QTest::newRow("unknown option") << QStringList{"--option", "todas", "--pdf", "out.pdf"} << 1
                                    << "--option" << "";
    QTest::newRow("unknown insurer") << QStringList{"--option", "geral", "--insurer", "GAMA",
                                                    "--pdf", "out.pdf"}
                                     << 1 << "Seguradora não cadastrada: GAMA" << "";
    // Month 13 makes the first date invalid, so the range is refused.
    QTest::newRow("bad range") << QStringList{"--option", "geral", "--due", "01/13/2024:02/02/2024",
                                              "--pdf", "out.pdf"}
                               << 1 << "Período inválido em --due" << "";
    // Without `--pdf` or `--xlsx` the command fails, and its message names `--pdf`.
    QTest::newRow("no output") << QStringList{"--option", "geral"} << 1 << "--pdf" << "";
}

void TestArvoReceivablesReport::writesTheReport()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, pdfText);
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral(
        "INSERT INTO clientes (codigo, nome, fantasia) VALUES (1, 'ALFA SA', 'ALFA'), "
        "(2, 'BETA SA', 'BETA')")));
    QVERIFY(t.db().execRaw(QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, pgto, "
        "valorpago) VALUES (1, 'OU', 'A1', '2024/01/01', '2024/02/01', 100, 100, NULL, NULL), "
        "(1, 'OU', 'A2', '2024/01/01', '2099/02/01', 50, 50, NULL, NULL), "
        "(2, 'OU', 'B1', '2024/01/01', '2024/02/01', 30, 30, '2024/02/01', 30)")));
    QTemporaryDir dir;
    // Only the output file names are rewritten to absolute paths, which keeps the files inside the
    // temporary directory for the checks below.
    for (QString& a : args)
        if (a.startsWith(QLatin1String("out.")))
            a = dir.filePath(a);
    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            QStringList{"--socket", test::serverSocket(), "--database", t.name(), "report",
                        "receivables"} + args);
    QVERIFY(p.waitForFinished(60000));
    const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(all.contains(output), qPrintable(all));
    if (!pdfText.isEmpty()) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dir.filePath("out.pdf"),
                                                 QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pdf.contains(pdfText), qPrintable(pdf));
    }
    // This matches only when an `out.xlsx` argument was present, since the loop above turned it
    // into exactly this path.
    if (args.contains(dir.filePath("out.xlsx"))) {
        auto sheet = readSheet(dir.filePath("out.xlsx"));
        QVERIFY(sheet);
        QCOMPARE(sheet->text(1, 1), QStringLiteral("Documentos à Receber"));
        QCOMPARE(sheet->text(3, 1), QStringLiteral("Seguradora"));
        // The general workbook for the three seeded documents has six rows in all, with the title
        // in row 1 and the column header in row 3.
        QCOMPARE(sheet->rowCount(), 6);
    }
}

QTEST_GUILESS_MAIN(TestArvoReceivablesReport)
#include "tst_arvo_receivables_report.moc"
