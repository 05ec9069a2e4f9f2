/*
 * Runs `arvo report` subcommands against the seeded production fixture. In the data-driven test,
 * each row gives the subcommand arguments, the expected exit code and the text fragments that must
 * appear in the combined output. A `--pdf` path is always appended, and the file must exist
 * exactly when the command succeeds. A second test writes the `abc-general` report by lives to an
 * xlsx file and reads cells back with `readSheet`. `runArvo` adds the connection options and the
 * `report` word, so rows list only what follows it.
 */
#include "platform/sheet/Sheet.h"
#include "tests/production/ProductionFixture.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

class TestArvoProductionReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reports_data();
    void reports();
    void abcGeneralWorkbook();
};

void TestArvoProductionReports::reports_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    // The March 2016 period is shared by most rows. The pme-map row uses April and the auto row
    // uses no period.
    const QStringList march{"--from", "01/03/2016", "--to", "31/03/2016"};
    QTest::newRow("general") << (QStringList{"production-general"} + march) << 0
                             << QStringList{"Relatório de Produção em 01/03/2016 à 31/03/2016",
                                            "VENDA: 4", "VLR VENDA: 4.000,00"};
    QTest::newRow("individual map synthetic")
        << (QStringList{"individual-map", "--synthetic"} + march) << 0
        << QStringList{"Mapa de Vendas Sintético - Produção: 01/03/2016 à 31/03/2016", "QTD: 1", "VALOR: 300,00"};
    QTest::newRow("pme map by effective date")
        << QStringList{"pme-map", "--from", "01/04/2016", "--to", "30/04/2016", "--by", "vigencia"} << 0
        << QStringList{"Mapa de Vendas - PME - Vigência: 01/04/2016 à 30/04/2016", "QTD: 2 Total Geral",
                       "Vlr Parcela: 3.000,00"};
    QTest::newRow("auto") << QStringList{"auto", "--line", "auto"} << 0
                          << QStringList{"Relatório - Seguros Autos", "P. Liq.: 500,00"};
    QTest::newRow("abc pme by seller")
        << (QStringList{"abc-pme", "--group", "produtor", "--seller", "MARIA"} + march) << 0
        << QStringList{"Relatório Curva ABC Curva ABC - Produção em 01/03/2016 à 31/03/2016 - Produtor: MARIA",
                       "VALOR: 2.000,00", "Nº VIDAS: 7"};
    // An unknown seller name is refused with exit code 1 and the message printed under the
    // program's `arvo:` prefix.
    QTest::newRow("unregistered seller") << (QStringList{"abc-individual", "--seller", "NINGUEM"} + march)
                                         << 1 << QStringList{"arvo: Vendedor não Cadastrada!"};
    QTest::newRow("general without a period") << QStringList{"production-general"} << 1
                                              << QStringList{"Preencha o Período!"};
    // `--by` accepts only `producao` and `efetivacao`, so `cadastro` fails with a message listing
    // them.
    QTest::newRow("bad --by") << (QStringList{"abc-general", "--by", "cadastro"} + march) << 1
                              << QStringList{"--by aceita: producao, efetivacao"};
}

namespace {

QString runArvo(const test::TestDatabase& t, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            QStringList{"--socket", test::serverSocket(), "--database", t.name(), "report"} + args);
    // On a timeout `*exitCode` is left untouched, so the caller's -1 fails the exit-code check,
    // and "timeout" contains none of the expected lines.
    if (!p.waitForFinished(60000))
        return QStringLiteral("timeout");
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

void TestArvoProductionReports::reports()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, output);
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    int exitCode = -1;
    const QString all = runArvo(t, args + QStringList{"--pdf", pdf}, &exitCode);
    QTEST(exitCode, "exitCode");
    for (const QString& line : output)
        QVERIFY2(all.contains(line), qPrintable(all));
    // Failing rows expect no PDF at all, so an error must be reported before any output file is
    // created.
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
}

void TestArvoProductionReports::abcGeneralWorkbook()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("abc.xlsx"));
    int exitCode = -1;
    // `--by-lives` ranks by number of lives, and the total line reads 9,00 for the March fixture.
    const QString all = runArvo(t, {"abc-general", "--from", "01/03/2016", "--to", "31/03/2016",
                                    "--by-lives", "--xlsx", xlsx},
                                &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(all.contains(QStringLiteral("TOTAL: 9,00")), qPrintable(all));
    auto sheet = readSheet(xlsx);
    QVERIFY(sheet);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Curva ABC da Produção de 01/03/2016 à 31/03/2016 (por Vidas)"));
    QCOMPARE(sheet->text(3, 1), QStringLiteral("Produtor"));
    QCOMPARE(sheet->text(4, 1), QStringLiteral("JOAO"));
    // Row 4 is the first producer, JOAO, with 3 in column 2 and 5 in column 10, classed "A" in
    // column 12. MARIA follows on row 5.
    QCOMPARE(sheet->number(4, 2), 3.0);
    QCOMPARE(sheet->number(4, 10), 5.0);
    QCOMPARE(sheet->text(4, 12), QStringLiteral("A"));
    QCOMPARE(sheet->text(5, 1), QStringLiteral("MARIA"));
}

QTEST_GUILESS_MAIN(TestArvoProductionReports)
#include "tst_arvo_production_reports.moc"
