/*
 * Maps a `LedgerReceipt` onto a `report::ReceiptPage` and hands it to the shared receipt renderer,
 * PDF writer or preview; the three entry points differ only in where the page goes.
 */
#include "commissions/screens/LedgerReceiptPrint.h"

#include "platform/report/ReceiptPage.h"

namespace arvo {

namespace {

report::ReceiptPage page(const LedgerReceipt& r)
{
    // Fields are given by position, so this order must follow the page type's members.
    return {r.title, r.amount, r.body, r.dateLine, r.signature, r.cpf};
}

} // namespace

Status renderLedgerReceipt(QPagedPaintDevice& device, const LedgerReceipt& receipt)
{
    return report::renderReceipt(device, page(receipt));
}

Status writeLedgerReceiptPdf(const QString& path, const LedgerReceipt& receipt)
{
    return report::writeReceiptPdf(path, page(receipt));
}

void previewLedgerReceipt(const LedgerReceipt& receipt, QWidget* parent)
{
    report::previewReceipt(page(receipt), parent);
}

} // namespace arvo
