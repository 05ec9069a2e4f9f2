#pragma once

#include "commissions/LedgerReceipt.h"
#include "platform/db/Result.h"

class QPagedPaintDevice;
class QWidget;

namespace arvo {

/// Draws the producer's receipt on one portrait A4 page: title, amount, the body text, the date
/// line, the signature line with the producer's nickname and CPF. Laid out in millimetres.
Status renderLedgerReceipt(QPagedPaintDevice& device, const LedgerReceipt& receipt);

/// Writes the receipt as a PDF file.
Status writeLedgerReceiptPdf(const QString& path, const LedgerReceipt& receipt);

/// The print preview of the receipt, from which the user prints. Modal.
void previewLedgerReceipt(const LedgerReceipt& receipt, QWidget* parent);

} // namespace arvo
