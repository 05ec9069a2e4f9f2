/*
 * Runs the payables consultation. conditions turns a PayableFilter into WHERE clauses and their
 * parameters, payablesListSql adds the column list and the ordering, and consultPayables fills in
 * a missing date from the server. It refreshes late charges before selecting, so atraso and
 * valoratraso are current, and then totals the rows. payableTotals reads rows by column position
 * in kListColumns, so that order must be kept.
 */
#include "finance/PayablesQuery.h"

#include "finance/Payables.h"
#include "platform/db/SqlLike.h"

#include <QStringList>

namespace arvo {

namespace {

// payableTotals relies on these positions: 3 vencto, 4 valor, 9 valoratraso, 12 pgto, 14
// valorpago. The inner JOIN drops documents whose creditor row is missing.
const char* const kListColumns =
    "SELECT F.nome, D.doc, D.emissao, D.vencto, D.valor, D.tipo, D.localcob, D.cod, D.atraso, "
    "D.valoratraso, D.juros1, D.multa1, D.pgto, D.obs, D.valorpago, D.percjuros, D.multa, "
    "D.juros, D.desconto, D.Autorizado, D.DataAutorizacao, D.AutorizadoPor, D.fornecedor "
    "FROM fornecedores F JOIN docpagar D ON D.fornecedor = F.codigo";

QStringList conditions(const PayableFilter& f, Params& p)
{
    QStringList where;
    // Overdue and Due split the open documents at `today`, so a document due today counts as Due.
    // All is limited to paid documents only when a payment date range is given.
    switch (f.option) {
    case PayableOption::Overdue:
        where << QStringLiteral("D.pgto IS NULL") << QStringLiteral("D.vencto < :today");
        break;
    case PayableOption::Due:
        where << QStringLiteral("D.pgto IS NULL") << QStringLiteral("D.vencto >= :today");
        break;
    case PayableOption::Open:
        where << QStringLiteral("D.pgto IS NULL");
        break;
    case PayableOption::All:
        if (listsPayments(f))
            where << QStringLiteral("D.pgto IS NOT NULL");
        break;
    }
    // :today is bound only for the two options whose clauses use it.
    if (f.option == PayableOption::Overdue || f.option == PayableOption::Due)
        p.insert(QStringLiteral("today"), f.today);
    auto range = [&](const QString& column, const QString& name, const QDate& from,
                     const QDate& to) { appendDateRange(where, p, column, name, from, to); };
    range(QStringLiteral("D.emissao"), QStringLiteral("emissao"), f.issuedFrom, f.issuedTo);
    range(QStringLiteral("D.vencto"), QStringLiteral("vencto"), f.dueFrom, f.dueTo);
    range(QStringLiteral("D.pgto"), QStringLiteral("pgto"), f.paidFrom, f.paidTo);
    if (f.fornecedor) {
        where << QStringLiteral("D.fornecedor = :fornecedor");
        p.insert(QStringLiteral("fornecedor"), *f.fornecedor);
    }
    if (const QString tipo = f.tipo.trimmed().left(2); !tipo.isEmpty()) {
        where << QStringLiteral("D.tipo = :tipo");
        p.insert(QStringLiteral("tipo"), tipo);
    }
    // A prefix match: "3.1" finds 3.1 as well as 3.1.05.
    if (const QString plano = f.plconta.trimmed(); !plano.isEmpty()) {
        where << QStringLiteral("D.plconta LIKE :plconta");
        p.insert(QStringLiteral("plconta"), likeEscaped(plano) + u'%');
    }
    // Document number, value, authorisation and vale filters are ignored for every option except
    // All.
    if (f.option == PayableOption::All) {
        if (const QString doc = f.doc.trimmed(); !doc.isEmpty()) {
            where << QStringLiteral("D.doc LIKE :doc");
            p.insert(QStringLiteral("doc"), likeEscaped(doc) + u'%');
        }
        if (f.valor) {
            where << QStringLiteral("ROUND(D.valor, 2) = ROUND(:valor, 2)");
            p.insert(QStringLiteral("valor"), *f.valor);
        }
        if (const QString a = f.autorizacao.trimmed(); !a.isEmpty()) {
            where << QStringLiteral("D.autorizacao = :autorizacao");
            p.insert(QStringLiteral("autorizacao"), a);
        }
        if (f.vale)
            where << QStringLiteral("D.vale = 'S'");
    }
    return where;
}

} // namespace

bool listsPayments(const PayableFilter& f)
{
    return f.option == PayableOption::All && (f.paidFrom.isValid() || f.paidTo.isValid());
}

BoundSql payablesListSql(const PayableFilter& f)
{
    BoundSql out;
    const QStringList where = conditions(f, out.params);
    // A payment range takes precedence over an issue range, and otherwise rows are ordered by due
    // date; D.cod as the last key fixes the order among ties.
    QString order = QStringLiteral(" ORDER BY D.vencto, F.nome, D.cod");
    if (listsPayments(f))
        order = QStringLiteral(" ORDER BY D.pgto, D.cod");
    else if (f.issuedFrom.isValid() || f.issuedTo.isValid())
        order = QStringLiteral(" ORDER BY D.emissao, D.cod");
    out.sql = QString::fromLatin1(kListColumns) +
              (where.isEmpty() ? QString()
                               : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
              order;
    return out;
}

// Sums in cents. Overdue uses valoratraso when it is set and valor otherwise, settled sums
// valorpago, and total sums valor of every row. Example: overdue 100 with charges 103, due 50,
// paid 80 with 82 paid gives overdue 103, due 50, open 153, settled 82, total 230.
PayableTotals payableTotals(const Rows& rows, const QDate& today)
{
    auto cents = [](const QVariant& v) { return qRound64(v.toDouble() * 100.0); };
    qint64 overdue = 0, due = 0, settled = 0, total = 0;
    for (const Row& r : rows) {
        const qint64 valor = cents(r.value(4));
        total += valor;
        if (r.value(12).isNull()) {
            if (r.value(3).toDate() < today)
                overdue += r.value(9).isNull() ? valor : cents(r.value(9));
            else
                due += valor;
        } else {
            settled += cents(r.value(14));
        }
    }
    PayableTotals t;
    t.overdue = overdue / 100.0;
    t.due = due / 100.0;
    t.open = (overdue + due) / 100.0;
    t.settled = settled / 100.0;
    t.total = total / 100.0;
    return t;
}

// The filter is taken by value so that a missing date can be filled from the server's date.
Result<PayableConsult> consultPayables(Db& db, PayableFilter filter)
{
    if (!filter.today.isValid()) {
        auto today = serverToday(db);
        if (!today)
            return today.error();
        filter.today = *today;
    }
    if (auto refreshed = refreshLateCharges(db); !refreshed)
        return refreshed.error();
    const BoundSql list = payablesListSql(filter);
    auto rows = db.select(list.sql, list.params);
    if (!rows)
        return rows.error();
    PayableConsult out;
    out.rows = std::move(*rows);
    out.totals = payableTotals(out.rows, filter.today);
    out.today = filter.today;
    return out;
}

} // namespace arvo
