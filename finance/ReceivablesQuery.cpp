/*
 * Builds and runs the receivables consult over docreceber joined to its insurer in clientes. A
 * ReceivableFilter becomes WHERE lines with named bound values through conditions, which
 * receivablesListSql and receivablesByInsurer share, so the list and the per-insurer sums cover
 * the same documents. consultReceivables fixes the date before it builds anything, taking the
 * server's date when none is given. It then runs the list and derives the totals from the rows by
 * column position, so the list's column order and receivableTotals must change together.
 * paidOrigins and periodTotals are separate queries over docreceber with their own range
 * parameters.
 */
#include "finance/ReceivablesQuery.h"

#include "platform/db/SqlLike.h"

#include <QStringList>

namespace arvo {

namespace {

// Column order is relied on by position: receivableTotals reads vencto at 3, valor at 4, pgto at 6
// and valorpago at 7, so a new column belongs after producao.
const char* const kListColumns =
    "SELECT C.fantasia AS nome, D.doc, D.emissao, D.vencto, D.liquido AS valor, D.cod, D.pgto, "
    "D.valorpago, D.cliente, D.nf, D.parc, D.producao";

const char* const kProposalColumns =
    ", SC.nome AS segurado, FV.apelido AS vendedor, FP.fantasia AS repasse";

// LEFT joins keep documents that have no proposal and leave the three names NULL, so no row is
// dropped.
const char* const kProposalJoins =
    " LEFT JOIN seguros S ON S.codigo = D.producao"
    " LEFT JOIN seguros_clientes SC ON SC.codigo = S.segurado"
    " LEFT JOIN fornecedores FV ON FV.codigo = S.vendedor"
    " LEFT JOIN fornecedores FP ON FP.codigo = S.produtor";

// The conditions of the option and the filters, each a line of its own with bound values.
QStringList conditions(const ReceivableFilter& f, Params& p)
{
    QStringList where;
    // Overdue and Due split the open documents at :today, so a document due exactly today counts
    // as Due; All adds no condition.
    switch (f.option) {
    case ReceivableOption::Overdue:
        where << QStringLiteral("D.pgto IS NULL") << QStringLiteral("D.vencto < :today");
        break;
    case ReceivableOption::Due:
        where << QStringLiteral("D.pgto IS NULL") << QStringLiteral("D.vencto >= :today");
        break;
    case ReceivableOption::Open:
        where << QStringLiteral("D.pgto IS NULL");
        break;
    case ReceivableOption::All:
        break;
    }
    if (f.option != ReceivableOption::All)
        p.insert(QStringLiteral("today"), f.today);
    // Adds a starts-with condition only for non-blank text. The text is trimmed, its LIKE
    // wildcards are escaped by likeEscaped and a trailing % is appended, so " 12/" matches every
    // document beginning with "12/".
    auto prefix = [&](const QString& column, const QString& name, const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        where << column + QStringLiteral(" LIKE :") + name;
        p.insert(name, likeEscaped(t) + u'%');
    };
    prefix(QStringLiteral("D.doc"), QStringLiteral("doc"), f.doc);
    prefix(QStringLiteral("D.nf"), QStringLiteral("nf"), f.policy);
    // Either end of each range may be missing. The name prefixes the parameters, as in vencto_from
    // and vencto_to, so the three ranges never share a placeholder.
    auto range = [&](const QString& column, const QString& name, const QDate& from,
                     const QDate& to) { appendDateRange(where, p, column, name, from, to); };
    range(QStringLiteral("D.emissao"), QStringLiteral("emissao"), f.issuedFrom, f.issuedTo);
    range(QStringLiteral("D.vencto"), QStringLiteral("vencto"), f.dueFrom, f.dueTo);
    range(QStringLiteral("D.pgto"), QStringLiteral("pgto"), f.paidFrom, f.paidTo);
    if (f.insurer) {
        where << QStringLiteral("D.cliente = :cliente");
        p.insert(QStringLiteral("cliente"), *f.insurer);
    }
    if (f.administrator) {
        where << QStringLiteral("D.adma = :adma");
        p.insert(QStringLiteral("adma"), *f.administrator);
    }
    // Only the first two characters of the trimmed type are bound, so a list entry "OU - OUTRO"
    // filters on "OU"; a blank type adds nothing.
    if (const QString tipo = f.tipo.trimmed().left(2); !tipo.isEmpty()) {
        where << QStringLiteral("D.tipo = :tipo");
        p.insert(QStringLiteral("tipo"), tipo);
    }
    return where;
}

// An empty list gives an empty string, so callers can append the result whatever it holds.
QString whereClause(const QStringList& where)
{
    return where.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

} // namespace

// An end that is an invalid QDate is left out, so a valid to alone gives only an upper bound; both
// bounds are inclusive.
void appendDateRange(QStringList& where, Params& params, const QString& column,
                     const QString& name, const QDate& from, const QDate& to)
{
    if (from.isValid()) {
        where << column + QStringLiteral(" >= :") + name + QStringLiteral("_from");
        params.insert(name + QStringLiteral("_from"), from);
    }
    if (to.isValid()) {
        where << column + QStringLiteral(" <= :") + name + QStringLiteral("_to");
        params.insert(name + QStringLiteral("_to"), to);
    }
}

BoundSql receivablesListSql(const ReceivableFilter& f)
{
    BoundSql out;
    const QString columns = QString::fromLatin1(kListColumns) +
                            (f.withProposal ? QString::fromLatin1(kProposalColumns) : QString());
    const QString joins = f.withProposal ? QString::fromLatin1(kProposalJoins) : QString();
    // This path ignores the option, texts, ranges and ids, binds only :today and returns before
    // conditions is called.
    if (f.overdue180) {
        // Due more than 180 days ago, counted in days (not as a number of the date).
        out.sql = columns + QStringLiteral(" FROM clientes C JOIN docreceber D ON D.cliente = "
                                           "C.codigo") +
                  joins +
                  QStringLiteral(" WHERE D.pgto IS NULL AND D.vencto < :today - INTERVAL 180 DAY"
                                 " GROUP BY C.fantasia, D.doc, D.nf ORDER BY C.fantasia, D.doc");
        out.params.insert(QStringLiteral("today"), f.today);
        return out;
    }
    const QStringList where = conditions(f, out.params);
    // Read from the documents, each finding its insurer: left to itself the server starts from
    // the insurers and walks all their documents through the (cliente, doc) index (four times
    // slower for the open documents). Only a document prefix is served better that way.
    const QString from =
        f.doc.trimmed().isEmpty()
            ? QStringLiteral(" FROM docreceber D STRAIGHT_JOIN clientes C ON C.codigo = D.cliente")
            : QStringLiteral(" FROM clientes C JOIN docreceber D ON D.cliente = C.codigo");
    // D.cod breaks ties, so rows with the same due date keep a fixed order; breakByInsurer puts
    // the insurer's name first.
    out.sql = columns + from + joins + whereClause(where) +
              (f.breakByInsurer ? QStringLiteral(" ORDER BY C.fantasia, D.vencto, D.cod")
                                : QStringLiteral(" ORDER BY D.vencto, D.cod"));
    return out;
}

Result<QDate> serverToday(Db& db)
{
    // The date comes from the database server, not from the client's clock, so every seat judges
    // overdue against the same day.
    auto today = db.scalar(QStringLiteral("SELECT CURDATE()"));
    if (!today)
        return today.error();
    return today->toDate();
}

ReceivableTotals receivableTotals(const Rows& rows, const QDate& today)
{
    qint64 overdue = 0, due = 0, settled = 0, total = 0;
    for (const Row& r : rows) {
        // Sums are kept in whole cents: 10.10 becomes 1010 through qRound64, so adding many rows
        // causes no binary drift, and the division by 100 happens only at the end.
        const qint64 net = qRound64(r.value(4).toDouble() * 100.0);
        total += net;
        // A row with no valid payment date is open. It counts as overdue when its due date is
        // before today, and as due otherwise. A settled row adds its valorpago, not its net.
        // Example: net 100.00, unpaid and due yesterday, adds 10000 to overdue; net 50.00 paid as
        // 48.00 adds 4800 to settled; total takes both nets.
        if (r.value(6).isNull() || !r.value(6).toDate().isValid()) {
            (r.value(3).toDate() < today ? overdue : due) += net;
        } else {
            settled += qRound64(r.value(7).toDouble() * 100.0);
        }
    }
    ReceivableTotals t;
    t.overdue = overdue / 100.0;
    t.due = due / 100.0;
    t.open = (overdue + due) / 100.0;
    t.settled = settled / 100.0;
    t.total = total / 100.0;
    return t;
}

Result<ReceivableConsult> consultReceivables(Db& db, ReceivableFilter filter)
{
    // The filter is a copy, so setting its date here leaves the caller's filter invalid, while the
    // SQL and the totals use one day.
    if (!filter.today.isValid()) {
        auto today = serverToday(db);
        if (!today)
            return today.error();
        filter.today = *today;
    }
    const BoundSql list = receivablesListSql(filter);
    auto rows = db.select(list.sql, list.params);
    if (!rows)
        return rows.error();
    ReceivableConsult out;
    out.rows = std::move(*rows);
    out.totals = receivableTotals(out.rows, filter.today);
    out.today = filter.today;
    return out;
}

// Uses the same date rule and the same conditions as the consult but sums liquido per insurer
// name; withProposal and breakByInsurer play no part here.
Result<Rows> receivablesByInsurer(Db& db, ReceivableFilter filter)
{
    if (!filter.today.isValid()) {
        auto today = serverToday(db);
        if (!today)
            return today.error();
        filter.today = *today;
    }
    Params params;
    QString where;
    if (filter.overdue180) {
        where = QStringLiteral(" WHERE D.pgto IS NULL AND D.vencto < :today - INTERVAL 180 DAY");
        params.insert(QStringLiteral("today"), filter.today);
    } else {
        where = whereClause(conditions(filter, params));
    }
    return db.select(QStringLiteral("SELECT C.fantasia AS nome, SUM(D.liquido) AS valor "
                                    "FROM clientes C JOIN docreceber D ON D.cliente = C.codigo") +
                         where + QStringLiteral(" GROUP BY C.fantasia ORDER BY C.fantasia"),
                     params);
}

Result<QStringList> paidOrigins(Db& db, const QDate& from, const QDate& to,
                                std::optional<qint64> insurer,
                                std::optional<qint64> administrator)
{
    // BETWEEN includes both ends, so documents paid on from and on to both count.
    QString sql = QStringLiteral("SELECT docorigem FROM docreceber WHERE pgto BETWEEN :de AND :ate");
    Params p{{QStringLiteral("de"), from}, {QStringLiteral("ate"), to}};
    if (insurer) {
        sql += QStringLiteral(" AND cliente = :cliente");
        p.insert(QStringLiteral("cliente"), *insurer);
    }
    if (administrator) {
        sql += QStringLiteral(" AND adma = :adma");
        p.insert(QStringLiteral("adma"), *administrator);
    }
    // Grouping lists each origin once; a NULL origin forms its own group and is skipped below.
    auto rows = db.select(sql + QStringLiteral(" GROUP BY docorigem ORDER BY docorigem"), p);
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        if (!r.value(0).isNull())
            out << r.value(0).toString();
    return out;
}

Result<PeriodTotals> periodTotals(Db& db, const QDate& dueFrom, const QDate& dueTo,
                                  std::optional<qint64> insurer)
{
    QString sql = QStringLiteral("SELECT SUM(liquido), SUM(CASE WHEN pgto IS NOT NULL THEN "
                                 "valorpago END) FROM docreceber WHERE vencto BETWEEN :de AND :ate");
    Params p{{QStringLiteral("de"), dueFrom}, {QStringLiteral("ate"), dueTo}};
    if (insurer) {
        sql += QStringLiteral(" AND cliente = :cliente");
        p.insert(QStringLiteral("cliente"), *insurer);
    }
    auto row = db.selectOne(sql, p);
    if (!row)
        return row.error();
    PeriodTotals t;
    if (row->has_value()) {
        t.total = (*row)->value(0).toDouble();
        t.paid = (*row)->value(1).toDouble();
    }
    return t;
}

} // namespace arvo
