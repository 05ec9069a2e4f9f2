/*
 * Deletes one keyed row of a given table, first locking it and appending an audit entry the caller
 * builds from its values, all in one transaction.
 */
#include "finance/FinanceAudit.h"

namespace arvo {

Status deleteWithAudit(Db& db, const QString& table, qint64 codigo,
                       const std::function<AuditEntry(const Row&)>& audit)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // `table` is one of the program's own names, never typed text.
    auto row = db.selectOne(QStringLiteral("SELECT * FROM %1 WHERE codigo = :c FOR UPDATE").arg(table),
                            {{QStringLiteral("c"), codigo}});
    if (!row)
        return row.error();
    // A missing row ends the transaction with nothing written, and the call reports success.
    if (!row->has_value())
        return tx.commit();
    if (auto a = writeAudit(db, audit(**row)); !a)
        return a;
    auto done = db.exec(QStringLiteral("DELETE FROM %1 WHERE codigo = :c").arg(table),
                        {{QStringLiteral("c"), codigo}});
    if (!done)
        return done.error();
    return tx.commit();
}

} // namespace arvo
