#include "finance/CostCentre.h"

#include "core/Audit.h"

namespace arvo {

namespace {

const QString kRoutine = QStringLiteral("CENTRO CUSTO");

} // namespace

Result<Rows> listAllocations(Db& db, const CostCentreHost& host)
{
    Params p{{QStringLiteral("doc"), host.documento}, {QStringLiteral("tipo"), host.tipo}};
    QString where;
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
    const bool in = host.tipo == QLatin1String("R");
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
    auto id = db.lastInsertId();
    if (!id)
        return id.error();
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = kRoutine;
    e.operacao = QStringLiteral("I");
    e.historico = sigla.toUpper() + QStringLiteral(" - Pagto ") + host.auditName;
    e.valor = amount;
    if (auto a = writeAudit(db, e); !a)
        return a.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    return *id;
}

Status deleteAllocation(Db& db, qint64 codigo, const QString& reason, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto row = db.selectOne(QStringLiteral("SELECT * FROM centrocusto WHERE codigo = :c"),
                            {{QStringLiteral("c"), codigo}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return tx.commit();
    const Row& r = **row;
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = kRoutine;
    e.operacao = QStringLiteral("E");
    e.historico = r.value(QStringLiteral("sigla_transp")).toString() + QStringLiteral(" - ") +
                  r.value(QStringLiteral("historico")).toString();
    // An entry's allocation carries its amount in `entrada`.
    const QVariant saida = r.value(QStringLiteral("saida"));
    e.valor = saida.isNull() ? r.value(QStringLiteral("entrada")).toDouble() : saida.toDouble();
    e.obs = reason;
    if (auto a = writeAudit(db, e); !a)
        return a;
    auto done = db.exec(QStringLiteral("DELETE FROM centrocusto WHERE codigo = :c"),
                        {{QStringLiteral("c"), codigo}});
    if (!done)
        return done.error();
    return tx.commit();
}

} // namespace arvo
