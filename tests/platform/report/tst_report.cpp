/*
 * Checks the report engine by building Report objects from sample rows and definitions, writing
 * them to PDF and reading them back through the poppler tools: pdftotext for text and word boxes,
 * pdfinfo for page count and size, pdftoppm for page images. The layout is also inspected directly
 * through layout().pages. One report goes to a print preview, to QPdfWriter through render, and to
 * the direct PDF writer, and these outputs must agree. QTEST_MAIN starts a full application
 * because the preview is a widget.
 */
#include "platform/report/Charts.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using namespace arvo::report;

class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsPagesAndCounts();
    void previewPaginatesLikePdf();
    void landscapeA4();
    void masks_data();
    void masks();
    void chartFollowsTheSummaryOnItsOwnPageWhenFull();
    void directPdfLooksLikeThePaintersPdf();
    void rightToLeftTextStillPrints();
    void unwritablePdfIsRefused();
};

namespace {

// Text of the whole file on stdout; -raw keeps content order, and -bbox returns word boxes
// instead. Empty when the tool fails or is absent.
QString pdfText(const QString& path, const QString& mode = QStringLiteral("-raw"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {mode, path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 130 rows in 4 groups of sizes 40, 50, 30, 10.
Rows sampleRows()
{
    QList<QVariantList> values;
    const QList<int> sizes{40, 50, 30, 10};
    // n numbers rows across all groups, so the last row is LINHA 129 with value 193.5.
    int n = 0;
    for (int g = 0; g < sizes.size(); ++g)
        for (int i = 0; i < sizes[g]; ++i, ++n)
            values.append({QStringLiteral("GRUPO %1").arg(g + 1), QStringLiteral("LINHA %1").arg(n),
                           n * 1.5});
    return rowsOf({"grupo", "nome", "valor"}, values);
}

ReportDef sampleDef()
{
    ReportDef def;
    def.title = QStringLiteral("Relatório de Teste");
    def.productFooter = true;
    def.footerLines = {QStringLiteral("Legenda: X - Teste")};
    def.columns = {Column{"Nome", "nome", 0, 60, Mask::Text, Align::Left, {}},
                   Column{"Valor", "valor", 70, 30, Mask::Money, Align::Right, {}}};
    Group g;
    // Rows group by grupo; the header text and the footer's row count are what the tests search
    // for.
    g.key = [](const Row& r) { return r["grupo"].toString(); };
    g.header = [](const Row& r) { return "Grupo: " + r["grupo"].toString(); };
    g.footer = [](const QList<Row>& rows) { return QStringLiteral("Linhas: %1").arg(rows.size()); };
    def.group = g;
    def.summary = [](const Rows& rows) { return QStringLiteral("Total geral: %1").arg(rows.size()); };
    return def;
}

struct Word
{
    QString text;
    QRectF box;
};

QList<Word> pdfWords(const QString& path)
{
    // Matches each word element of pdftotext -bbox output, capturing the box corners and the text.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    for (const auto& m : word.globalMatch(pdfText(path, QStringLiteral("-bbox")))) {
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        // Corners top-left and bottom-right, in PDF points.
        out.append({m.captured(5), QRectF(from, to)});
    }
    return out;
}

QImage pdfPage(const QString& path, int page)
{
    // With -singlefile pdftoppm writes prefix.png: one page, 100 dpi, grey.
    const QString prefix = path + QStringLiteral(".page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QStringLiteral("100"),
                                         QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), path, prefix});
    p.waitForFinished(30000);
    // Converted to 8-bit grey so pixels compare byte for byte; a missing file gives a null image.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Texts that exercise the shaping: kerning, ligatures, accents, blanks at the end, signs outside
// Latin, a combining accent, Greek, text too wide for its column, and a line break and a tab
// (one line on the page).
Rows shapingRows()
{
    const QStringList texts{
        QStringLiteral("AVATAR To Wa LT"),
        QStringLiteral("Profissional fi fl ffi"),
        QStringLiteral("Ação Índice ÇÃO"),
        QStringLiteral("12,50   "),
        QStringLiteral("€ 10 — “citação”"),
        QStringLiteral("Cafe\u0301"),
        QStringLiteral("Ωμέγα"),
        QStringLiteral("SEGURADORA COM UM NOME MUITO LONGO QUE NÃO CABE NA COLUNA"),
        QString(),
        QStringLiteral("1.234.567,89"),
        QStringLiteral("Linha um\nLinha dois\tfim")};
    QList<QVariantList> values;
    // 60 rows cycle through the 11 texts; i / 25 puts rows 0 to 24 in group 1, 25 to 49 in group 2
    // and the last 10 in group 3.
    for (int i = 0; i < 60; ++i) {
        const QString t = texts[i % texts.size()];
        // The same text fills four columns, one per alignment and one narrow, so each case is
        // drawn every way.
        values.append({QStringLiteral("GRUPO %1").arg(i / 25 + 1), t, t, t, t, i * 10.5});
    }
    return rowsOf({"grupo", "esquerda", "direita", "centro", "estreita", "valor"}, values);
}

ReportDef shapingDef()
{
    ReportDef def;
    def.title = QStringLiteral("Relatório — Conferência");
    def.productFooter = true;
    def.footerStamp = true;
    def.footerLines = {QStringLiteral("Legenda: Ação efetuada")};
    def.headerLines = {QStringLiteral("Período: 01/03/2024 à 31/03/2024")};
    // Estreita is only 12 wide, so long texts must be clipped to it.
    def.columns = {Column{"Esquerda", "esquerda", 0, 60, Mask::Text, Align::Left, {}},
                   Column{"Direita", "direita", 62, 50, Mask::Text, Align::Right, {}},
                   Column{"Centro", "centro", 114, 50, Mask::Text, Align::Center, {}},
                   Column{"Estreita", "estreita", 166, 12, Mask::Text, Align::Right, {}},
                   Column{"Valor", "valor", 180, 10, Mask::Money, Align::Right, {}}};
    Group g;
    g.key = [](const Row& r) { return r["grupo"].toString(); };
    // A group header with a line break, so headings take two lines.
    g.header = [](const Row& r) { return "Grupo: " + r["grupo"].toString() + "\nSegunda linha"; };
    g.footer = [](const QList<Row>& rows) { return QStringLiteral("Linhas: %1").arg(rows.size()); };
    def.group = g;
    def.summary = [](const Rows&) { return QStringLiteral("Total Geral"); };
    // Summary cells are placed by column field, here under valor.
    def.summaryCells = [](const Rows&) { return QHash<QString, QString>{{"valor", "18.585,00"}}; };
    return def;
}

} // namespace

void TestReport::groupsPagesAndCounts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    // A fixed timestamp makes the printed date predictable.
    const Report report(sampleDef(), sampleRows(), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    QVERIFY(report.pageCount() >= 3);
    // A group heading never closes a page.
    for (const auto& page : report.layout().pages)
        QVERIFY(page.last().kind != Item::GroupHeader);
    const Status written = report.writePdf(path);
    QVERIFY(written.ok());

    const int pages = report.pageCount();
    // pdfinfo's page count must equal the layout's.
    QVERIFY(pdfInfo(path).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    const QString text = pdfText(path);
    // Title, product footer and legend appear once on each page.
    QCOMPARE(text.count(QStringLiteral("Relatório de Teste")), pages);
    QCOMPARE(text.count(QStringLiteral("VELMOR")), pages);
    QCOMPARE(text.count(QStringLiteral("Legenda: X - Teste")), pages);
    // Either spacing of the date label is accepted.
    QVERIFY(text.contains(QStringLiteral("Data : 05/03/2024")) ||
            text.contains(QStringLiteral("Data       : 05/03/2024")));
    for (int p = 1; p <= pages; ++p)
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("Página\\s+:\\s+%1 de %2").arg(p).arg(pages))),
                 qPrintable(QString::number(p)));
    // Each group header appears exactly once, so a group that runs onto a new page does not repeat
    // it.
    for (int g = 1; g <= 4; ++g)
        QCOMPARE(text.count(QStringLiteral("Grupo: GRUPO %1").arg(g)), 1);
    // Group 2's footer counts its 50 rows.
    QVERIFY(text.contains(QStringLiteral("Linhas: 50")));
    QVERIFY(text.contains(QStringLiteral("Total geral: 130")));
    QVERIFY(text.contains(QStringLiteral("LINHA 129")));
    // 129 * 1.5 with the money mask.
    QVERIFY(text.contains(QStringLiteral("193,50")));
}

void TestReport::previewPaginatesLikePdf()
{
    const Report report(sampleDef(), sampleRows());
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    // The preview asks the report to print onto its own printer, then counts the pages it
    // received.
    connect(&preview, &QPrintPreviewWidget::paintRequested, this,
            [&](QPrinter* target) { QVERIFY(report.print(*target).ok()); });
    preview.resize(700, 900);
    preview.show();
    // The paint runs here, before pageCount is read.
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), report.pageCount());
    // A picture of the preview to look at.
    QVERIFY(preview.grab().save(QDir::temp().filePath(QStringLiteral("arvo_report_preview.png"))));
}

void TestReport::landscapeA4()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("l.pdf");
    ReportDef def = sampleDef();
    def.orientation = QPageLayout::Landscape;
    const Report report(def, sampleRows());
    QVERIFY(report.writePdf(path).ok());
    // 842 x 595 points is A4 on its side.
    QVERIFY2(pdfInfo(path).contains(QStringLiteral("842 x 595")), qPrintable(pdfInfo(path)));
    // Fewer rows fit on a landscape page.
    QVERIFY(report.pageCount() > Report(sampleDef(), sampleRows()).pageCount());
}

void TestReport::masks_data()
{
    QTest::addColumn<QVariant>("value");
    // The mask travels through the table as an int and is cast back in masks.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    // Money has dot thousands and comma decimals to two places; 0.005 rounds up to 0,01.
    QTest::newRow("money") << QVariant(1234567.5) << int(Mask::Money) << "1.234.567,50";
    QTest::newRow("money rounds") << QVariant(0.005) << int(Mask::Money) << "0,01";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << int(Mask::Date) << "05/03/2024";
    // A zero date prints empty, as do an invalid date and a null value.
    QTest::newRow("zero date is empty") << QVariant(QDate(1899, 12, 30)) << int(Mask::Date) << "";
    QTest::newRow("invalid date is empty") << QVariant(QDate()) << int(Mask::Date) << "";
    QTest::newRow("null") << QVariant() << int(Mask::Money) << "";
}

void TestReport::masks()
{
    QFETCH(QVariant, value);
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, Mask(mask)), text);
}

void TestReport::chartFollowsTheSummaryOnItsOwnPageWhenFull()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.pdf");
    ReportDef def = sampleDef();
    // Page count without the figure, for comparison.
    const int pagesWithout = Report(def, sampleRows()).pageCount();
    // chartFigure takes a callable that builds the chart and a height, here 200.
    def.figures.append(chartFigure(
        [] {
            return barChart(QStringLiteral("Vendas x Meta"), {"PME", "ADESÃO"},
                            {BarSeries{QStringLiteral("Vendas"), {2, 1}},
                             BarSeries{QStringLiteral("Meta"), {4, 2}}});
        },
        200));
    const Report report(def, sampleRows());
    // 200 mm never fits under the last rows: the chart takes a page of its own, whole.
    QCOMPARE(report.pageCount(), pagesWithout + 1);
    const QList<Item>& last = report.layout().pages.last();
    QCOMPARE(last.size(), 1);
    QCOMPARE(last.first().kind, Item::Drawing);
    QVERIFY(report.writePdf(path).ok());
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Vendas x Meta")), qPrintable(text.right(300)));
    // Renders a Pareto chart to a PNG in the temp folder to look at; only success is checked.
    QVERIFY(writeChartPng(paretoChart(QStringLiteral("Curva ABC"), {"A", "B", "C"}, {70, 20, 10}),
                          QDir::temp().filePath(QStringLiteral("arvo_pareto.png")))
                .ok());
}

void TestReport::directPdfLooksLikeThePaintersPdf()
{
    QTemporaryDir dir;
    const Report report(shapingDef(), shapingRows(), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    QVERIFY(report.pageCount() >= 2);
    const QString direct = dir.filePath("direct.pdf");
    QVERIFY(report.writePdf(direct).ok());
    const QString painted = dir.filePath("painted.pdf");
    {
        // The scope closes the writer before the painted file is read.
        QPdfWriter writer(painted);
        writer.setResolution(300);
        QVERIFY(report.render(writer).ok());
    }
    // QPdfWriter gives a ligature glyph its ligature character ("ﬁ"), so a search for
    // "Profissional" fails there; the direct file gives back the characters the text had.
    const auto folded = [](const QString& text) { return text.normalized(QString::NormalizationForm_KC); };
    // NFKC folding maps ligature characters back to their letters, so the two texts compare equal.
    QCOMPARE(folded(pdfText(direct)), folded(pdfText(painted)));
    QVERIFY(pdfText(direct).contains(QStringLiteral("Profissional fi fl ffi")));

    // The same words in the same places, to a twentieth of a point.
    const QList<Word> a = pdfWords(direct);
    // A copy that loses each matched word, so each word in a pairs with a different word in b.
    QList<Word> b = pdfWords(painted);
    QCOMPARE(a.size(), b.size());
    const auto near = [](const QRectF& x, const QRectF& y) {
        return std::abs(x.left() - y.left()) < 0.05 && std::abs(x.top() - y.top()) < 0.05 &&
               std::abs(x.right() - y.right()) < 0.05 && std::abs(x.bottom() - y.bottom()) < 0.05;
    };
    for (const Word& w : a) {
        const auto match = std::find_if(b.begin(), b.end(), [&](const Word& o) {
            return folded(o.text) == folded(w.text) && near(o.box, w.box);
        });
        QVERIFY2(match != b.end(), qPrintable(QStringLiteral("%1 at %2,%3").arg(w.text).arg(w.box.left())
                                                  .arg(w.box.top())));
        // Removing the match keeps a duplicate word in a from matching the same box twice.
        b.erase(match);
    }
    // And the same picture: text clipped to its column, lines, fonts. The embedded outlines
    // differ only by antialiasing.
    for (int page = 1; page <= 2; ++page) {
        // Pages 1 and 2 at 100 dpi; only pixels that differ by more than 96 of 255 grey levels
        // count, which lets antialiasing pass but not a missing or moved stroke.
        const QImage x = pdfPage(direct, page), y = pdfPage(painted, page);
        QVERIFY(!x.isNull());
        QCOMPARE(x.size(), y.size());
        int differing = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int col = 0; col < x.width(); ++col)
                differing += std::abs(int(p[col]) - int(q[col])) > 96 ? 1 : 0;
        }
        QCOMPARE(differing, 0);
    }
}

void TestReport::rightToLeftTextStillPrints()
{
    // Text the direct writer does not lay out goes to QPdfWriter; the file is whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("rtl.pdf");
    ReportDef def = sampleDef();
    // A Hebrew legend on every page sends that text down the QPdfWriter path.
    def.footerLines = {QStringLiteral("Legenda: שלום עולם")};
    const Report report(def, sampleRows());
    QVERIFY(report.writePdf(path).ok());
    // The file must still hold every page and the last row.
    QVERIFY(pdfInfo(path).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(report.pageCount()))));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("LINHA 129")));
    QVERIFY(text.contains(QStringLiteral("ש")));
}

void TestReport::unwritablePdfIsRefused()
{
    const Report report(sampleDef(), sampleRows());
    // A folder that does not exist, so writing must fail.
    const Status written = report.writePdf(QStringLiteral("/nonexistent-folder/r.pdf"));
    QVERIFY(!written.ok());
    // The error text names the file it could not write.
    QVERIFY(written.error().text().contains(QStringLiteral("/nonexistent-folder/r.pdf")));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
