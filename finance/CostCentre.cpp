/*
 * Lists, adds and removes the cost-centre allocations of one payable or cash movement. Rows are
 * matched by document and type, plus the creditor when the host has one or the date when it does
 * not. insertAllocation writes the allocation and its audit row in one transaction.
 * deleteAllocation leaves the locking, auditing and deleting to deleteWithAudit and only builds
 * the audit entry from the removed row.
 */
#include "finance/CostCentre.h"

#include "finance/FinanceAudit.h"

namespace arvo {

namespace {

// Routine name written into every audit row of this file.
const QString kRoutine = QStringLiteral("CENTRO CUSTO");

} // namespace

Result<Rows> listAllocations(Db& db, const CostCentreHost& host)
{
    Params p{{QStringLiteral("doc"), host.documento}, {QStringLiteral("tipo"), host.tipo}};
    QString where;
    // A payable is matched by its creditor and a cash movement by its date, so the same document
    // can appear under different hosts.
    if (host.favorecido) {
        where = QStringLiteral("favorecido = :fav");
        p.insert(QStringLiteral("fav"), *host.favorecido);
    } else {
        where = QStringLiteral("data = :data");
        p.insert(QStringLiteral("data"), host.data);
    }
    return db.select(QStringLiteral("SELECT * FROM centrocusto WHERE ") + where +
                         QStringLiteral(" AND documento = :doc AND tipo = :tipo ORDER BY codigo"),
                     p);
}

Result<qint64> insertAllocation(Db& db, const CostCentreHost& host, const QString& sigla,
                                double amount, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Type "R" stores the amount in `entrada` and leaves `saida` NULL. Any other type does the
    // reverse.
    const bool in = host.tipo == QLatin1String("R");
    // Stored values are cut to fit: sigla upper-cased to 2 characters, history to 80, document to
    // 15. A host without a creditor stores 0.
    auto done = db.exec(QStringLiteral("INSERT INTO centrocusto (sigla_transp, data, historico, "
                                       "tipo, entrada, saida, favorecido, documento) VALUES "
                                       "(:sigla, :data, :hist, :tipo, :entrada, :saida, :fav, "
                                       ":doc)"),
                        {{QStringLiteral("sigla"), sigla.toUpper().left(2)},
                         {QStringLiteral("data"), host.data},
                         {QStringLiteral("hist"), host.historico.left(80)},
                         {QStringLiteral("tipo"), host.tipo},
                         {QStringLiteral("entrada"), in ? QVariant(amount) : QVariant()},
                         {QStringLiteral("saida"), in ? QVariant() : QVariant(amount)},
                         {QStringLiteral("fav"), host.favorecido.value_or(0)},
                         {QStringLiteral("doc"), host.documento.left(15)}});
    if (!done)
        return done.error();
    // Read before writeAudit runs, so the id is the allocation's own row.
    auto id = db.lastInsertId();
    if (!id)
        return id.error();
    // The audit text uses the full upper-cased sigla, not the two stored characters.
    const AuditEntry e{.stamp = AuditStamp::now(),
                       .operador = user,
                       .rotina = kRoutine,
                       .operacao = QStringLiteral("I"),
                       .historico = sigla.toUpper() + QStringLiteral(" - Pagto ") + host.auditName,
                       .valor = amount,
                       .obs = {}};
    if (auto a = writeAudit(db, e); !a)
        return a.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    // The new code is returned only after the commit succeeds.
    return *id;
}

Status deleteAllocation(Db& db, qint64 codigo, const QString& reason, const QString& user)
{
    return deleteWithAudit(db, QStringLiteral("centrocusto"), codigo, [&](const Row& r) {
        // An entry's allocation carries its amount in `entrada`.
        const QVariant saida = r.value(QStringLiteral("saida"));
        return AuditEntry{
            .stamp = AuditStamp::now(),
            .operador = user,
            .rotina = kRoutine,
            .operacao = QStringLiteral("E"),
            .historico = r.value(QStringLiteral("sigla_transp")).toString() + QStringLiteral(" - ") +
                         r.value(QStringLiteral("historico")).toString(),
            .valor = saida.isNull() ? r.value(QStringLiteral("entrada")).toDouble() : saida.toDouble(),
            .obs = reason};
    });
}

} // namespace arvo
