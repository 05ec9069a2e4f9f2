/*
 * Lists, posts, changes and deletes cash-book movements, each with an audit row under
 * "FINANCEIRO". recordMovement posts the movement on its account and, when a contra account is
 * given, the opposite posting on that account. Both go through postSide, which writes the cash row
 * and then its audit row, all in one transaction with one shared stamp. changeMovement writes its
 * audit row before the update. deleteMovement hands the row lookup and deletion to deleteWithAudit
 * and builds the audit entry from the stored row.
 */
#include "finance/CashBookEntries.h"

#include "finance/CashBook.h"
#include "finance/FinanceAudit.h"

namespace arvo {

namespace {

const QString kRoutine = QStringLiteral("FINANCEIRO");

// The history reads "conta - doc historico". The observation is "C " or "D ", then the date as
// dd/MM/yyyy, then the chart account.
AuditEntry movementAudit(const CashMovement& m, const QString& conta, bool credit,
                         const QString& op, const QString& user, const AuditStamp& stamp)
{
    return AuditEntry{.stamp = stamp,
                      .operador = user,
                      .rotina = kRoutine,
                      .operacao = op,
                      .historico = conta + QStringLiteral(" - ") + m.doc + QStringLiteral(" ") +
                                   m.historico,
                      .valor = m.valor,
                      .obs = (credit ? QStringLiteral("C ") : QStringLiteral("D ")) +
                             m.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ") +
                             m.planoconta};
}

// `credit` decides which column receives the amount; the other stays 0. Example: a value of 150
// with `credit` false gives tipo "D", debito 150 and credito 0.
Result<qint64> postSide(Db& db, const CashMovement& m, const QString& conta, bool credit,
                        const QString& user, const AuditStamp& stamp)
{
    CashEntry e;
    e.conta = conta;
    e.data = m.data;
    e.doc = m.doc;
    e.docorigem = m.docorigem;
    e.historico = m.historico;
    e.planoconta = m.planoconta;
    e.tipo = credit ? QStringLiteral("C") : QStringLiteral("D");
    (credit ? e.credito : e.debito) = m.valor;
    auto code = postCashEntry(db, e, user, stamp);
    if (!code)
        return code;
    // Each posting gets its own audit row, using the same stamp as its cash row.
    if (auto a = writeAudit(db, movementAudit(m, conta, credit, QStringLiteral("I"), user, stamp));
        !a)
        return a.error();
    return code;
}

} // namespace

Result<Rows> listCashBook(Db& db, const CashBookFilter& f)
{
    // BETWEEN includes both ends. An empty account or history adds no condition, and the history
    // matches as a substring.
    QString sql = QStringLiteral("SELECT * FROM financeiro WHERE data BETWEEN :a AND :b");
    Params p{{QStringLiteral("a"), f.start}, {QStringLiteral("b"), f.end}};
    if (!f.conta.isEmpty()) {
        sql += QStringLiteral(" AND conta = :c");
        p.insert(QStringLiteral("c"), f.conta);
    }
    if (!f.historico.isEmpty()) {
        sql += QStringLiteral(" AND historico LIKE CONCAT('%', :h, '%')");
        p.insert(QStringLiteral("h"), f.historico);
    }
    return db.select(sql + QStringLiteral(" ORDER BY data, tipo, doc, codigo"), p);
}

Result<QStringList> cashHistories(Db& db)
{
    // GROUP BY gives each distinct history once. value(0) reads the single selected column.
    auto rows = db.select(QStringLiteral("SELECT historico FROM financeiro WHERE historico "
                                         "IS NOT NULL GROUP BY historico"));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r.value(0).toString();
    return out;
}

QString generatedDocNumber(const QDateTime& moment)
{
    // The pattern gives 13 characters, which fits the 15-character doc column.
    return moment.toString(QStringLiteral("ddMMyy hhmmss"));
}

QString transferNeedsDocMessage()
{
    return QStringLiteral("Preenchimento Obrigatório de Documento para Contra Partida");
}

Result<qint64> recordMovement(Db& db, const CashMovement& m, const QString& user)
{
    // A contra account makes this a transfer, which needs a document. That check runs before any
    // transaction opens.
    const bool transfer = !m.contraPartida.isEmpty();
    if (transfer && m.doc.trimmed().isEmpty())
        return Error{transferNeedsDocMessage(), {}};
    const AuditStamp stamp = AuditStamp::now();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Example: a debit of 200 on account A with contra B posts a debit of 200 on A, then a credit
    // of 200 on B. Both have audit rows with the same stamp.
    auto code = postSide(db, m, m.conta, m.entrada, user, stamp);
    if (!code)
        return code;
    if (transfer) {
        auto mirror = postSide(db, m, m.contraPartida, !m.entrada, user, stamp);
        if (!mirror)
            return mirror;
    }
    if (auto c = tx.commit(); !c)
        return c.error();
    // Returns the code of the posting on `m.conta`, not the mirror's.
    return code;
}

Status changeMovement(Db& db, qint64 codigo, const CashMovement& m, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written before the update, inside the same transaction.
    if (auto a = writeAudit(db, movementAudit(m, m.conta, m.entrada, QStringLiteral("A"), user,
                                              AuditStamp::now()));
        !a)
        return a;
    // The update also writes empresa 0 and an empty centrocusto. The type and the credit/debit
    // columns are rebuilt from `entrada`, so the unused side becomes 0.
    auto done = db.exec(
        QStringLiteral("UPDATE financeiro SET empresa = 0, conta = :conta, data = :data, "
                       "doc = :doc, docorigem = :origem, historico = :hist, planoconta = :plano, "
                       "centrocusto = '', tipo = :tipo, credito = :cred, debito = :deb "
                       "WHERE codigo = :codigo"),
        {{QStringLiteral("conta"), m.conta.left(5)},
         {QStringLiteral("data"), m.data},
         {QStringLiteral("doc"), m.doc.left(15)},
         {QStringLiteral("origem"), m.docorigem.left(15)},
         {QStringLiteral("hist"), m.historico.left(80)},
         {QStringLiteral("plano"), m.planoconta.left(8)},
         {QStringLiteral("tipo"), m.entrada ? QStringLiteral("C") : QStringLiteral("D")},
         {QStringLiteral("cred"), m.entrada ? m.valor : 0.0},
         {QStringLiteral("deb"), m.entrada ? 0.0 : m.valor},
         {QStringLiteral("codigo"), codigo}});
    if (!done)
        return done.error();
    return tx.commit();
}

Status deleteMovement(Db& db, qint64 codigo, const QString& reason, const QString& user)
{
    return deleteWithAudit(db, QStringLiteral("financeiro"), codigo, [&](const Row& r) {
        // The audited value comes from credito when the stored type is "C" and from debito
        // otherwise. The given reason becomes the observation.
        const bool credit = r.value(QStringLiteral("tipo")).toString() == QLatin1String("C");
        return AuditEntry{
            .stamp = AuditStamp::now(),
            .operador = user,
            .rotina = kRoutine,
            .operacao = QStringLiteral("E"),
            .historico = r.value(QStringLiteral("conta")).toString() + QStringLiteral(" - ") +
                         r.value(QStringLiteral("doc")).toString() + QStringLiteral(" ") +
                         r.value(QStringLiteral("historico")).toString(),
            .valor = r.value(credit ? QStringLiteral("credito") : QStringLiteral("debito")).toDouble(),
            .obs = reason};
    });
}

} // namespace arvo
