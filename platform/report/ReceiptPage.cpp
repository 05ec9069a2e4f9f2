/*
 * Draws a one-page receipt with QPainter on any paged paint device, placing every box in
 * millimetres and converting with the device's dots per millimetre. writeReceiptPdf and
 * previewReceipt both go through renderReceipt: the first on a 300 dpi QPdfWriter, the second on a
 * high-resolution printer that the preview dialog repaints whenever it asks.
 */
#include "platform/report/ReceiptPage.h"

#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace arvo::report {

Status renderReceipt(QPagedPaintDevice& device, const ReceiptPage& r)
{
    // The layout is set before begin() so the painter opens on an A4 sheet with no margins, and
    // (0,0) is the sheet's corner.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        return Error{QStringLiteral("Não foi possível iniciar a impressão do recibo."), {}};
    // Dots per millimetre: at 300 dpi this is 300 / 25.4 ≈ 11.81, so a 10 mm box is about 118
    // device pixels.
    const double d = device.logicalDpiX() / 25.4;
    auto rect = [d](double x, double y, double w, double h) {
        return QRectF(x * d, y * d, w * d, h * d);
    };
    QPen pen = p.pen();
    pen.setWidthF(0.3 * d);
    p.setPen(pen);

    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPointSizeF(11);
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(16);

    // A frame around the receipt, the upper half of the page.
    p.drawRect(rect(15, 15, 180, 140));
    p.setFont(title);
    p.drawText(rect(20, 22, 170, 10), Qt::AlignHCenter | Qt::AlignVCenter, r.title);
    p.setFont(bold);
    p.drawText(rect(20, 36, 170, 7), Qt::AlignRight | Qt::AlignVCenter, r.amount);
    p.setFont(normal);
    // Only the body wraps and justifies; every other text is one line centred vertically in its
    // box.
    p.drawText(rect(25, 50, 160, 40), Qt::AlignJustify | Qt::AlignTop | Qt::TextWordWrap, r.body);
    p.drawText(rect(20, 98, 165, 7), Qt::AlignRight | Qt::AlignVCenter, r.dateLine);
    p.drawLine(QPointF(55 * d, 128 * d), QPointF(155 * d, 128 * d));
    p.drawText(rect(20, 129, 170, 6), Qt::AlignHCenter | Qt::AlignVCenter, r.signature);
    p.drawText(rect(20, 135, 170, 6), Qt::AlignHCenter | Qt::AlignVCenter, r.signatureDoc);
    p.end();
    return {};
}

Status writeReceiptPdf(const QString& path, const ReceiptPage& receipt)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(receipt.title);
    writer.setCreator(QStringLiteral("Velmor Arvo"));
    if (auto st = renderReceipt(writer, receipt); !st)
        return st;
    // The painter gives no write status, so the file's existence is taken as the sign that it was
    // written.
    if (!QFileInfo::exists(path))
        return Error{QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path), {}};
    return {};
}

void previewReceipt(const ReceiptPage& receipt, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts the origin at the paper's corner rather than the printable area, matching the
    // zero-margin layout.
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(receipt.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&receipt](QPrinter* target) { (void)renderReceipt(*target, receipt); });
    dialog.exec();
}

} // namespace arvo::report
