#pragma once

#include "platform/db/Db.h"

namespace arvo {

/// Takes the next receipt number: parametros.recibo + 1, stored back. One atomic statement,
/// so two seats never get the same number; every receipt of the office (the seller ledger's
/// and the receipt screen's) counts on the same counter.
Result<int> nextReceiptNumber(Db& db);

} // namespace arvo
