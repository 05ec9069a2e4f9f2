#pragma once

#include "platform/db/Result.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace arvo::report {

/// The texts of a printed receipt, in the order they stand on the page.
struct ReceiptPage
{
    QString title;        ///< "RECIBO - Nº: 00042/2024"
    QString amount;       ///< "Valor R$ 1.234,56"
    QString body;
    QString dateLine;     ///< "São Luís, 05 de março de 2024"
    QString signature;    ///< who signs
    QString signatureDoc; ///< the signer's document, under the signature
};

/// Draws the receipt on one portrait A4 page: title, amount, the body text, the date line,
/// the signature line with the signer and the document. Laid out in millimetres.
Status renderReceipt(QPagedPaintDevice& device, const ReceiptPage& receipt);

/// Writes the receipt as a PDF file.
Status writeReceiptPdf(const QString& path, const ReceiptPage& receipt);

/// The print preview of the receipt, from which the user prints. Modal.
void previewReceipt(const ReceiptPage& receipt, QWidget* parent);

} // namespace arvo::report
