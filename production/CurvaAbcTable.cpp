/*
 * Manages the shared work table curvaabc. Callers hold a server-wide named lock by keeping a
 * CurvaAbcLock in scope: take calls GET_LOCK, and the destructor releases the lock only if take
 * succeeded. replaceCurvaAbc rewrites the table in one transaction with multi-row inserts,
 * recomputeCurvaAbcTotals adds up the stored columns again, and readCurvaAbc returns the table
 * joined with the sellers' nicknames.
 */
#include "production/CurvaAbcTable.h"

namespace arvo {

namespace {

QString lockName(Db& db)
{
    // Named locks are server-wide: the database name keeps two databases apart.
    return (QStringLiteral("arvo_curvaabc_") + db.databaseName()).left(64);
}

// Rows per insert statement: keeps each statement well under the server's packet limit.
constexpr int kBatch = 500;

} // namespace

CurvaAbcLock::~CurvaAbcLock()
{
    // The release result is discarded, because a destructor has no way to report it.
    if (m_held)
        (void)m_db.scalar(QStringLiteral("SELECT RELEASE_LOCK(:n)"),
                          {{QStringLiteral("n"), lockName(m_db)}});
}

Status CurvaAbcLock::take(int timeoutSeconds)
{
    // A second take on an object that already holds the lock succeeds at once, without another
    // GET_LOCK.
    if (m_held)
        return {};
    auto got = m_db.scalar(QStringLiteral("SELECT GET_LOCK(:n, :t)"),
                           {{QStringLiteral("n"), lockName(m_db)}, {QStringLiteral("t"), timeoutSeconds}});
    if (!got)
        return got.error();
    // GET_LOCK returns 1 when acquired, 0 on timeout and NULL on error. Anything other than 1
    // gives the user message, with the lock name as detail.
    if (got->toInt() != 1)
        return Error{QStringLiteral("A Curva ABC está sendo gerada em outra estação. Tente novamente "
                                    "em instantes."),
                     lockName(m_db)};
    m_held = true;
    return {};
}

Status replaceCurvaAbc(Db& db, const QList<CurvaAbcLine>& lines, bool locked)
{
    CurvaAbcLock lock(db);
    if (!locked) {
        if (auto st = lock.take(); !st)
            return st;
    }
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The delete and every insert run in one transaction, so returning before commit abandons the
    // delete as well.
    if (auto st = db.exec(QStringLiteral("delete from curvaabc")); !st)
        return st.error();
    // Batches of kBatch rows: 1200 lines give inserts of 500, 500 and 200 rows.
    for (qsizetype first = 0; first < lines.size(); first += kBatch) {
        QStringList tuples;
        Params params;
        const qsizetype last = std::min<qsizetype>(lines.size(), first + kBatch);
        for (qsizetype i = first; i < last; ++i) {
            const CurvaAbcLine& l = lines[i];
            // Parameter prefixes restart in each statement (r0_ to r499_). A row binds vendedor as
            // r0_v and its nine values as r0_0 to r0_8, the last being total().
            const QString p = QStringLiteral("r%1_").arg(i - first);
            const double values[] = {l.pme, l.indiv, l.adesao, l.automovel, l.re,
                                     l.consorcio, l.cartao, l.vidas, l.total()};
            QStringList names{QLatin1Char(':') + p + QLatin1Char('v')};
            params.insert(p + QLatin1Char('v'), l.vendedor);
            for (int c = 0; c < 9; ++c) {
                names << QStringLiteral(":%1%2").arg(p).arg(c);
                params.insert(p + QString::number(c), values[c]);
            }
            tuples << QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        auto st = db.exec(QStringLiteral("insert into curvaabc (vendedor,pme,indiv,adesao,auto,re,"
                                         "consorcio,cartao,vidas,total) values ") +
                              tuples.join(QLatin1Char(',')),
                          params);
        if (!st)
            return st.error();
    }
    return tx.commit();
}

Status recomputeCurvaAbcTotals(Db& db)
{
    // Runs as a single statement with no lock of its own; generalAbc calls it while holding the
    // lock.
    auto st = db.exec(QStringLiteral(
        "update curvaabc set total = coalesce(pme,0)+coalesce(indiv,0)+coalesce(adesao,0)+"
        "coalesce(auto,0)+coalesce(re,0)+coalesce(consorcio,0)+coalesce(cartao,0)+"
        "coalesce(vidas,0)"));
    if (!st)
        return st.error();
    return {};
}

Result<Rows> readCurvaAbc(Db& db)
{
    // The inner join drops rows whose seller has no fornecedores row; ties on total are ordered by
    // nickname.
    return db.select(QStringLiteral(
        "select C.vendedor,C.pme,C.indiv,C.adesao,C.auto,C.re,C.consorcio,C.cartao,C.vidas,"
        "F.apelido,C.total from curvaabc C join fornecedores F on C.vendedor=F.codigo "
        "order by C.total desc, F.apelido"));
}

} // namespace arvo
