#include "finance/Settlement.h"

#include "finance/CashBook.h"

#include "platform/db/SqlLike.h"

#include <QRegularExpression>

namespace arvo {

namespace {

qint64 cents(double value)
{
    return qRound64(value * 100.0);
}

// Statement text for the kind's table and party column (fixed names, never data).
QString onKind(const DocumentKind& k, const char* sql)
{
    return QString::fromLatin1(sql)
        .replace(QStringLiteral("{table}"), k.table)
        .replace(QStringLiteral("{party}"), k.partyColumn);
}

} // namespace

const DocumentKind& DocumentKind::receivable()
{
    static const DocumentKind kind{QStringLiteral("docreceber"),
                                   QStringLiteral("cliente"),
                                   QStringLiteral("clientes"),
                                   QStringLiteral("nome"),
                                   20,
                                   QStringLiteral("DOC. RECEBER"),
                                   QStringLiteral("C"),
                                   QStringLiteral("Vlr ref rec "),
                                   QStringLiteral("Vlr ref rec por conta "),
                                   QStringLiteral("Vlr ref cancelamento da baixa "),
                                   QStringLiteral("OU")};
    return kind;
}

QString settlementFieldsMessage()
{
    return QStringLiteral("Preencha: Conta Corrente, Pl. Contas, Data Pgto e Valor Pago");
}

QString cancelRefusedMessage()
{
    return QStringLiteral("Contate o Atenção para cancelar baixa");
}

std::optional<QString> settlementDateRefusal(const QString& financeLevel, const QDate& pgto,
                                             const QDate& today)
{
    if (financeLevel == QLatin1String("5") || pgto == today)
        return std::nullopt;
    return QStringLiteral("Data de Pagamento Inferior a Data Atual!");
}

QString documentHistory(const QString& doc, const QString& partyName, const QString& nf)
{
    return doc + u' ' + partyName + u' ' + nf;
}

Result<QString> partyName(Db& db, const DocumentKind& kind, qint64 party)
{
    auto name = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE codigo = :c")
                              .arg(kind.partyNameColumn, kind.partyTable),
                          {{QStringLiteral("c"), party}});
    if (!name)
        return name.error();
    return name->toString();
}

Result<QString> nextRemainderDoc(Db& db, const DocumentKind& kind, qint64 party,
                                 const QString& doc)
{
    const QString base = doc.section(u'/', 0, 0);
    const QString prefix = base + u'/';
    // Locks the numbers taken so far, so two seats splitting the same document wait in turn.
    auto taken = db.select(onKind(kind, "SELECT doc FROM {table} WHERE {party} = :p "
                                        "AND doc LIKE :pattern FOR UPDATE"),
                           {{QStringLiteral("p"), party},
                            {QStringLiteral("pattern"), likeEscaped(prefix) + u'%'}});
    if (!taken)
        return taken.error();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    int last = 0;
    for (const Row& row : *taken) {
        const QString suffix = row.value(0).toString().mid(prefix.size());
        if (digits.match(suffix).hasMatch())
            last = std::max(last, suffix.toInt());
    }
    const QString next = prefix + QStringLiteral("%1").arg(last + 1, 2, 10, QLatin1Char('0'));
    if (next.size() > kind.docWidth)
        return Error{QStringLiteral("O número do documento do saldo (%1) excede %2 caracteres: "
                                    "lance o saldo manualmente.")
                         .arg(next)
                         .arg(kind.docWidth),
                     {}};
    return next;
}

Result<SettlementOutcome> settleDocument(Db& db, const DocumentKind& kind,
                                         const SettlementRequest& r, const QString& user,
                                         const AuditStamp& stamp)
{
    if (r.conta.trimmed().isEmpty() || r.planoconta.trimmed().isEmpty() || !r.pgto.isValid() ||
        cents(r.valorpago) <= 0)
        return Error{settlementFieldsMessage(), {}};
    if (auto refusal = settlementDateRefusal(r.financeLevel, r.pgto, r.today))
        return Error{*refusal, {}};

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto out = settleDocumentWithin(db, kind, r, user, stamp);
    if (!out)
        return out;
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

Result<SettlementOutcome> settleDocumentWithin(Db& db, const DocumentKind& kind,
                                               const SettlementRequest& r, const QString& user,
                                               const AuditStamp& stamp)
{
    if (r.conta.trimmed().isEmpty() || !r.pgto.isValid() || cents(r.valorpago) <= 0)
        return Error{settlementFieldsMessage(), {}};
    auto found = db.selectOne(onKind(kind, "SELECT {party} AS party, doc, nf, tipo, vencto, "
                                           "liquido, pgto, empresa FROM {table} "
                                           "WHERE cod = :cod FOR UPDATE"),
                              {{QStringLiteral("cod"), r.cod}});
    if (!found)
        return found.error();
    if (!found->has_value())
        return Error{QStringLiteral("Documento não encontrado."), {}};
    const Row& doc = **found;
    if (!doc.value(QStringLiteral("pgto")).isNull())
        return Error{QStringLiteral("Documento já baixado."), {}};

    const qint64 party = doc.value(QStringLiteral("party")).toLongLong();
    const QString number = doc.value(QStringLiteral("doc")).toString();
    const double net = doc.value(QStringLiteral("liquido")).toDouble();
    SettlementOutcome out;
    out.partial = cents(net) > cents(r.valorpago);

    auto name = partyName(db, kind, party);
    if (!name)
        return name.error();

    std::optional<QString> remainder;
    if (out.partial && r.writeRemainder) {
        auto next = nextRemainderDoc(db, kind, party, number);
        if (!next)
            return next.error();
        remainder = *next;
    }

    // Only an open document is settled: a seat that comes second changes nothing.
    auto settled = db.exec(onKind(kind, "UPDATE {table} SET conta = :conta, planoconta = :plano, "
                                        "pgto = :pgto, valorpago = :pago, docorigem = :origem "
                                        "WHERE cod = :cod AND pgto IS NULL"),
                           {{QStringLiteral("conta"), r.conta.left(5)},
                            {QStringLiteral("plano"), r.planoconta.isEmpty()
                                                          ? QVariant()
                                                          : QVariant(r.planoconta.left(8))},
                            {QStringLiteral("pgto"), r.pgto},
                            {QStringLiteral("pago"), r.valorpago},
                            {QStringLiteral("origem"), r.docorigem.isEmpty()
                                                           ? QVariant()
                                                           : QVariant(r.docorigem.left(50))},
                            {QStringLiteral("cod"), r.cod}});
    if (!settled)
        return settled.error();
    if (*settled != 1)
        return Error{QStringLiteral("Documento já baixado."), {}};

    const QString history =
        r.auditHistory.isEmpty()
            ? documentHistory(number, *name, doc.value(QStringLiteral("nf")).toString())
            : r.auditHistory;
    if (auto st = writeAudit(db, {stamp, user, kind.rotina, QStringLiteral("B"), history,
                                  r.auditParty.value_or(party), r.valorpago, r.auditObs});
        !st)
        return st.error();

    CashEntry cash;
    cash.conta = r.conta;
    cash.data = r.pgto;
    cash.doc = number;
    cash.docorigem = r.docorigem;
    cash.historico = r.cashHistory.isEmpty()
                         ? (out.partial ? kind.partialText : kind.fullText) + *name
                         : r.cashHistory;
    cash.planoconta = r.planoconta;
    cash.tipo = kind.cashTipo;
    (kind.cashTipo == QLatin1String("C") ? cash.credito : cash.debito) = r.valorpago;
    auto posted = postCashEntry(db, cash, user, stamp);
    if (!posted)
        return posted.error();
    out.cashCode = *posted;

    if (remainder) {
        const double rest = double(cents(net) - cents(r.valorpago)) / 100.0;
        const QString tipo = doc.value(QStringLiteral("tipo")).toString();
        auto added = db.exec(
            onKind(kind, "INSERT INTO {table} ({party}, tipo, doc, emissao, vencto, valor, "
                         "liquido, empresa) VALUES (:p, :tipo, :doc, :emissao, :vencto, :rest, "
                         ":rest, :empresa)"),
            {{QStringLiteral("p"), party},
             {QStringLiteral("tipo"), tipo.isEmpty() ? kind.defaultTipo : tipo},
             {QStringLiteral("doc"), *remainder},
             {QStringLiteral("emissao"), r.pgto},
             {QStringLiteral("vencto"), doc.value(QStringLiteral("vencto"))},
             {QStringLiteral("rest"), rest},
             {QStringLiteral("empresa"), doc.value(QStringLiteral("empresa"))}});
        if (!added)
            return added.error();
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        auto shrunk = db.exec(onKind(kind, "UPDATE {table} SET liquido = :pago WHERE cod = :cod"),
                              {{QStringLiteral("pago"), r.valorpago},
                               {QStringLiteral("cod"), r.cod}});
        if (!shrunk)
            return shrunk.error();
        out.remainderDoc = remainder;
        out.remainderCod = *id;
    }
    return out;
}

Result<qint64> cancelSettlement(Db& db, const DocumentKind& kind, qint64 cod,
                                const QString& reason, const QString& financeLevel,
                                const QString& user, const AuditStamp& stamp)
{
    if (financeLevel != QLatin1String("5"))
        return Error{cancelRefusedMessage(), {}};
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto found = db.selectOne(onKind(kind, "SELECT {party} AS party, doc, nf, conta, planoconta, "
                                           "pgto, valorpago, docorigem FROM {table} "
                                           "WHERE cod = :cod FOR UPDATE"),
                              {{QStringLiteral("cod"), cod}});
    if (!found)
        return found.error();
    if (!found->has_value())
        return Error{QStringLiteral("Documento não encontrado."), {}};
    const Row& doc = **found;
    if (doc.value(QStringLiteral("pgto")).isNull())
        return Error{QStringLiteral("Documento não está baixado."), {}};
    const qint64 party = doc.value(QStringLiteral("party")).toLongLong();
    const double paid = doc.value(QStringLiteral("valorpago")).toDouble();
    auto name = partyName(db, kind, party);
    if (!name)
        return name.error();

    auto reopened = db.exec(onKind(kind, "UPDATE {table} SET conta = NULL, planoconta = NULL, "
                                         "pgto = NULL, juros = NULL, planojuros = NULL, "
                                         "desconto = NULL, valorpago = NULL, obsI = NULL, "
                                         "docorigem = NULL WHERE cod = :cod AND pgto IS NOT NULL"),
                            {{QStringLiteral("cod"), cod}});
    if (!reopened)
        return reopened.error();
    if (*reopened != 1)
        return Error{QStringLiteral("Documento não está baixado."), {}};

    const QString number = doc.value(QStringLiteral("doc")).toString();
    if (auto st = writeAudit(db, {stamp, user, kind.rotina, QStringLiteral("C"),
                                  documentHistory(number, *name,
                                                  doc.value(QStringLiteral("nf")).toString()),
                                  party, paid, reason});
        !st)
        return st.error();

    CashEntry cash;
    cash.conta = doc.value(QStringLiteral("conta")).toString();
    cash.data = doc.value(QStringLiteral("pgto")).toDate();
    cash.doc = number;
    cash.docorigem = doc.value(QStringLiteral("docorigem")).toString();
    cash.historico = kind.cancelText + *name;
    cash.planoconta = doc.value(QStringLiteral("planoconta")).toString();
    const bool credit = kind.cashTipo == QLatin1String("C");
    cash.tipo = credit ? QStringLiteral("D") : QStringLiteral("C");
    (credit ? cash.debito : cash.credito) = paid;
    auto posted = postCashEntry(db, cash, user, stamp);
    if (!posted)
        return posted.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *posted;
}

} // namespace arvo
