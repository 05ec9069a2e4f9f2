/*
 * Splits a report's rows into pages of banded items (detail rows, group headings and footers, a
 * summary, figures) once at construction, then paints any page onto an abstract Canvas in
 * millimetres. PainterCanvas serves preview, printing and QPdfWriter; PdfCanvas serves writePdf
 * when the report has no figures. paintPage draws header, column headings, the page's items and
 * footer, and its band heights must agree with the ones layOut uses, or bands overlap or leave
 * gaps. writePdf falls back to QPdfWriter when PdfDocument turns unsupported.
 */
#include "platform/report/Report.h"

#include "platform/report/PdfWriter.h"

#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <array>
#include <cmath>

namespace arvo::report {

namespace {

// Band heights in mm.
constexpr double kHeaderHeight = 14;
constexpr double kHeadingsHeight = 5.5;
constexpr double kGroupHeaderHeight = 6;
constexpr double kGroupFooterHeight = 5;
constexpr double kSummaryHeight = 6;
constexpr double kFooterLineHeight = 4;
constexpr double kHeaderLineHeight = 4.5;
// Each further line of a multi-line group heading, group footer or summary.
constexpr double kExtraLineHeight = 4;

// Each newline adds one extra line: a group heading "A\nB" is 6 + 4 = 10 mm.
double bandHeight(double base, const QString& text)
{
    return base + double(text.count(QLatin1Char('\n'))) * kExtraLineHeight;
}

QSizeF pageSizeMm(QPageLayout::Orientation orientation)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

double footerHeight(const ReportDef& def)
{
    const int lines = int(def.footerLines.size()) + (def.productFooter ? 1 : 0);
    // Two footer lines plus the product line give 2 + 3 × 4 = 14 mm; with no lines there is no
    // footer at all, not even the 2 mm gap.
    return lines == 0 ? 0 : 2 + lines * kFooterLineHeight;
}

double headerHeight(const ReportDef& def)
{
    return kHeaderHeight + double(def.headerLines.size()) * kHeaderLineHeight;
}

double bodyTop(const ReportDef& def)
{
    // With two header lines and columns: margin + 14 + 2 × 4.5 + 5.5, so 28.5 mm below the margin.
    return def.margin + headerHeight(def) + (def.columns.isEmpty() ? 0 : kHeadingsHeight);
}

// Items get only a vertical position on their page. Page 0 exists even with no rows, so an empty
// report still prints one page with its header.
Layout layOut(const ReportDef& def, const Rows& rows)
{
    const QSizeF page = pageSizeMm(def.orientation);
    const double top = bodyTop(def);
    const double bottom = page.height() - def.margin - footerHeight(def);
    Layout layout;
    layout.pages.append(QList<Item>());
    double y = top;
    auto place = [&](Item item, double height, double keepWith = 0, bool breakBefore = false) {
        // Breaks when the item plus keepWith would pass bottom or breakBefore asks, but never
        // while y is still at top, so an item taller than the body stays on a page of its own
        // instead of starting endless empty pages.
        if ((breakBefore || y + height + keepWith > bottom) && y > top) {
            layout.pages.append(QList<Item>());
            y = top;
        }
        item.y = y;
        layout.pages.last().append(std::move(item));
        y += height;
    };

    QString currentKey;
    QList<Row> groupRows;
    bool inGroup = false;
    auto closeGroup = [&]() {
        // Emits the footer for the rows gathered since the last heading; the footer is optional,
        // and the rows are cleared either way.
        if (inGroup && def.group->footer) {
            const QString text = def.group->footer(groupRows);
            place({Item::GroupFooter, 0, -1, text}, bandHeight(kGroupFooterHeight, text));
        }
        groupRows.clear();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (def.group) {
            const QString key = def.group->key(row);
            // inGroup is false on the first row, so it gets a heading even when its key equals the
            // empty currentKey.
            if (!inGroup || key != currentKey) {
                closeGroup();
                // A heading never sits alone at the foot of a page.
                const QString text = def.group->header(row);
                // keepWith of one detail height keeps a heading with its first row; newPage breaks
                // before every heading except the first.
                place({Item::GroupHeader, 0, -1, text}, bandHeight(kGroupHeaderHeight, text),
                      def.detailHeight, inGroup && def.group->newPage);
                currentKey = key;
                inGroup = true;
            }
            groupRows.append(row);
        }
        // Detail items carry only the row index; their text is built at paint time.
        place({Item::Detail, 0, i, {}}, def.detailHeight);
    }
    if (def.group)
        closeGroup();
    // A summary band is placed if either a summary text or summaryCells is defined; with only
    // summaryCells its text is empty.
    if (def.summary || def.summaryCells) {
        const QString text = def.summary ? def.summary(rows) : QString();
        place({Item::Summary, 0, -1, text}, bandHeight(kSummaryHeight, text));
    }
    for (int i = 0; i < def.figures.size(); ++i)
        place({Item::Drawing, 0, i, {}}, def.figures[i].height + 2);
    return layout;
}

int textFlags(Align align)
{
    // Anything but Right or Center is left-aligned.
    const int h = align == Align::Right    ? Qt::AlignRight
                  : align == Align::Center ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    return h | Qt::AlignVCenter | Qt::TextSingleLine;
}

} // namespace

QString formatValue(const QVariant& value, Mask mask)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // A null value is empty under every mask.
    if (value.isNull())
        return {};
    switch (mask) {
    case Mask::Money: {
        const double cents = std::round(value.toDouble() * 100.0) / 100.0;
        // Rounds to cents in the Brazilian locale (1234.5 gives "1.234,50"); the zero test turns a
        // negative zero such as round(-0.001) into 0 so it does not print "-0,00".
        return brazil.toString(cents == 0.0 ? 0.0 : cents, 'f', 2);
    }
    case Mask::Date: {
        const QDate d = value.toDate();
        // Besides invalid dates, 1899-12-30 is also shown blank.
        return d.isValid() && d != QDate(1899, 12, 30) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                                       : QString();
    }
    case Mask::Integer:
        return QString::number(value.toLongLong());
    case Mask::Text:
        break;
    }
    return value.toString();
}

Rows rowsOf(const QStringList& columns, const QList<QVariantList>& values)
{
    auto index = std::make_shared<QHash<QString, int>>();
    // Names are lowercased into one index shared by every row; of equal names the last position
    // wins, as insert overwrites.
    for (int i = 0; i < columns.size(); ++i)
        index->insert(columns[i].toLower(), i);
    std::shared_ptr<const QHash<QString, int>> shared = index;
    Rows rows;
    rows.columns = columns;
    rows.rows.reserve(values.size());
    for (const QVariantList& v : values)
        rows.rows.append(Row(shared, v));
    return rows;
}

// Pages are laid out once here; paintPage reads the stored layout for every device.
Report::Report(ReportDef def, Rows rows, QDateTime printedAt)
    : m_def(std::move(def)), m_rows(std::move(rows)), m_printedAt(std::move(printedAt)),
      m_layout(layOut(m_def, m_rows))
{
}

QString Report::cellText(const Column& column, int position, const Row& row) const
{
    // A column's text function replaces field lookup and mask; a position of -1 falls back to
    // lookup by name.
    if (column.text)
        return column.text(row);
    return formatValue(position >= 0 ? row.value(position) : row.value(column.field), column.mask);
}

// What a page is drawn on: the painter of a preview, printer or QPdfWriter, or a PdfDocument.
// Rectangles are in mm from the page's top-left corner; text is centred vertically on one line.
class Canvas
{
public:
    // The values index the three-font arrays from reportFonts.
    enum Font { Normal, Bold, Title };
    virtual ~Canvas() = default;
    virtual void setFont(Font font) = 0;
    virtual void text(const QRectF& mm, Align align, const QString& text) = 0;
    virtual void hline(double left, double right, double y) = 0;
    virtual void figure(const Figure& figure, const QRectF& mm) = 0;
};

namespace {

// The report's fonts: its size, bold, and the title's four points larger.
std::array<QFont, 3> reportFonts(const ReportDef& def)
{
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPointSizeF(def.fontPoints);
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(def.fontPoints + 4);
    return {normal, bold, title};
}

QRectF scaled(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                  mm.height() * dotsPerMm);
}

class PainterCanvas final : public Canvas
{
public:
    PainterCanvas(QPainter& painter, const ReportDef& def, double dotsPerMm)
        : m_painter(painter), m_fonts(reportFonts(def)), m_dotsPerMm(dotsPerMm)
    {
    }

    void setFont(Font font) override
    {
        // The painter resolves a font on every setFont(); rows set the same one again and again.
        if (font == m_current)
            return;
        m_painter.setFont(m_fonts[font]);
        m_current = font;
    }

    void text(const QRectF& mm, Align align, const QString& text) override
    {
        m_painter.drawText(scaled(mm, m_dotsPerMm), textFlags(align), text);
    }

    void hline(double left, double right, double y) override
    {
        m_painter.drawLine(QPointF(left * m_dotsPerMm, y * m_dotsPerMm),
                           QPointF(right * m_dotsPerMm, y * m_dotsPerMm));
    }

    void figure(const Figure& figure, const QRectF& mm) override
    {
        if (!figure.paint)
            return;
        // save/restore keeps a figure's pen, font or transform changes from leaking into later
        // text, which also keeps m_current true.
        m_painter.save();
        figure.paint(m_painter, scaled(mm, m_dotsPerMm));
        m_painter.restore();
    }

private:
    QPainter& m_painter;
    std::array<QFont, 3> m_fonts;
    double m_dotsPerMm;
    int m_current = -1;
};

class PdfCanvas final : public Canvas
{
public:
    PdfCanvas(PdfDocument& pdf, const ReportDef& def, double dotsPerMm)
        : m_pdf(pdf), m_dotsPerMm(dotsPerMm)
    {
        // The three fonts are registered once; m_handles is indexed by Canvas::Font.
        const std::array<QFont, 3> fonts = reportFonts(def);
        for (int i = 0; i < 3; ++i)
            m_handles[size_t(i)] = pdf.addFont(fonts[size_t(i)]);
    }

    void setFont(Font font) override { m_pdf.setFont(m_handles[font]); }

    void text(const QRectF& mm, Align align, const QString& text) override
    {
        m_pdf.drawText(scaled(mm, m_dotsPerMm), align, text);
    }

    void hline(double left, double right, double y) override
    {
        m_pdf.drawLine(QPointF(left * m_dotsPerMm, y * m_dotsPerMm),
                       QPointF(right * m_dotsPerMm, y * m_dotsPerMm));
    }

    void figure(const Figure&, const QRectF&) override {} // reports with figures use QPdfWriter

private:
    PdfDocument& m_pdf;
    double m_dotsPerMm;
    std::array<int, 3> m_handles{};
};

// PDF pages are drawn at this resolution, by QPdfWriter and PdfDocument alike.
constexpr int kPdfResolution = 300;

} // namespace

// y follows the header top to bottom; the items then use the positions layOut gave them, and the
// footer is anchored to the page bottom.
void Report::paintPage(Canvas& c, int page) const
{
    const QSizeF size = pageSizeMm(m_def.orientation);
    const double left = m_def.margin;
    const double width = size.width() - 2 * m_def.margin;
    auto hline = [&](double y) { c.hline(left, left + width, y); };

    // Page header: title in the middle, print date, time and page at the right.
    double y = m_def.margin;
    // The title keeps clear of the date/time/page block at the right.
    const double infoWidth = m_def.standardHeader ? 45 : 0;
    c.setFont(Canvas::Title);
    c.text(QRectF(left, y, width - infoWidth, 8), Align::Center, m_def.title);
    if (m_def.standardHeader) {
        c.setFont(Canvas::Normal);
        // With pageCount set, page 3 of 12 reads "3 de 12", otherwise just "3".
        const QString pageText = m_def.pageCount
                                     ? QStringLiteral("%1 de %2").arg(page + 1).arg(pageCount())
                                     : QString::number(page + 1);
        const QStringList info{
            QStringLiteral("Data       : ") + m_printedAt.date().toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("Hora       : ") + m_printedAt.time().toString(QStringLiteral("HH:mm:ss")),
            QStringLiteral("Página    : ") + pageText};
        for (int i = 0; i < info.size(); ++i)
            c.text(QRectF(left + width - infoWidth, y + i * 4, infoWidth, 4), Align::Left, info[i]);
    }
    y += kHeaderHeight;
    if (!m_def.headerLines.isEmpty()) {
        c.setFont(Canvas::Normal);
        for (const QString& line : m_def.headerLines) {
            // Header lines sit 1.5 mm above their slot; y grows by the same kHeaderLineHeight that
            // headerHeight counts, so the body starts where bodyTop says.
            c.text(QRectF(left, y - 1.5, width, kHeaderLineHeight), Align::Left, line);
            y += kHeaderLineHeight;
        }
    }
    hline(y - 1);

    if (!m_def.columns.isEmpty()) {
        c.setFont(Canvas::Bold);
        for (const Column& col : m_def.columns)
            c.text(QRectF(left + col.x, y, col.width, kHeadingsHeight - 1), col.align, col.heading);
        hline(y + kHeadingsHeight - 0.5);
    }

    // Where each column's field sits in the rows, found once instead of by name in every cell
    // (the last of equal names, as Row::value finds it).
    QList<int> positions;
    for (const Column& col : m_def.columns) {
        int at = -1;
        // Columns with a text function keep -1 without searching.
        for (int i = 0; !col.text && i < m_rows.columns.size(); ++i)
            if (m_rows.columns[i].compare(col.field, Qt::CaseInsensitive) == 0)
                at = i;
        positions.append(at);
    }

    for (const Item& item : m_layout.pages.at(page)) {
        switch (item.kind) {
        case Item::Detail: {
            c.setFont(Canvas::Normal);
            // For details, item.row indexes m_rows.
            const Row& row = m_rows[item.row];
            for (qsizetype i = 0; i < m_def.columns.size(); ++i) {
                const Column& col = m_def.columns[i];
                c.text(QRectF(left + col.x, item.y, col.width, m_def.detailHeight), col.align,
                       cellText(col, positions[i], row));
            }
            break;
        }
        case Item::GroupHeader: {
            c.setFont(Canvas::Bold);
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                c.text(QRectF(left, item.y + 1 + i * kExtraLineHeight, width, kGroupHeaderHeight - 1),
                       Align::Left, lines[i]);
            break;
        }
        case Item::Summary:
            if (m_def.summaryCells) {
                c.setFont(Canvas::Bold);
                hline(item.y + 0.5);
                c.text(QRectF(left, item.y + 0.5, width, kSummaryHeight - 0.5), Align::Left, item.text);
                // Summary cells are matched to columns by exact field name, unlike the
                // case-insensitive positions above; fields without a cell stay empty.
                const QHash<QString, QString> cells = m_def.summaryCells(m_rows);
                for (const Column& col : m_def.columns) {
                    if (cells.contains(col.field))
                        c.text(QRectF(left + col.x, item.y + 0.5, col.width, kSummaryHeight - 0.5),
                               col.align, cells.value(col.field));
                }
                break;
            }
            // Without summaryCells the summary is drawn like a group footer: a rule and
            // right-aligned lines.
            [[fallthrough]];
        case Item::GroupFooter: {
            c.setFont(Canvas::Bold);
            hline(item.y + 0.5);
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                c.text(QRectF(left, item.y + 0.5 + i * kExtraLineHeight, width, kGroupFooterHeight - 0.5),
                       Align::Right, lines[i]);
            break;
        }
        case Item::Drawing:
            // For drawings, item.row indexes figures, not rows.
            c.figure(m_def.figures.at(item.row), QRectF(left, item.y + 1, width, m_def.figures.at(item.row).height));
            break;
        default:
            break;
        }
    }

    // Page footer: the legend lines, then the product name.
    const double footer = footerHeight(m_def);
    if (footer > 0) {
        // The footer starts at the page bottom minus its height, the space layOut kept free below
        // bottom.
        double fy = size.height() - m_def.margin - footer;
        hline(fy + 1);
        fy += 2;
        c.setFont(Canvas::Normal);
        for (const QString& line : m_def.footerLines) {
            c.text(QRectF(left, fy, width, kFooterLineHeight), Align::Left, line);
            fy += kFooterLineHeight;
        }
        if (m_def.productFooter) {
            // Stamp, page and product name share one line: left, right and centre of the same
            // rectangle.
            if (m_def.footerStamp) {
                c.setFont(Canvas::Normal);
                c.text(QRectF(left, fy, width, kFooterLineHeight), Align::Left,
                       QStringLiteral("Data/Hora: ") +
                           m_printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                c.text(QRectF(left, fy, width, kFooterLineHeight), Align::Right,
                       QStringLiteral("Pág: %1 de %2").arg(page + 1).arg(pageCount()));
            }
            c.setFont(Canvas::Bold);
            c.text(QRectF(left, fy, width, kFooterLineHeight), Align::Center, QStringLiteral("VELMOR"));
        }
    }
}

Status Report::render(QPagedPaintDevice& device) const
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_def.orientation,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return Error{QStringLiteral("Não foi possível iniciar a impressão do relatório."), {}};
    // Dots per millimetre are taken from the horizontal resolution and used for both axes.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    QPen pen = painter.pen();
    pen.setWidthF(0.2 * dotsPerMm);
    painter.setPen(pen);
    PainterCanvas canvas(painter, m_def, dotsPerMm);
    for (int page = 0; page < pageCount(); ++page) {
        // begin() already opened the first page, so only later pages need newPage().
        if (page > 0)
            device.newPage();
        paintPage(canvas, page);
    }
    painter.end();
    return {};
}

Status Report::writePdf(const QString& path) const
{
    if (m_def.figures.isEmpty()) {
        // PdfDocument gets the page in points but is drawn in 300 dpi pixels, 1 mm ≈ 11.81 pixels.
        const QSizeF a4 = QPageSize(QPageSize::A4).sizePoints();
        PdfDocument pdf(path, m_def.orientation == QPageLayout::Landscape ? a4.transposed() : a4,
                        kPdfResolution);
        pdf.setTitle(m_def.title);
        pdf.setCreator(QStringLiteral("Velmor Arvo"));
        const double dotsPerMm = kPdfResolution / 25.4;
        pdf.setLineWidth(0.2 * dotsPerMm);
        PdfCanvas canvas(pdf, m_def, dotsPerMm);
        // Drawing stops at the first unsupported text; pdf is destroyed at the end of this block,
        // before QPdfWriter opens the same path.
        for (int page = 0; page < pageCount() && pdf.supported(); ++page) {
            pdf.newPage();
            paintPage(canvas, page);
        }
        if (pdf.supported())
            return pdf.finish();
        // Text this writer cannot embed: QPdfWriter writes the file instead.
    }
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(m_def.title);
    writer.setCreator(QStringLiteral("Velmor Arvo"));
    const Status rendered = render(writer);
    if (!rendered)
        return rendered;
    if (!QFileInfo::exists(path))
        return Error{QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path), {}};
    return {};
}

Status Report::print(QPrinter& printer) const
{
    // Full page puts the origin at the paper's corner, matching the zero-margin layout in
    // render().
    printer.setFullPage(true);
    return render(printer);
}

void Report::preview(QWidget* parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageOrientation(m_def.orientation);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_def.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { (void)print(*target); });
    dialog.exec();
}

} // namespace arvo::report
