/*
 * Gives the registries their shared write steps. registryAudit builds an entry stamped at the
 * moment of the call. deleteWithAudit stores that entry and runs the delete in one transaction.
 * usedElsewhere turns any row found by a reference query into the refusal text.
 */
#include "registries/RegistryWrites.h"

namespace arvo {

AuditEntry registryAudit(const QString& routine, const QString& operation, const QString& name,
                         qint64 key, const QString& document, const QString& user)
{
    return AuditEntry{AuditStamp::now(), user, routine, operation, name, key, 0, document};
}

Status deleteWithAudit(Db& db, const QString& deleteSql, qint64 key, const AuditEntry& audit)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written before the delete. A failure in either step returns before commit,
    // so neither change is kept.
    if (Status audited = writeAudit(db, audit); !audited)
        return audited;
    if (auto deleted = db.exec(deleteSql, {{QStringLiteral("codigo"), key}}); !deleted)
        return deleted.error();
    return tx.commit();
}

Result<std::optional<QString>> usedElsewhere(Db& db, const QString& sql, const Params& params,
                                             const QString& message)
{
    // Only whether a row exists matters, so the reference queries select a constant with limit 1.
    auto used = db.selectOne(sql, params);
    if (!used)
        return used.error();
    if (!used->has_value())
        return std::optional<QString>();
    return std::optional<QString>(message);
}

} // namespace arvo
