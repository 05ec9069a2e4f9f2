/*
 * Monthly sales goals, plain (metas) and call-center (metas_callcenter), keyed by a six-digit
 * month-and-year reference and a two-digit line code. Adding validates the reference, line code
 * and amounts, then inserts the row with its audit row in one transaction. Deleting writes the
 * audit row and removes the row the same way. Loading appends each row's line name as a "produto"
 * column.
 */
#include "production/SalesGoals.h"

#include "core/Audit.h"
#include "core/InputHelpers.h"
#include "production/ProductionFilter.h"

namespace arvo {

namespace {

/// The reference's six digits, or an error for a month outside 01-12.
Result<QString> reference(const QString& typed)
{
    // Keeps only the digits, e.g. "03/2024" becomes "032024", with month 3; "13/2024" or a
    // two-digit year is refused.
    const QString digits = digitsOnly(typed);
    const int month = digits.left(2).toInt();
    if (digits.size() != 6 || month < 1 || month > 12)
        return Error{QStringLiteral("Referência inválida! Informe o mês (01 a 12) e o ano."), typed};
    return digits;
}

/// The key of a goal row: the reference's digits and the line's code.
struct GoalKey
{
    QString referencia;
    QString opcao;
};

Result<GoalKey> goalKey(const QString& typedReference, const QString& item)
{
    auto ref = reference(typedReference);
    if (!ref)
        return ref.error();
    // The line code is the item's first two characters, which must be digits, e.g. "02 -
    // INDIVIDUAL" gives "02".
    const QString code = item.left(2);
    if (item.size() < 2 || !code.at(0).isDigit() || !code.at(1).isDigit())
        return Error{QStringLiteral("Produto inválido!"), item};
    return GoalKey{*ref, code};
}

Result<double> money(const QString& text)
{
    auto value = moneyFromText(text);
    // The message quotes the text as typed, while the detail of the parse failure is kept.
    if (!value)
        return Error{QStringLiteral("'%1' não é um valor numérico válido.").arg(text),
                     value.error().detail};
    return value;
}

const QString kSelectGoals = QStringLiteral(
    "select referencia,opcao,qtd from metas order by referencia,opcao");
const QString kSelectCallCenter = QStringLiteral(
    "select referencia,opcao,qtd,vlrbb,vlrcc,vlrmeta from metas_callcenter "
    "order by referencia,opcao");

Result<Rows> withLineNames(Result<Rows> rows)
{
    // A failed select passes through untouched.
    if (!rows)
        return rows;
    QStringList columns = rows->columns;
    columns << QStringLiteral("produto");
    QList<QVariantList> values;
    for (const Row& r : rows.value())
        values << (QVariantList(r.values()) << goalLineName(r["opcao"].toString()));
    return tableRows(columns, values);
}

// The insert runs first and its audit row second; both sit in one transaction, committed only
// after both succeed.
Status insertWithAudit(Db& db, const QString& sql, const Params& params, const AuditEntry& audit)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = db.exec(sql, params); !st)
        return st.error();
    if (auto st = writeAudit(db, audit); !st)
        return st;
    return tx.commit();
}

AuditEntry entry(const QString& user, const char* rotina, const char* operacao,
                 const QString& historico, const QString& obs = {})
{
    AuditEntry e;
    // Stamped with the clock at the moment the entry is built, not with a caller-given date.
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = QString::fromLatin1(rotina);
    e.operacao = QString::fromLatin1(operacao);
    e.historico = historico;
    e.obs = obs;
    return e;
}

} // namespace

QString plainNumberText(double value)
{
    // Up to 15 significant digits with a decimal comma, e.g. 1234.5 gives "1234,5" and 10.0 gives
    // "10".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Tells only whether the fields are filled; the reference's shape and the amounts are checked by
// addGoal.
bool goalComplete(const GoalInput& in)
{
    return !digitsOnly(in.referencia).isEmpty() && !in.item.trimmed().isEmpty() &&
           !in.qtd.trimmed().isEmpty();
}

bool goalComplete(const CallCenterGoalInput& in)
{
    return !digitsOnly(in.referencia).isEmpty() && !in.item.trimmed().isEmpty() &&
           !in.qtd.trimmed().isEmpty() && !in.vlrbb.trimmed().isEmpty() &&
           !in.vlrcc.trimmed().isEmpty() && !in.vlrmeta.trimmed().isEmpty();
}

Status addGoal(Db& db, const GoalInput& in, const QString& user)
{
    auto key = goalKey(in.referencia, in.item);
    if (!key)
        return key.error();
    auto qtd = money(in.qtd);
    if (!qtd)
        return qtd.error();
    // The audit text joins the reference digits with the item and quantity as typed.
    return insertWithAudit(
        db, QStringLiteral("insert into metas (referencia,opcao,qtd) values (:r,:o,:q)"),
        {{QStringLiteral("r"), key->referencia}, {QStringLiteral("o"), key->opcao}, {QStringLiteral("q"), *qtd}},
        entry(user, "METAS", "I",
              key->referencia + QStringLiteral(" - ") + in.item + QStringLiteral(" - ") + in.qtd));
}

Status addCallCenterGoal(Db& db, const CallCenterGoalInput& in, const QString& user)
{
    auto key = goalKey(in.referencia, in.item);
    if (!key)
        return key.error();
    bool whole = false;
    // The call-center quantity must be a whole number, so "10,5" is refused, with an empty detail.
    const int goal = in.qtd.trimmed().toInt(&whole);
    if (!whole)
        return Error{QStringLiteral("'%1' não é um valor inteiro válido.").arg(in.qtd), {}};
    auto bb = money(in.vlrbb);
    if (!bb)
        return bb.error();
    auto cc = money(in.vlrcc);
    if (!cc)
        return cc.error();
    auto meta = money(in.vlrmeta);
    if (!meta)
        return meta.error();
    return insertWithAudit(
        db,
        QStringLiteral("insert into metas_callcenter (referencia,opcao,qtd,vlrbb,vlrcc,vlrmeta) "
                       "values (:r,:o,:q,:bb,:cc,:m)"),
        {{QStringLiteral("r"), key->referencia},
         {QStringLiteral("o"), key->opcao},
         {QStringLiteral("q"), goal},
         {QStringLiteral("bb"), *bb},
         {QStringLiteral("cc"), *cc},
         {QStringLiteral("m"), *meta}},
        entry(user, "METASCC", "I",
              key->referencia + QStringLiteral(" - ") + in.item + QStringLiteral(" - ") + in.qtd,
              QStringLiteral("BB: ") + in.vlrbb + QStringLiteral(" - CC: ") + in.vlrcc +
                  QStringLiteral(" - Meta: ") + in.vlrmeta));
}

namespace {

Status deleteWithAudit(Db& db, const char* table, const Row& row, const AuditEntry& audit)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = writeAudit(db, audit); !st)
        return st;
    // The table name is spliced into the SQL, and callers pass only the two fixed goal tables. The
    // row is matched by its stored reference and line code.
    if (auto st = db.exec(QStringLiteral("delete from %1 where referencia = :r and opcao = :o")
                              .arg(QLatin1String(table)),
                          {{QStringLiteral("r"), row["referencia"]},
                           {QStringLiteral("o"), row["opcao"]}});
        !st)
        return st.error();
    return tx.commit();
}

QString rowText(const Row& row)
{
    // The audit text shows the line's name and the stored quantity in plainNumberText form, not
    // the raw row values.
    return row["referencia"].toString() + QStringLiteral(" - ") +
           goalLineName(row["opcao"].toString()) + QStringLiteral(" - ") +
           plainNumberText(row["qtd"].toDouble());
}

} // namespace

Status deleteGoal(Db& db, const Row& row, const QString& user)
{
    return deleteWithAudit(db, "metas", row, entry(user, "METAS", "E", rowText(row)));
}

Status deleteCallCenterGoal(Db& db, const Row& row, const QString& user)
{
    return deleteWithAudit(
        db, "metas_callcenter", row,
        entry(user, "METASCC", "E", rowText(row),
              QStringLiteral("BB: ") + plainNumberText(row["vlrbb"].toDouble()) +
                  QStringLiteral(" - CC: ") + plainNumberText(row["vlrcc"].toDouble()) +
                  QStringLiteral(" - Meta: ") + plainNumberText(row["vlrmeta"].toDouble())));
}

Result<Rows> loadGoals(Db& db)
{
    // Goals come ordered by reference, then line code.
    return withLineNames(db.select(kSelectGoals));
}

Result<Rows> loadCallCenterGoals(Db& db)
{
    return withLineNames(db.select(kSelectCallCenter));
}

} // namespace arvo
