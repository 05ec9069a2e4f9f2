/*
 * Runs the production report screens end to end against seedProductionFixture. Each test fills the
 * period and filter fields with screentest::type, clicks the real buttons and checks the messages,
 * the PDF text and the exported sheets. Capture swaps a screen's preview and workbook hooks so
 * each report becomes a numbered PDF in a temporary folder, and pdfText turns it back into text
 * with pdftotext. Assertions match text after simplified() has collapsed whitespace, so column
 * spacing does not matter but word order does. Excel exports are read back with readSheet from
 * lastExport(); when ARVO_SHOT_DIR is set, keepPicture and keepScreen also leave PDFs, PNGs and
 * screen grabs there.
 */
#include "platform/sheet/Sheet.h"
#include "production/screens/UnitFrmCurvaABCInd.h"
#include "production/screens/UnitFrmMetas.h"
#include "production/screens/UnitFrmMetasCallCenter.h"
#include "production/screens/UnitFrmSegurosAutoRel.h"
#include "production/screens/UnitFrmPlanoSaudeEmpRel.h"
#include "production/screens/UnitFrmPlanoSaudeIndRel.h"
#include "production/screens/UnitFrmProducaoGeralRel.h"
#include "tests/production/ProductionFixture.h"
#include "tests/production/screens/ScreenControls.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QChartView>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using screentest::child;
using screentest::type;

namespace {

// Runs pdftotext in layout mode writing to standard output ("-"), waits up to 60 seconds and
// returns whatever was printed; if the tool is missing or too slow the text is empty, so the
// contains checks fail instead of crashing.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Where pictures of the reports go when someone wants to look at them (ARVO_SHOT_DIR).
void keepPicture(const QString& pdf, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // QFile::copy does not overwrite an existing file, so a copy from an earlier run stays in
    // place; pdftoppm at 60 dpi writes one PNG per page using name as the file prefix.
    QFile::copy(pdf, dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                   QStringLiteral("60"), pdf,
                                                   dir + QLatin1Char('/') + name});
}

/// A picture of the screen as shown, next to the reports' pictures.
void keepScreen(QWidget& screen, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Shown and given 50 ms so the widget is laid out and painted before grab(); the screen stays
    // shown afterwards.
    screen.show();
    QTest::qWait(50);
    screen.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

/// The screen's reports are written to PDF files instead of previewed.
struct Capture
{
    // Owns the PDFs; they are deleted with the Capture, so paths in pdfs are only valid while it
    // lives.
    QTemporaryDir dir;
    // In the order showReport was called; entry N is the file rN.pdf.
    QStringList pdfs;

    // Points the export folder at the temporary directory, and makes openWorkbook return a default
    // Status so exported sheets are not opened. Each report goes to r<count>.pdf, for example
    // r0.pdf and then r1.pdf. QVERIFY inside the lambda returns only from the lambda, so a failed
    // write records a failure and the path is not added.
    void attach(ProductionReportScreen& screen)
    {
        screen.exportFolder = dir.path();
        screen.openWorkbook = [](const QString&) { return Status(); };
        screen.showReport = [this](const report::Report& r) {
            const QString path = dir.filePath(QStringLiteral("r%1.pdf").arg(pdfs.size()));
            QVERIFY(r.writePdf(path));
            pdfs << path;
        };
    }
};

} // namespace

class TestFrmProductionReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generalReportWithGoalsAndChart();
    void generalAbcWithParetoChart();
    void salesMapExports();
    void abcRankingExportAndPeriod();
    void unregisteredNameOnLeaving();
    void goalsScreen();
    void autoReportAndCallCenterGoals();
};

void TestFrmProductionReports::generalReportWithGoalsAndChart()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    TFrmProducaoGeralRel screen(t.db(), QStringLiteral("ADMIN"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Relatório - Produção Geral"));
    Capture capture;
    capture.attach(screen);

    // With both period fields empty, the click only warns.
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(messages.texts(), QStringList{"Preencha o Período!"});
    QCOMPARE(messages.lastCaption(), QStringLiteral("Atenção"));

    type(screen, "meproducaoini", QStringLiteral("01/03/2016"));
    child<QPushButton>(screen, "btrelatorio")->click();
    QVERIFY(capture.pdfs.isEmpty()); // an empty end does nothing

    // With both dates filled, one report is produced and captured.
    type(screen, "meproducaofin", QStringLiteral("31/03/2016"));
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(capture.pdfs.size(), 1);
    const QString text = pdfText(capture.pdfs[0]).simplified();
    QVERIFY2(text.contains(QStringLiteral("Relatório de Produção em 01/03/2016 à 31/03/2016")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("PME 2 4 50.00 3.000,00 0")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("INDIVIDUAL 1 0 0.00 300,00 0")));
    QVERIFY(text.contains(QStringLiteral("ADESÃO 1 2 50.00 700,00 0")));
    // The grand total is the sum of the three product lines: 2 + 1 + 1 = 4, and 3.000,00 + 300,00
    // + 700,00 = 4.000,00.
    QVERIFY(text.contains(QStringLiteral("Total Geral 4 4.000,00")));
    QVERIFY(text.contains(QStringLiteral("Venda x Meta por Produto")));
    // The screen has not been shown yet, so isVisible() alone would be false; !isHidden() accepts
    // a chart view that was not explicitly hidden.
    QVERIFY(screen.chartView()->isVisible() || !screen.chartView()->isHidden());
    keepPicture(capture.pdfs[0], QStringLiteral("producao-geral"));
    keepScreen(screen, QStringLiteral("tela-producao-geral"));
}

void TestFrmProductionReports::generalAbcWithParetoChart()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    TFrmProducaoGeralRel screen(t.db(), QStringLiteral("ADMIN"));
    Capture capture;
    capture.attach(screen);
    type(screen, "meproducaoini", QStringLiteral("01/03/2016"));
    type(screen, "meproducaofin", QStringLiteral("31/03/2016"));
    child<QRadioButton>(screen, "rbABC")->setChecked(true);
    // The boxes exclude each other.
    child<QCheckBox>(screen, "chQtdVidas")->setChecked(true);
    // Checking chQtdVidas leaves chValor unchecked; checking chValor next selects ranking by
    // value, as the "(por Valor)" title confirms.
    QVERIFY(!child<QCheckBox>(screen, "chValor")->isChecked());
    child<QCheckBox>(screen, "chValor")->setChecked(true);
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(capture.pdfs.size(), 1);
    const QString text = pdfText(capture.pdfs[0]).simplified();
    QVERIFY2(text.contains(QStringLiteral("Curva ABC da Produção de 01/03/2016 à 31/03/2016 (por Valor)")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("MARIA 2.000,00 0,00 700,00")));
    // MARIA's row adds up to 2.000,00 + 700,00 = 2.700,00, which is 2.700 / 4.000 = 67,50 % of the
    // period total; as the first row, its accumulated percentage equals its own share.
    QVERIFY(text.contains(QStringLiteral("2.700,00 67,50 A")));
    QVERIFY(text.contains(QStringLiteral("JOAO 1.000,00 300,00")));
    QVERIFY(text.contains(QStringLiteral("Total Geral 3.000,00 300,00 700,00")));
    QVERIFY(text.contains(QStringLiteral("% acumulado")));
    keepPicture(capture.pdfs[0], QStringLiteral("curva-abc-geral"));
}

// Each block has its own screen and Capture, so the first screen and its PDFs are gone before the
// PME screen is built.
void TestFrmProductionReports::salesMapExports()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    {
        TFrmPlanoSaudeIndRel screen(t.db(), QStringLiteral("ADMIN"));
        QCOMPARE(screen.windowTitle(), QStringLiteral("Relatório - Planos de Saúde"));
        Capture capture;
        capture.attach(screen);
        type(screen, "meproducaoini", QStringLiteral("01/03/2016"));
        type(screen, "meproducaofin", QStringLiteral("31/03/2016"));
        child<QPushButton>(screen, "btrelatorio")->click();
        QCOMPARE(capture.pdfs.size(), 1);
        const QString text = pdfText(capture.pdfs[0]).simplified();
        QVERIFY2(text.contains(QStringLiteral("Mapa de Vendas - Produção: 01/03/2016 à 31/03/2016")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("QTD: 2 Total Geral 3 1.000,00")));
        keepPicture(capture.pdfs[0], QStringLiteral("mapa-individual"));

        child<QCheckBox>(screen, "chexcel")->setChecked(true);
        child<QPushButton>(screen, "btrelatorio")->click();
        QCOMPARE(messages.lastText(), QStringLiteral("Planilha Gerada!"));
        // The export uses the same period as the PDF; cells are addressed as (row, column), with
        // the title at (1, 1), the headers on row 6 and the first record on row 7.
        auto sheet = readSheet(screen.lastExport());
        QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
        QCOMPARE(sheet->text(1, 1), QStringLiteral("Mapa de Vendas - Produção: 01/03/2016 à 31/03/2016"));
        QCOMPARE(sheet->text(6, 2), QStringLiteral("Nome do Cliente"));
        QCOMPARE(sheet->date(7, 1), std::optional<QDate>(QDate(2016, 3, 15)));
        QCOMPARE(sheet->text(7, 2), QStringLiteral("FULANO DE TAL"));
        QCOMPARE(sheet->number(7, 4), 300.0);
        QCOMPARE(sheet->text(7, 5), QStringLiteral("CORRETORA X"));
        QCOMPARE(sheet->integer(7, 7), qint64(40));
        QCOMPARE(sheet->text(7, 24), QStringLiteral("BRADESCO"));
        // Without a producer the column stays as the template has it.
        QVERIFY(sheet->isEmpty(8, 5));
        QVERIFY(sheet->isEmpty(9, 2));

        // chexcel is still checked, yet this run adds a second PDF, so the synthetic mode is
        // expected to go to the report rather than to a sheet.
        child<QRadioButton>(screen, "rbsintetico")->setChecked(true);
        child<QPushButton>(screen, "btrelatorio")->click();
        QCOMPARE(capture.pdfs.size(), 2);
        QVERIFY(pdfText(capture.pdfs[1]).simplified().contains(QStringLiteral("BRADESCO 1 300,00")));
        keepPicture(capture.pdfs[1], QStringLiteral("mapa-individual-sintetico"));
    }
    {
        TFrmPlanoSaudeEmpRel screen(t.db(), QStringLiteral("ADMIN"));
        QCOMPARE(screen.windowTitle(), QStringLiteral("Relatório - Plano de Saúde Empresarial"));
        Capture capture;
        capture.attach(screen);
        // No period is typed on this screen, and a report is still expected.
        child<QPushButton>(screen, "btrelatorio")->click();
        const QString text = pdfText(capture.pdfs[0]).simplified();
        QVERIFY2(text.contains(QStringLiteral("QTD: 2 Total Geral 3.000,00 8 3")), qPrintable(text));
        keepPicture(capture.pdfs[0], QStringLiteral("mapa-pme"));
        keepScreen(screen, QStringLiteral("tela-mapa-pme"));
        child<QRadioButton>(screen, "rbsintetico")->setChecked(true);
        child<QPushButton>(screen, "btrelatorio")->click();
        QVERIFY(pdfText(capture.pdfs[1]).simplified().contains(QStringLiteral("Total Geral 2 3.000,00 11")));
        keepPicture(capture.pdfs[1], QStringLiteral("mapa-pme-sintetico"));

        // Back to analytic mode with Excel on, so the sheet gets one row per proposal line.
        child<QRadioButton>(screen, "rbanalitico")->setChecked(true);
        child<QCheckBox>(screen, "chexcel")->setChecked(true);
        child<QPushButton>(screen, "btrelatorio")->click();
        auto sheet = readSheet(screen.lastExport());
        QVERIFY(sheet);
        QCOMPARE(sheet->text(7, 2), QStringLiteral("EMPRESA A LTDA"));
        QCOMPARE(sheet->integer(7, 3), qint64(2)); // holder rows of the proposal
        QCOMPARE(sheet->integer(8, 3), qint64(1));
        QCOMPARE(sheet->text(7, 6), QStringLiteral("CORRETORA X"));
        QCOMPARE(sheet->integer(7, 10), qint64(3));
        QCOMPARE(sheet->text(7, 26), QStringLiteral("BRADESCO"));
    }
}

// The first click, with only the start date, must only warn; the later click with both dates and
// rbProdutor groups sales by producer.
void TestFrmProductionReports::abcRankingExportAndPeriod()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    TFrmCurvaABCInd screen(t.db(), QStringLiteral("ADMIN"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Relatório - Curva ABC Individual/Adesão"));
    Capture capture;
    capture.attach(screen);
    type(screen, "meproducaoini", QStringLiteral("01/03/2016"));
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(messages.texts(), QStringList{"Preencha o Período!"});
    type(screen, "meproducaofin", QStringLiteral("31/03/2016"));
    child<QRadioButton>(screen, "rbProdutor")->setChecked(true);
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(capture.pdfs.size(), 1);
    const QString text = pdfText(capture.pdfs[0]).simplified();
    QVERIFY2(text.contains(QStringLiteral("MARIA 700,00 1 70,00 A")), qPrintable(text));
    // MARIA 700,00 out of 1.000,00 gives 70,00 %, and JOAO's 300,00 brings the accumulated share
    // to 100,00 %; the lives total 1 + 2 = 3.
    QVERIFY(text.contains(QStringLiteral("JOAO 300,00 2 100,00 C")));
    QVERIFY(text.contains(QStringLiteral("Total Geral . . . : 1.000,00 3")));
    QVERIFY(screen.chartView() && !screen.chartView()->isHidden());
    keepPicture(capture.pdfs[0], QStringLiteral("curva-abc-individual"));
    keepScreen(screen, QStringLiteral("tela-curva-abc-individual"));

    child<QCheckBox>(screen, "chExcel")->setChecked(true);
    child<QPushButton>(screen, "btrelatorio")->click();
    auto sheet = readSheet(screen.lastExport());
    QVERIFY(sheet);
    // The export has headers on row 1 and MARIA first on row 2; the lives cell on row 3 is read
    // back as the text "2".
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Vendedor"));
    QCOMPARE(sheet->text(1, 3), QStringLiteral("Vidas"));
    QCOMPARE(sheet->text(2, 1), QStringLiteral("MARIA"));
    QCOMPARE(sheet->number(2, 2), 700.0);
    QCOMPARE(sheet->text(3, 3), QStringLiteral("2"));
}

void TestFrmProductionReports::unregisteredNameOnLeaving()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    TFrmPlanoSaudeEmpRel screen(t.db(), QStringLiteral("ADMIN"));
    screen.show();
    screen.activateWindow();
    // The window must be active so that moving focus away from cbvendedor fires its exit check.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto* seller = child<QComboBox>(screen, "cbvendedor");
    type(screen, "cbvendedor", QStringLiteral("FULANO"));
    // Moves focus from the seller box to the producer box, which triggers the exit check.
    test::leave(seller, child<QComboBox>(screen, "cbprodutor"));
    QCOMPARE(messages.texts(), QStringList{"Vendedor não Cadastrado!"});
    // The run refuses it too, and an unregistered status.
    type(screen, "cbvendedor", QString());
    type(screen, "cbstatus", QStringLiteral("99-QUALQUER"));
    // Attached only now; an empty pdfs list after the click shows the status check stops the run
    // before any report is made.
    Capture capture;
    capture.attach(screen);
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(messages.lastText(), QStringLiteral("Status não Cadastrado!"));
    QVERIFY(capture.pdfs.isEmpty());
}

void TestFrmProductionReports::goalsScreen()
{
    ARVO_TEST_DB(t);
    test::MessageRecorder messages;
    TfrmMetas screen(t.db(), QStringLiteral("ADMIN"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Metas"));
    auto* grid = child<QTableView>(screen, "DBGrid1");
    // Index (0, 0) of an empty model is invalid, and the double click must neither ask nor delete.
    screen.DBGrid1DblClick(grid->model()->index(0, 0));
    QVERIFY(messages.shown().isEmpty()); // nothing to delete on an empty grid

    type(screen, "mereferencia", QStringLiteral("03/2016"));
    type(screen, "cbproduto", QStringLiteral("01-PME"));
    child<QPushButton>(screen, "btgravar")->click();
    QVERIFY(screen.rows().isEmpty()); // QTD missing: nothing happens
    type(screen, "edqtd", QStringLiteral("4"));
    child<QPushButton>(screen, "btgravar")->click();
    // The grid shows only the name part of "01-PME". The reference is kept and the quantity
    // cleared, ready for the next entry.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("PME"));
    QCOMPARE(child<QLineEdit>(screen, "mereferencia")->text(), QStringLiteral("03/2016"));
    QVERIFY(child<QLineEdit>(screen, "edqtd")->text().isEmpty());

    // The first double click is answered No and the row stays; the second is not given a No and
    // the row is removed. One save and one delete are expected to leave two rastro rows.
    messages.answerNext(MsgAnswer::No);
    screen.DBGrid1DblClick(grid->model()->index(0, 0));
    QCOMPARE(messages.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(grid->model()->rowCount(), 1);
    screen.DBGrid1DblClick(grid->model()->index(0, 0));
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM rastro"))->toInt(), 2);
    keepScreen(screen, QStringLiteral("tela-metas"));
}

void TestFrmProductionReports::autoReportAndCallCenterGoals()
{
    ARVO_TEST_DB(t);
    QVERIFY(test::seedProductionFixture(t.db()));
    test::MessageRecorder messages;
    {
        TFrmSegurosAutoRel screen(t.db(), QStringLiteral("ADMIN"));
        QCOMPARE(screen.windowTitle(), QStringLiteral("Relatório - Seguros Auto/RE"));
        Capture capture;
        capture.attach(screen);
        // No period is typed, and the report must still list the fixture's auto policy with a
        // Data/Hora stamp.
        child<QPushButton>(screen, "btrelatorio")->click();
        const QString text = pdfText(capture.pdfs[0]).simplified();
        QVERIFY2(text.contains(QStringLiteral("CICLANO AUTO BRADESCO JOAO V005 AP-555")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("QTD: 1 Total . . . : 500,00")));
        QVERIFY(text.contains(QStringLiteral("Data/Hora:")));
        keepPicture(capture.pdfs[0], QStringLiteral("seguros-auto"));
        keepScreen(screen, QStringLiteral("tela-seguros-auto"));
    }
    TFrmMetasCallCenter screen(t.db(), QStringLiteral("ADMIN"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Metas Call Center"));
    type(screen, "mereferencia", QStringLiteral("03/2016"));
    type(screen, "cbproduto", QStringLiteral("05-ADESÃO"));
    type(screen, "edqtd", QStringLiteral("4,5"));
    type(screen, "edvlrbb", QStringLiteral("10,00"));
    type(screen, "edvlrcc", QStringLiteral("12,00"));
    type(screen, "edvlrmeta", QStringLiteral("15,00"));
    child<QPushButton>(screen, "btgravar")->click();
    // The quantity must be a whole number, so "4,5" is refused with the message shown and nothing
    // is saved.
    QCOMPARE(messages.lastText(), QStringLiteral("'4,5' não é um valor inteiro válido."));
    QVERIFY(screen.rows().isEmpty());
    type(screen, "edqtd", QStringLiteral("40"));
    child<QPushButton>(screen, "btgravar")->click();
    QCOMPARE(screen.rows().size(), qsizetype(1));
    auto* grid = child<QTableView>(screen, "DBGrid1");
    // Column 5 shows the goal value with a comma decimal, and the value fields are cleared after
    // saving.
    QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("15,00"));
    QVERIFY(child<QLineEdit>(screen, "edvlrbb")->text().isEmpty());
    keepScreen(screen, QStringLiteral("tela-metas-call-center"));
}

QTEST_MAIN(TestFrmProductionReports)
#include "tst_frm_production_reports.moc"
