/*
 * Stores, changes, deletes, settles and authorises documents in docpagar. Each write opens a
 * Transaction and commits only after both the document statement and its audit row under routine
 * "DOC. PAGAR" have succeeded; any earlier failure returns before commit. Typed input passes
 * through documentParams, which turns empty amounts, blank texts and invalid dates into NULL and
 * cuts texts to their column widths. Late charges are computed in SQL against the server's date,
 * not the client's clock.
 */
#include "finance/Payables.h"

namespace arvo {

namespace {

const QString kRotina = QStringLiteral("DOC. PAGAR");

// Rounds to whole cents so that sums and differences are exact integers, e.g. 12.34 gives 1234.
qint64 cents(double value)
{
    return qRound64(value * 100.0);
}

QVariant optional(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant optionalDate(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Text that is blank once trimmed becomes NULL; any other text is stored untrimmed and cut to
// `width` characters.
QVariant optionalText(const QString& s, int width)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s.left(width));
}

// The cheque column holds a number; text that is not one is not stored.
QVariant chequeNumber(const QString& text)
{
    // Surrounding spaces are ignored: " 00123 " stores 123, while "12A" or an empty field stores
    // NULL.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// The type keeps its first two characters, so the list entry "NF - NOTA FISCAL" stores "NF", and
// an empty type stores "OU". The document number is upper-cased and cut to 15 characters; flags
// become "S" or "N".
Params documentParams(const PayableInput& in)
{
    return {{QStringLiteral("fornecedor"), in.fornecedor ? QVariant(*in.fornecedor) : QVariant()},
            {QStringLiteral("fixa"), in.fixa ? QStringLiteral("S") : QStringLiteral("N")},
            {QStringLiteral("tipo"), in.tipo.left(2).isEmpty() ? QStringLiteral("OU")
                                                               : in.tipo.left(2)},
            {QStringLiteral("doc"), in.doc.toUpper().left(15)},
            {QStringLiteral("emissao"), optionalDate(in.emissao)},
            {QStringLiteral("vencto"), optionalDate(in.vencto)},
            {QStringLiteral("valor"), optional(in.valor)},
            {QStringLiteral("localcob"), optionalText(in.localcob, 30)},
            {QStringLiteral("vlrjuros"), optional(in.vlrjuros)},
            {QStringLiteral("percjuros"), optional(in.percjuros)},
            {QStringLiteral("multa"), optional(in.multa)},
            {QStringLiteral("descontopgto"), optional(in.descontopgto)},
            {QStringLiteral("pgtoI"), optionalDate(in.pgtoI)},
            {QStringLiteral("obs"), optionalText(in.obs, 120)},
            {QStringLiteral("banco"), in.banco ? QVariant(*in.banco) : QVariant()},
            {QStringLiteral("ag"), optionalText(in.ag, 10)},
            {QStringLiteral("cc"), optionalText(in.contaCorrente, 5)},
            {QStringLiteral("cheque"), chequeNumber(in.cheque)},
            {QStringLiteral("vale"), in.vale ? QStringLiteral("S") : QStringLiteral("N")}};
}

// Runs before any transaction is opened; once it passes, callers may dereference fornecedor and
// valor.
Status requireFields(const PayableInput& in)
{
    if (!in.fornecedor || !in.emissao.isValid() || !in.vencto.isValid() || !in.valor)
        return Error{payableRequiredMessage(), {}};
    return {};
}

// The description is the document number, a space and the creditor's name, e.g. "A1" and "SILVA"
// give "A1 SILVA". If the name lookup fails, the whole write fails with it.
Result<AuditEntry> documentAudit(Db& db, qint64 fornecedor, const QString& doc, double valor,
                                 const QString& operacao, const QString& user,
                                 const AuditStamp& stamp, const QString& obs = {})
{
    auto name = partyName(db, DocumentKind::payable(), fornecedor);
    if (!name)
        return name.error();
    return AuditEntry{stamp, user, kRotina, operacao, doc + u' ' + *name, fornecedor, valor, obs};
}

// Late charges of an open document as of the server's date; nothing rounded.
const char* const kOverdue = "(vencto < CURDATE())";
// Counts the days from the due date to the server's date; it is positive only for overdue
// documents.
const char* const kDays = "DATEDIFF(CURDATE(), vencto)";

// Worked example: valor 300, percjuros 3, multa 2, due 10 days ago gives atraso 10, juros
// 300*3/100/30*10 = 3, fine 2*300/100 = 6 and valoratraso 309. A document due today is not
// overdue, so it gets zeros and valoratraso equal to its value.
QString lateChargeSql()
{
    const QString days = QString::fromLatin1(kDays);
    const QString overdue = QString::fromLatin1(kOverdue);
    const QString atraso = QStringLiteral("IF(%1, %2, 0)").arg(overdue, days);
    const QString juros =
        QStringLiteral("IF(%1, valor * COALESCE(percjuros, 0) / 100 / 30 * %2, 0)").arg(overdue, days);
    const QString multa = QStringLiteral("IF(%1, COALESCE(multa, 0) * valor / 100, 0)").arg(overdue);
    // The UPDATE compares with <=>, which treats two NULLs as equal and NULL against a number as
    // different, so rows never computed before are written as well.
    const QString total = QStringLiteral("(valor + %1 + %2)").arg(juros, multa);
    // Only documents whose charges differ are written, so the count is what changed.
    return QStringLiteral("UPDATE docpagar SET atraso = %1, juros1 = %2, multa1 = %3, "
                          "valoratraso = %4 WHERE pgto IS NULL AND NOT (atraso <=> %1 AND "
                          "juros1 <=> %2 AND multa1 <=> %3 AND valoratraso <=> %4)")
        .arg(atraso, juros, multa, total);
}

} // namespace

QString payableRequiredMessage()
{
    return QStringLiteral("É obrigatório preencher: FORNECEDOR, EMISSÃO, VENCIMENTO E VALOR");
}

QString authorisationRefusedMessage()
{
    return QStringLiteral("Contate o Administrador");
}

// LEFT JOINs keep a document whose creditor, type, account or chart row is missing; the joined
// names then come back NULL.
Result<std::optional<Row>> loadPayable(Db& db, qint64 cod)
{
    return db.selectOne(
        QStringLiteral("SELECT D.*, F.nome AS fnome, CONCAT(T.codigo, ' - ', T.descricao) AS "
                       "tipoentry, C.descricao AS contanome, P.descricao AS planonome "
                       "FROM docpagar D LEFT JOIN fornecedores F ON F.codigo = D.fornecedor "
                       "LEFT JOIN formapagto T ON T.codigo = D.tipo "
                       "LEFT JOIN contascorrente C ON C.conta = D.conta "
                       "LEFT JOIN planocontas P ON P.codigo = D.planoconta WHERE D.cod = :cod"),
        {{QStringLiteral("cod"), cod}});
}

// Columns are read by position; each entry has the same "code - description" form that
// documentParams cuts back to its first two characters.
Result<QStringList> payableTypes(Db& db)
{
    auto rows = db.select(QStringLiteral("SELECT codigo, descricao FROM formapagto ORDER BY codigo"));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r.value(0).toString() + QStringLiteral(" - ") + r.value(1).toString();
    return out;
}

// The number is upper-cased to match the way insertPayable stores it.
Result<bool> payableExists(Db& db, const QString& doc, qint64 fornecedor)
{
    auto hit = db.scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc = :doc "
                                        "AND fornecedor = :f"),
                         {{QStringLiteral("doc"), doc.toUpper()},
                          {QStringLiteral("f"), fornecedor}});
    if (!hit)
        return hit.error();
    return hit->toLongLong() > 0;
}

// Order: validate, open the transaction, insert, read the new id, write the audit row, commit. The
// id is returned only after commit. valoratraso starts equal to valor because :valor is bound to
// both columns.
Result<qint64> insertPayable(Db& db, const PayableInput& in, const QString& user,
                             const AuditStamp& stamp)
{
    if (auto st = requireFields(in); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    Params p = documentParams(in);
    p.insert(QStringLiteral("op"), user.left(20));
    p.insert(QStringLiteral("dia"), stamp.date);
    p.insert(QStringLiteral("hora"), stamp.time.left(10));
    auto added = db.exec(
        QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, "
                       "localcob, vlrjuros, percjuros, multa, descontopgto, pgtoI, obs, banco, ag, "
                       "ContaCorrente, cheque, vale, Operador, Data_Operacao, Hora_Operacao, "
                       "valoratraso) VALUES (:fornecedor, :fixa, :tipo, :doc, :emissao, :vencto, "
                       ":valor, :localcob, :vlrjuros, :percjuros, :multa, :descontopgto, :pgtoI, "
                       ":obs, :banco, :ag, :cc, :cheque, :vale, :op, :dia, :hora, :valor)"),
        p);
    if (!added)
        return added.error();
    // Read immediately after the INSERT, before the audit steps run further statements on the same
    // connection.
    auto id = db.lastInsertId();
    if (!id)
        return id.error();
    auto audit = documentAudit(db, *in.fornecedor, in.doc.toUpper(), *in.valor,
                               QStringLiteral("I"), user, stamp);
    if (!audit)
        return audit.error();
    if (auto st = writeAudit(db, *audit); !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *id;
}

// The audit row is written before the UPDATE, inside the same transaction. Settlement columns,
// Operador fields and valoratraso are not in the SET list, so they keep their values until
// refreshLateCharges runs.
Status updatePayable(Db& db, qint64 cod, const PayableInput& in, const QString& user,
                     const AuditStamp& stamp)
{
    if (auto st = requireFields(in); !st)
        return st;
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto audit = documentAudit(db, *in.fornecedor, in.doc.toUpper(), *in.valor,
                               QStringLiteral("A"), user, stamp);
    if (!audit)
        return audit.error();
    if (auto st = writeAudit(db, *audit); !st)
        return st;
    Params p = documentParams(in);
    p.insert(QStringLiteral("cod"), cod);
    auto changed = db.exec(
        QStringLiteral("UPDATE docpagar SET fornecedor = :fornecedor, tipo = :tipo, doc = :doc, "
                       "fixa = :fixa, emissao = :emissao, vencto = :vencto, localcob = :localcob, "
                       "obs = :obs, pgtoI = :pgtoI, valor = :valor, vlrjuros = :vlrjuros, "
                       "percjuros = :percjuros, multa = :multa, descontopgto = :descontopgto, "
                       "banco = :banco, ag = :ag, ContaCorrente = :cc, cheque = :cheque, "
                       "vale = :vale WHERE cod = :cod"),
        p);
    if (!changed)
        return changed.error();
    return tx.commit();
}

// FOR UPDATE locks the row, so the audit row records the stored creditor, number and value exactly
// as they are deleted. A missing document is reported before anything is written.
Status deletePayable(Db& db, qint64 cod, const QString& reason, const QString& user,
                     const AuditStamp& stamp)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto found = db.selectOne(QStringLiteral("SELECT fornecedor, doc, valor FROM docpagar "
                                             "WHERE cod = :cod FOR UPDATE"),
                              {{QStringLiteral("cod"), cod}});
    if (!found)
        return found.error();
    if (!found->has_value())
        return Error{QStringLiteral("Documento não encontrado."), {}};
    const Row& row = **found;
    auto audit = documentAudit(db, row.value(QStringLiteral("fornecedor")).toLongLong(),
                               row.value(QStringLiteral("doc")).toString(),
                               row.value(QStringLiteral("valor")).toDouble(), QStringLiteral("E"),
                               user, stamp, reason);
    if (!audit)
        return audit.error();
    if (auto st = writeAudit(db, *audit); !st)
        return st;
    auto gone = db.exec(QStringLiteral("DELETE FROM docpagar WHERE cod = :cod"),
                        {{QStringLiteral("cod"), cod}});
    if (!gone)
        return gone.error();
    return tx.commit();
}

// Every field is copied, including emissao and pgtoI; only the due date moves, by 30 days rather
// than one calendar month, so 31 January lands on 1 or 2 March depending on the year.
PayableInput nextOccurrence(const PayableInput& settled)
{
    PayableInput next = settled;
    next.vencto = settled.vencto.addDays(30);
    return next;
}

Result<qint64> refreshLateCharges(Db& db)
{
    return db.exec(lateChargeSql());
}

// Worked in cents: 100.10 + 2.05 - 0.15 gives 10010 + 205 - 15 = 10200, that is 102.00.
double payableAmountPaid(double valor, double juros, double desconto)
{
    return double(cents(valor) + cents(juros) - cents(desconto)) / 100.0;
}

// docorigem is cut to 10 characters and pagtoem to its first character. The audit remark is the
// account, a space and the payment date as dd/MM/yyyy.
Result<SettlementOutcome> settlePayable(Db& db, const PayableSettlement& s, const QString& user,
                                        const AuditStamp& stamp)
{
    SettlementRequest r;
    r.cod = s.cod;
    r.conta = s.conta;
    r.planoconta = s.planoconta;
    r.pgto = s.pgto;
    r.valorpago = s.valorpago;
    r.juros = s.juros;
    r.desconto = s.desconto;
    r.docorigem = s.docorigem.left(10);
    r.obs = s.obs;
    r.pagtoem = s.pagtoem.left(1);
    r.writeRemainder = s.writeRemainder;
    r.auditObs = s.conta + u' ' + s.pgto.toString(QStringLiteral("dd/MM/yyyy"));
    return settleDocument(db, DocumentKind::payable(), r, user, stamp);
}

// Only the exact text "5" passes. The IF turns 'S' into 'N' and any other value, NULL included,
// into 'S'. A row count other than 1 means no document with that code; the new state is then read
// back.
Result<QString> toggleAuthorisation(Db& db, qint64 cod, const QString& financeLevel,
                                    const QString& user)
{
    if (financeLevel != QLatin1String("5"))
        return Error{authorisationRefusedMessage(), {}};
    // One statement: two seats toggling the same row take turns instead of both reading "N".
    auto done = db.exec(QStringLiteral("UPDATE docpagar SET Autorizado = IF(Autorizado <=> 'S', "
                                       "'N', 'S'), DataAutorizacao = CURDATE(), "
                                       "AutorizadoPor = :por WHERE cod = :cod"),
                        {{QStringLiteral("por"), user.left(20)}, {QStringLiteral("cod"), cod}});
    if (!done)
        return done.error();
    if (*done != 1)
        return Error{QStringLiteral("Documento não encontrado."), {}};
    auto state = db.scalar(QStringLiteral("SELECT Autorizado FROM docpagar WHERE cod = :cod"),
                           {{QStringLiteral("cod"), cod}});
    if (!state)
        return state.error();
    return state->toString();
}

} // namespace arvo
