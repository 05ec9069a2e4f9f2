/*
 * Settles a receivable or payable document and cancels such a settlement, using one code path for
 * both. A DocumentKind names the table and columns, the widths, the cash texts and the rules that
 * apply. settleDocument checks the request, opens a transaction and calls settleDocumentWithin.
 * That locks the row, marks it paid, writes an audit line and posts a cash-book entry; for a
 * partial payment it also inserts a remainder numbered by nextRemainderDoc. cancelSettlement locks
 * a settled row, clears its payment fields, audits and posts the opposite cash entry. Amounts are
 * compared in whole cents.
 */
#include "finance/Settlement.h"

#include "finance/CashBook.h"

#include "platform/db/SqlLike.h"

#include <QRegularExpression>

namespace arvo {

namespace {

// qRound64 rounds to the nearest cent, so 0.1 + 0.2 and 0.3 both give 30 and compare equal.
qint64 cents(double value)
{
    return qRound64(value * 100.0);
}

// Statement text for the kind's table and party column (fixed names, never data).
QString onKind(const DocumentKind& k, const char* sql)
{
    // QString::replace changes every occurrence of a placeholder. An empty nfColumn becomes the
    // literal '', so the same SELECT yields an empty nf for kinds without one.
    return QString::fromLatin1(sql)
        .replace(QStringLiteral("{table}"), k.table)
        .replace(QStringLiteral("{party}"), k.partyColumn)
        .replace(QStringLiteral("{net}"), k.netColumn)
        .replace(QStringLiteral("{nf}"), k.nfColumn.isEmpty() ? QStringLiteral("''") : k.nfColumn);
}

// Kinds without an nf column get "doc name"; the others also take the row's nf, which the SELECTs
// in this file alias as nf.
QString history(const DocumentKind& k, const QString& doc, const QString& name, const Row& row)
{
    if (k.nfColumn.isEmpty())
        return doc + u' ' + name;
    return documentHistory(doc, name, row.value(QStringLiteral("nf")).toString());
}

} // namespace

namespace {

// The fields every kind names; the rest keep their defaults unless the kind sets them.
DocumentKind kindOf(const char* table, const char* party, const char* partyTable, int docWidth,
                    const char* rotina, const char* cashTipo, const char* fullText,
                    const char* partialText, const char* cancelText)
{
    // Every kind built here names its party by the nome column and defaults its type to OU.
    DocumentKind k;
    k.table = QString::fromLatin1(table);
    k.partyColumn = QString::fromLatin1(party);
    k.partyTable = QString::fromLatin1(partyTable);
    k.partyNameColumn = QStringLiteral("nome");
    k.docWidth = docWidth;
    k.rotina = QString::fromLatin1(rotina);
    k.cashTipo = QString::fromLatin1(cashTipo);
    k.fullText = QString::fromLatin1(fullText);
    k.partialText = QString::fromLatin1(partialText);
    k.cancelText = QString::fromLatin1(cancelText);
    k.defaultTipo = QStringLiteral("OU");
    return k;
}

} // namespace

const DocumentKind& DocumentKind::receivable()
{
    // A function-local static is built once, on the first call, and then shared by every caller.
    static const DocumentKind kind =
        kindOf("docreceber", "cliente", "clientes", 20, "DOC. RECEBER", "C", "Vlr ref rec ",
               "Vlr ref rec por conta ", "Vlr ref cancelamento da baixa ");
    return kind;
}

const DocumentKind& DocumentKind::payable()
{
    // Starts from the common fields and overrides the payable ones. With nfColumn cleared, onKind
    // selects '' as nf and history uses only the doc and the name.
    static const DocumentKind kind = [] {
        DocumentKind k = kindOf("docpagar", "fornecedor", "fornecedores", 15, "DOC. PAGAR", "D",
                                "Vlr ref pagto ", "Vlr ref pagto ", "Vlr ref cancel. da baixa ");
        k.netColumn = QStringLiteral("valor");
        k.originWidth = 15;
        k.nfColumn.clear();
        k.givesUpNet = false;
        k.levelRules = false;
        k.paymentDetails = true;
        // These columns are copied from the settled document onto its remainder after the insert.
        k.remainderCopies = {QStringLiteral("vlrjuros"),  QStringLiteral("percjuros"),
                             QStringLiteral("multa"),     QStringLiteral("descontopgto"),
                             QStringLiteral("pgtoI"),     QStringLiteral("localcob"),
                             QStringLiteral("obs"),       QStringLiteral("empresa")};
        // A remainder is not itself a recurring bill: its settlement must not start another month.
        k.remainderFixed = QStringLiteral("fixa = 'N'");
        return k;
    }();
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

// Level 5 may settle on any date. Everyone else may settle only on today, so any date before or
// after today is refused.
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
    // Numbering starts from the part before the first slash, so splitting "123/02" again continues
    // the "123/" series.
    const QString base = doc.section(u'/', 0, 0);
    const QString prefix = base + u'/';
    // Locks the numbers taken so far, so two seats splitting the same document wait in turn.
    auto taken = db.select(onKind(kind, "SELECT doc FROM {table} WHERE {party} = :p "
                                        "AND doc LIKE :pattern FOR UPDATE"),
                           {{QStringLiteral("p"), party},
                            {QStringLiteral("pattern"), likeEscaped(prefix) + u'%'}});
    if (!taken)
        return taken.error();
    // Only purely numeric suffixes count. With "123/01", "123/03" and "123/A" taken, last is 3 and
    // next is "123/04"; with none taken, next is "123/01". The suffix is padded to at least two
    // digits.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    int last = 0;
    for (const Row& row : *taken) {
        const QString suffix = row.value(0).toString().mid(prefix.size());
        if (digits.match(suffix).hasMatch())
            last = std::max(last, suffix.toInt());
    }
    const QString next = prefix + QStringLiteral("%1").arg(last + 1, 2, 10, QLatin1Char('0'));
    // The new number must fit the kind's document width: 20 for receivables and 15 for payables.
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
    // Unlike settleDocumentWithin, this also requires the plan of accounts; a paid value that
    // rounds to zero cents is refused.
    if (r.conta.trimmed().isEmpty() || r.planoconta.trimmed().isEmpty() || !r.pgto.isValid() ||
        cents(r.valorpago) <= 0)
        return Error{settlementFieldsMessage(), {}};
    // Only kinds with levelRules check the payment date against the user's finance level.
    if (kind.levelRules)
        if (auto refusal = settlementDateRefusal(r.financeLevel, r.pgto, r.today))
            return Error{*refusal, {}};

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Any failure returns before commit, so none of the settlement's writes is committed.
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
    // Meant to run inside the caller's transaction: the FOR UPDATE lock holds the row until that
    // transaction ends. planoconta is not required here, and an empty one is stored as NULL.
    if (r.conta.trimmed().isEmpty() || !r.pgto.isValid() || cents(r.valorpago) <= 0)
        return Error{settlementFieldsMessage(), {}};
    auto found = db.selectOne(onKind(kind, "SELECT {party} AS party, doc, {nf} AS nf, tipo, "
                                           "vencto, {net} AS net, pgto FROM {table} "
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
    const double net = doc.value(QStringLiteral("net")).toDouble();
    // What the payment pays off: interest paid on top does not, a discount taken does.
    const qint64 paidOff = cents(r.valorpago) - cents(r.juros) + cents(r.desconto);
    SettlementOutcome out;
    out.partial = cents(net) > paidOff;

    auto name = partyName(db, kind, party);
    if (!name)
        return name.error();

    std::optional<QString> remainder;
    // A partial payment without writeRemainder still settles the document, but no remainder is
    // written.
    if (out.partial && r.writeRemainder) {
        auto next = nextRemainderDoc(db, kind, party, number);
        if (!next)
            return next.error();
        remainder = *next;
    }

    // Text values are cut to their column widths: account 5, plan 8 and origin the kind's
    // originWidth. An empty plan or origin becomes NULL.
    Params settle{{QStringLiteral("conta"), r.conta.left(5)},
                  {QStringLiteral("plano"), r.planoconta.isEmpty()
                                                ? QVariant()
                                                : QVariant(r.planoconta.left(8))},
                  {QStringLiteral("pgto"), r.pgto},
                  {QStringLiteral("pago"), r.valorpago},
                  {QStringLiteral("origem"), r.docorigem.isEmpty()
                                                 ? QVariant()
                                                 : QVariant(r.docorigem.left(kind.originWidth))},
                  {QStringLiteral("cod"), r.cod}};
    QString details;
    // Only kinds with paymentDetails store interest, discount, payment form, cost centre and
    // interest plan; obs is written only when the request carries one.
    if (kind.paymentDetails) {
        details = QStringLiteral(", juros = :juros, desconto = :desconto, pagtoem = :pagtoem, "
                                 "centrocusto = :cc, planojuros = :pj");
        settle.insert(QStringLiteral("juros"), r.juros);
        settle.insert(QStringLiteral("desconto"), r.desconto);
        settle.insert(QStringLiteral("pagtoem"), r.pagtoem.left(1));
        settle.insert(QStringLiteral("cc"), r.centrocusto.left(10));
        settle.insert(QStringLiteral("pj"), r.planojuros.left(8));
        if (r.obs) {
            details += QStringLiteral(", obs = :obs");
            settle.insert(QStringLiteral("obs"), r.obs->left(120));
        }
    }
    // Only an open document is settled: a seat that comes second changes nothing.
    auto settled = db.exec(onKind(kind, "UPDATE {table} SET conta = :conta, planoconta = :plano, "
                                        "pgto = :pgto, valorpago = :pago, docorigem = :origem") +
                               details + QStringLiteral(" WHERE cod = :cod AND pgto IS NULL"),
                           settle);
    if (!settled)
        return settled.error();
    // Any count other than one is reported as already settled.
    if (*settled != 1)
        return Error{QStringLiteral("Documento já baixado."), {}};

    // The request may replace the audit history, party and obs. Otherwise the history comes from
    // the document's number, name and nf, and the party is the document's own.
    if (auto st = writeAudit(db, {stamp, user, kind.rotina, QStringLiteral("B"),
                                  r.auditHistory.isEmpty() ? history(kind, number, *name, doc)
                                                           : r.auditHistory,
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
    // Receivables post a credit and payables a debit. The amount is valorpago less interest: 75.00
    // in the example above.
    cash.tipo = kind.cashTipo;
    // Interest paid on top reaches the cash book only as the document's part of the payment.
    (kind.cashTipo == QLatin1String("C") ? cash.credito : cash.debito) =
        double(cents(r.valorpago) - cents(r.juros)) / 100.0;
    auto posted = postCashEntry(db, cash, user, stamp);
    if (!posted)
        return posted.error();
    out.cashCode = *posted;

    if (remainder) {
        // The rest is net less paidOff, computed in cents: 25.00 in the example. The remainder
        // keeps the original due date and the original type, or the kind's default when that is
        // blank, and is issued on the payment date.
        const double rest = double(cents(net) - paidOff) / 100.0;
        const QString tipo = doc.value(QStringLiteral("tipo")).toString();
        // When the net column is not valor, both valor and the net column receive the rest;
        // otherwise valor alone is the net.
        const bool ownNet = kind.netColumn != QLatin1String("valor");
        auto added = db.exec(
            onKind(kind, ownNet ? "INSERT INTO {table} ({party}, tipo, doc, emissao, vencto, "
                                  "valor, {net}) VALUES (:p, :tipo, :doc, :emissao, :vencto, "
                                  ":rest, :rest)"
                                : "INSERT INTO {table} ({party}, tipo, doc, emissao, vencto, "
                                  "valor) VALUES (:p, :tipo, :doc, :emissao, :vencto, :rest)"),
            {{QStringLiteral("p"), party},
             {QStringLiteral("tipo"), tipo.isEmpty() ? kind.defaultTipo : tipo},
             {QStringLiteral("doc"), *remainder},
             {QStringLiteral("emissao"), r.pgto},
             {QStringLiteral("vencto"), doc.value(QStringLiteral("vencto"))},
             {QStringLiteral("rest"), rest}});
        if (!added)
            return added.error();
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        QStringList sets;
        for (const QString& column : kind.remainderCopies)
            sets << QStringLiteral("R.%1 = D.%1").arg(column);
        if (!kind.remainderFixed.isEmpty())
            sets << QStringLiteral("R.") + kind.remainderFixed;
        if (!sets.isEmpty()) {
            // A self-join copies the listed columns from the settled document D onto the new
            // remainder R in one statement, and applies remainderFixed to R.
            auto copied = db.exec(onKind(kind, "UPDATE {table} R JOIN {table} D ON D.cod = :src "
                                               "SET ") +
                                      sets.join(QStringLiteral(", ")) +
                                      QStringLiteral(" WHERE R.cod = :id"),
                                  {{QStringLiteral("src"), r.cod}, {QStringLiteral("id"), *id}});
            if (!copied)
                return copied.error();
        }
        // For kinds with givesUpNet, the settled document's net is set to the paid value, and the
        // rest stays on the remainder.
        if (kind.givesUpNet) {
            auto shrunk =
                db.exec(onKind(kind, "UPDATE {table} SET {net} = :pago WHERE cod = :cod"),
                        {{QStringLiteral("pago"), r.valorpago}, {QStringLiteral("cod"), r.cod}});
            if (!shrunk)
                return shrunk.error();
        }
        out.remainderDoc = remainder;
        out.remainderCod = *id;
    }
    return out;
}

Result<qint64> cancelSettlement(Db& db, const DocumentKind& kind, qint64 cod,
                                const QString& reason, const QString& financeLevel,
                                const QString& user, const AuditStamp& stamp)
{
    // Kinds with levelRules refuse the cancel to any level other than 5, before a transaction is
    // opened.
    if (kind.levelRules && financeLevel != QLatin1String("5"))
        return Error{cancelRefusedMessage(), {}};
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto found = db.selectOne(onKind(kind, "SELECT {party} AS party, doc, {nf} AS nf, conta, "
                                           "planoconta, pgto, valorpago, juros, docorigem "
                                           "FROM {table} "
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

    // Clears the payment fields, and centrocusto only for kinds with paymentDetails. The pgto IS
    // NOT NULL guard means a cancel that finds the document already reopened changes nothing; this
    // is reported below.
    auto reopened = db.exec(onKind(kind, "UPDATE {table} SET conta = NULL, planoconta = NULL, "
                                         "pgto = NULL, juros = NULL, planojuros = NULL, "
                                         "desconto = NULL, valorpago = NULL, obsI = NULL, "
                                         "docorigem = NULL") +
                                (kind.paymentDetails ? QStringLiteral(", centrocusto = NULL")
                                                     : QString()) +
                                QStringLiteral(" WHERE cod = :cod AND pgto IS NOT NULL"),
                            {{QStringLiteral("cod"), cod}});
    if (!reopened)
        return reopened.error();
    if (*reopened != 1)
        return Error{QStringLiteral("Documento não está baixado."), {}};

    const QString number = doc.value(QStringLiteral("doc")).toString();
    if (auto st = writeAudit(db, {stamp, user, kind.rotina, QStringLiteral("C"),
                                  history(kind, number, *name, doc), party, paid, reason});
        !st)
        return st.error();

    // The reversing entry reuses the account, date, origin and plan that the settlement stored on
    // the document.
    CashEntry cash;
    cash.conta = doc.value(QStringLiteral("conta")).toString();
    cash.data = doc.value(QStringLiteral("pgto")).toDate();
    cash.doc = number;
    cash.docorigem = doc.value(QStringLiteral("docorigem")).toString();
    cash.historico = kind.cancelText + *name;
    cash.planoconta = doc.value(QStringLiteral("planoconta")).toString();
    const bool credit = kind.cashTipo == QLatin1String("C");
    // Uses the other side and type from the settlement, for the same amount settleDocumentWithin
    // posted: paid 80.00 with juros 5.00 reverses 75.00. A NULL juros reads as 0.
    cash.tipo = credit ? QStringLiteral("D") : QStringLiteral("C");
    // Reverses what the settlement posted: the paid value less the interest paid on top.
    (credit ? cash.debito : cash.credito) =
        double(cents(paid) - cents(doc.value(QStringLiteral("juros")).toDouble())) / 100.0;
    auto posted = postCashEntry(db, cash, user, stamp);
    if (!posted)
        return posted.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    // The result is the code of the reversing cash entry.
    return *posted;
}

} // namespace arvo
