#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace arvo {

/// Takes the next receipt number: parametros.recibo + 1, stored back. One atomic statement,
/// so two seats never get the same number; every receipt of the office (the seller ledger's
/// and the receipt screen's) counts on the same counter.
Result<int> nextReceiptNumber(Db& db);

/// The date as receipts write it: "05 de março de 2024".
QString longDate(const QDate& date);

} // namespace arvo
