/*
 * Audit rows are turned into named parameters cut to their column widths, then appended to rastro,
 * either through the procedure sp_i_rastro or with a parameterised insert. writeAudits builds one
 * multi-row insert text from the same parameters. auditParams is the one place the widths are
 * applied, so every way stores the same values. kProcedureNames fixes the order used both for the
 * procedure call and for each value group of the batch insert.
 */
#include "core/Audit.h"

#include <QStringList>

namespace arvo {

AuditStamp AuditStamp::at(const QDateTime& moment)
{
    // The time is always eight characters, so cutting hora to 10 in auditParams never shortens it.
    return {moment.date(), moment.time().toString(QStringLiteral("HH:mm:ss"))};
}

namespace {

// Parameter names in the order the procedure takes them.
const QStringList kProcedureNames{"r_data",      "r_hora",       "r_operador",
                                  "r_rotina",    "r_operacao",   "r_historico",
                                  "r_favorecido", "r_valor",      "r_obs"};

Params auditParams(const AuditEntry& e)
{
    // Only texts are cut; favorecido and valor pass through whole. left() keeps a shorter text as
    // it is, so a 17-character rotina keeps its first 15 characters.
    return {{"r_data", e.stamp.date},
            {"r_hora", e.stamp.time.left(10)},
            {"r_operador", e.operador.left(30)},
            {"r_rotina", e.rotina.left(15)},
            {"r_operacao", e.operacao.left(1)},
            {"r_historico", e.historico.left(70)},
            {"r_favorecido", e.favorecido},
            {"r_valor", e.valor},
            {"r_obs", e.obs.left(70)}};
}

} // namespace

Status writeAudit(Db& db, const AuditEntry& entry, AuditWay way)
{
    const Params params = auditParams(entry);
    if (way == AuditWay::Procedure)
        return db.call(QStringLiteral("sp_i_rastro"), kProcedureNames, params);
    auto inserted = db.exec(
        QStringLiteral("insert into rastro (data, hora, operador, rotina, operacao, historico, "
                       "favorecido, valor, obs) values (:r_data, :r_hora, :r_operador, "
                       ":r_rotina, :r_operacao, :r_historico, :r_favorecido, :r_valor, :r_obs)"),
        params);
    if (!inserted)
        return inserted.error();
    return {};
}

Status writeAudits(Db& db, const QList<AuditEntry>& entries)
{
    // No database call is made, since an insert with an empty values list is not valid SQL.
    if (entries.isEmpty())
        return {};
    QStringList rows;
    rows.reserve(entries.size());
    for (const AuditEntry& e : entries) {
        const Params p = auditParams(e);
        QStringList values;
        // In the procedure's order, which is the insert's column order too.
        for (const QString& name : kProcedureNames) {
            const QVariant v = p.value(name);
            // A null variant, a null string (not an empty one) or an invalid date, such as a
            // default stamp's, becomes the SQL word NULL instead of a quoted value.
            const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
                              (v.typeId() == QMetaType::QDate && !v.toDate().isValid());
            values << (null ? QStringLiteral("NULL") : db.quote(v));
        }
        // Each entry becomes one "(v1,...,v9)" group, and the groups are joined by commas after a
        // single values keyword.
        rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return db.execRaw(QStringLiteral("insert into rastro (data, hora, operador, rotina, operacao, "
                                     "historico, favorecido, valor, obs) values ") +
                      rows.join(QLatin1Char(',')));
}

} // namespace arvo
