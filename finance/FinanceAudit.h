#pragma once

#include "core/Audit.h"
#include "platform/db/Db.h"

#include <functional>

namespace arvo {

/// Deletes row `codigo` of `table` (key `codigo`) after appending the audit row `audit` makes
/// from it, in one transaction. A row already gone is not an error and writes nothing.
Status deleteWithAudit(Db& db, const QString& table, qint64 codigo,
                       const std::function<AuditEntry(const Row&)>& audit);

} // namespace arvo
