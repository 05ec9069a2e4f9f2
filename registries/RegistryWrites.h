#pragma once

// What the registries' saves and deletes share: the audit row of a change, the delete that
// writes it, and the check that a record is not referenced before it goes.

#include "core/Audit.h"

#include <optional>

namespace arvo {

/// The audit row of a registry change, stamped now: the record's name, key and document.
AuditEntry registryAudit(const QString& routine, const QString& operation, const QString& name,
                         qint64 key, const QString& document, const QString& user);

/// Excluir: writes `audit`, then runs `deleteSql` with :codigo = `key`, in one transaction.
Status deleteWithAudit(Db& db, const QString& deleteSql, qint64 key, const AuditEntry& audit);

/// `message` when `sql` finds a row (the record is referenced elsewhere); nothing otherwise.
Result<std::optional<QString>> usedElsewhere(Db& db, const QString& sql, const Params& params,
                                             const QString& message);

} // namespace arvo
