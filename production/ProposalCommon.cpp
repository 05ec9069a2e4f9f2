/*
 * Shared helpers for the proposal screens. Gravar's checks run in a fixed order: firstMissing,
 * then parseDates, then resolveNames, with firstRefusal stopping at the first refusal. Other
 * helpers stamp audit and history rows with the context's date and time, falling back to the
 * clock. The rest search proposals and find, create or rewrite the person rows behind dependants.
 * Every database failure is handed back unchanged as the Result's error, never turned into a
 * refusal.
 */
#include "production/ProposalCommon.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"

#include <QTime>

namespace arvo::proposal {

const QString kNameJoins = QStringLiteral(
    "LEFT JOIN produtos p ON p.codigo = s.produto "
    "LEFT JOIN clientes c ON c.codigo = s.seguradora "
    "LEFT JOIN fornecedores v ON v.codigo = s.vendedor "
    "LEFT JOIN fornecedores r ON r.codigo = s.produtor "
    "LEFT JOIN fornecedores sp ON sp.codigo = s.adm_super "
    "LEFT JOIN statusprop st ON st.codigo = s.status_prop "
    "LEFT JOIN adma a ON a.codigo = s.administradora ");

// Whitespace-only text counts as empty, so a field holding only blanks is treated as unfilled.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// An invalid context date means "not fixed by the caller", and the system date is used instead.
QDate todayOf(const ProposalContext& ctx)
{
    return ctx.today.isValid() ? ctx.today : QDate::currentDate();
}

QString timeOf(const ProposalContext& ctx)
{
    // Produces "hh:mm:ss", the shape addStatusHistory slices into its hhmm form.
    return ctx.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : ctx.time;
}

ProposalRefusal refusal(ProposalRefusal::Kind kind, const QString& field, const QString& message)
{
    ProposalRefusal r;
    r.kind = kind;
    r.field = field;
    r.message = message;
    return r;
}

std::optional<QDate> parseDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString dateText(const std::optional<QDate>& d)
{
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString moneyText(double v)
{
    // Zero and negative amounts both give an empty text, not just zero.
    return v > 0 ? moneyForDisplay(v) : QString();
}

// Checks are tested in list order, so the caller's order decides which field the screen points to
// first. The message is read as UTF-8 and the field name as Latin-1.
std::optional<ProposalRefusal> firstMissing(std::initializer_list<FieldCheck> checks)
{
    for (const FieldCheck& c : checks) {
        if (c.empty)
            return refusal(ProposalRefusal::Missing, QString::fromLatin1(c.field),
                           QString::fromUtf8(c.message));
    }
    return std::nullopt;
}

std::optional<ProposalRefusal> parseDates(std::initializer_list<DateField> fields)
{
    for (const DateField& d : fields) {
        // An empty date leaves its target as it was and is not an error; only a filled but
        // unreadable date is refused.
        if (isEmptyDateText(d.text))
            continue;
        // The target is written before it is tested, so an unreadable date also leaves its target
        // reset to nullopt.
        d.target = parseDate(d.text);
        if (!d.target)
            return refusal(ProposalRefusal::Invalid, QString::fromLatin1(d.field),
                           QStringLiteral("Data Inválida!"));
    }
    return std::nullopt;
}

// Stops at the first unregistered name, so slots after it keep their old codes. A blank name
// writes 0 into its code without a look-up.
Result<std::optional<ProposalRefusal>> resolveNames(Db& db, std::initializer_list<NameSlot> names)
{
    for (const NameSlot& s : names) {
        if (blank(s.name)) {
            s.code = 0;
            continue;
        }
        auto code = codeForName(db, s.kind, s.name.trimmed());
        // A database failure is returned as the error, separate from the refusal case below.
        if (!code)
            return code.error();
        if (!code->has_value())
            return std::optional<ProposalRefusal>(
                refusal(ProposalRefusal::Unregistered, nameField(s.kind),
                        s.message ? QString::fromUtf8(s.message) : unregisteredMessage(s.kind)));
        // The look-up yields an optional code; only a registered name reaches here and stores it.
        s.code = **code;
    }
    return std::optional<ProposalRefusal>();
}

// Parse and resolve are callables so they run only when everything before them passed. This way
// name look-ups hit the database only for a form whose fields are filled and readable.
Result<std::optional<ProposalRefusal>> firstRefusal(
    const std::optional<ProposalRefusal>& missing,
    const std::function<std::optional<ProposalRefusal>()>& parse,
    const std::function<Result<std::optional<ProposalRefusal>>()>& resolve)
{
    if (missing)
        return missing;
    if (auto bad = parse())
        return bad;
    return resolve();
}

Status audit(Db& db, const ProposalContext& ctx, const QString& rotina, const QString& letter,
             const QString& historico, const QString& obs, double valor)
{
    AuditEntry a;
    // Date and time come from the context when it fixes them, so a caller can stamp several rows
    // alike.
    a.stamp = {todayOf(ctx), timeOf(ctx)};
    a.operador = ctx.user;
    a.rotina = rotina;
    a.operacao = letter;
    a.historico = historico;
    a.valor = valor;
    a.obs = obs;
    return writeAudit(db, a);
}

Status addStatusHistory(Db& db, int code, const QString& text, const QString& user,
                        const QDate& today, const QString& time, bool onlyWhenNew)
{
    // With onlyWhenNew, an identical text already in this proposal's history makes the call return
    // success without inserting.
    if (onlyWhenNew) {
        auto seen = db.scalar(QStringLiteral("SELECT COUNT(*) FROM historico_seguros "
                                             "WHERE seguro = :s AND historico = :h"),
                              {{QStringLiteral("s"), code}, {QStringLiteral("h"), text}});
        if (!seen)
            return seen.error();
        if (seen->toInt() > 0)
            return {};
    }
    // The :d parameter fills both data and operacao, so both hold today.
    auto ins = db.exec(QStringLiteral("INSERT INTO historico_seguros (seguro, data, hora, operador, "
                                      "historico, operacao) VALUES (:s, :d, :h, :o, :t, :d)"),
                       {{QStringLiteral("s"), code},
                        {QStringLiteral("d"), today},
                        {QStringLiteral("h"), time.mid(0, 2) + time.mid(3, 2)},
                        {QStringLiteral("o"), user.left(20)},
                        {QStringLiteral("t"), text}});
    if (!ins)
        return ins.error();
    return {};
}

Result<Rows> searchSeguros(Db& db, const QString& lineCondition, const QString& filter,
                           const QString& text)
{
    QString sql = QStringLiteral(
        "select S.codigo,S.segurado,S.operador,S.data_operacao,S.produto,S.proposta,S.contrato,"
        "S.seguradora,S.vendedor,S.status_prop,S.producao,S.efetivacao,V.apelido,C.fantasia,"
        "P.nome,F.nome as nomesegurado "
        "from seguros S, fornecedores V, clientes C, produtos P, seguros_clientes F "
        "where S.vendedor=V.codigo and S.seguradora=C.codigo and S.produto=P.codigo "
        "and S.segurado=F.codigo ");
    // The line condition is spliced in as it stands, after a trailing blank. It must carry its own
    // leading "and" and trailing blank, or be empty.
    sql += lineCondition;
    if (!filter.isEmpty())
        sql += QStringLiteral("and ") + filter + QLatin1Char(' ');
    sql += QStringLiteral("order by S.proposta");
    // Only a non-empty filter binds :t; the filter text must then use :t for the search value.
    return db.select(sql, filter.isEmpty() ? Params{} : Params{{QStringLiteral("t"), text}});
}

QList<DependantRow> dependantRows(const Rows& rows)
{
    QList<DependantRow> out;
    for (const Row& r : rows) {
        DependantRow d;
        // Columns missing from the rows read as null and turn into 0 or empty strings.
        d.code = r["codigo"].toInt();
        d.favorecido = r["favorecido"].toInt();
        d.cpf = r["cnpj_cpf"].toString();
        d.nome = r["nome"].toString();
        d.sexo = r["sexo"].toString();
        // favorecido comes from the link table, code from the person table; on individual
        // proposals they match.
        d.dtnasc = readDate(r["dtnasc"]);
        d.mae = r["mae"].toString();
        d.peso = r["peso"].toString();
        d.altura = r["altura"].toString();
        d.parentesco = r["parentesco"].toString();
        d.estcivil = r["estcivil"].toString();
        d.carencia = r["carencia"].toString();
        d.convenio = r["convenio"].toString();
        out << d;
    }
    return out;
}

const QStringList kPersonNames = {
    QStringLiteral("s_cnpj_cpf"), QStringLiteral("s_nome"),     QStringLiteral("s_sexo"),
    QStringLiteral("s_dtnasc"),   QStringLiteral("s_EstCivil"), QStringLiteral("s_mae"),
    QStringLiteral("s_peso"),     QStringLiteral("s_altura"),   QStringLiteral("s_parentesco")};

Result<FoundPerson> findOrCreatePerson(Db& db, const QString& cpf, const QString& nome,
                                       const QString& mae, const Params& person)
{
    FoundPerson out;
    // With a CPF the match is by CPF alone; without one it falls back to name plus mother. MIN
    // picks the lowest code when several people match, and yields null when none does.
    auto found = cpf.isEmpty()
                     ? db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                                "WHERE nome = :n AND mae = :m"),
                                 {{QStringLiteral("n"), nome}, {QStringLiteral("m"), mae}})
                     : db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                                "WHERE cnpj_cpf = :c"),
                                 {{QStringLiteral("c"), cpf}});
    if (!found)
        return found.error();
    if (found->isNull()) {
        // The person parameters must carry every name in kPersonNames, which is also the
        // procedure's argument order.
        if (auto st = db.call(QStringLiteral("sp_i_terceiros"), kPersonNames, person); !st)
            return st.error();
        // LAST_INSERT_ID is read right after the procedure on the same connection, so it gives the
        // row just created.
        found = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
        if (!found)
            return found.error();
        out.created = true;
    }
    out.code = found->toInt();
    return out;
}

Status updatePerson(Db& db, int code, const Params& person)
{
    Params withCode = person;
    // s_codigo goes first in the argument list, ahead of the person's fields.
    withCode.insert(QStringLiteral("s_codigo"), code);
    if (auto st = db.call(QStringLiteral("sp_a_terceiros"),
                          QStringList{QStringLiteral("s_codigo")} + kPersonNames, withCode);
        !st)
        return st.error();
    return {};
}

} // namespace arvo::proposal
