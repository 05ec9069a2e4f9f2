#pragma once

#include "platform/db/Result.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

namespace arvo::report {

enum class Align;

/// A PDF file of text and straight lines, written directly. QPdfWriter writes a positioning
/// operator for every glyph (a 2,500-page listing becomes ~160 MB of page content to compress);
/// this writes one operator per text, with the same fonts embedded (TrueType, only the glyphs
/// used) and the same shaping, so the pages look the same.
///
/// Coordinates are device pixels at `resolution` dots per inch from the page's top-left corner,
/// as on a QPdfWriter with that resolution. Text is placed as QPainter::drawText(rect,
/// align | Qt::AlignVCenter | Qt::TextSingleLine) places it, clipped to the rectangle when it
/// does not fit.
///
/// Some text cannot be written this way (a font without TrueType outlines, right-to-left text,
/// glyphs that cannot be traced to their characters); then supported() turns false and the
/// caller writes the document with QPdfWriter instead.
class PdfDocument
{
public:
    PdfDocument(const QString& path, const QSizeF& pagePoints, int resolution);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void setTitle(const QString& title);
    void setCreator(const QString& creator);

    /// Registers a font; the handle selects it with setFont().
    int addFont(const QFont& font);
    void setFont(int handle);

    void newPage();
    void drawText(const QRectF& rect, Align align, const QString& text);
    void drawLine(const QPointF& from, const QPointF& to);
    void setLineWidth(double width);

    bool supported() const;
    /// Writes what is left (fonts, page tree, cross-reference table) and closes the file.
    Status finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace arvo::report
