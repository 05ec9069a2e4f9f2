/*
 * Dependant and history tabs of a proposal. Dependants are person rows in seguros_clientes, linked
 * to the proposal through seguros_idterceiros. saveDependant first checks the required fields and
 * the birth date, and only then writes. It either finds or creates the person and adds a link, or
 * rewrites an existing person and its link, with an audit row in the same transaction. The history
 * functions read and append historico_seguros rows.
 */
#include "production/ProposalDependants.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "production/ProposalCommon.h"

#include <QTime>

namespace arvo {

namespace {

using proposal::refusal;
using proposal::todayOf;

// Every dependant audit row is rotina "TERCEIRO", with the dependant's name as historico and the
// insured's name as obs.
Status audit(Db& db, const ProposalContext& ctx, const QString& letter, const QString& name,
             const QString& insuredName)
{
    return proposal::audit(db, ctx, QStringLiteral("TERCEIRO"), letter, name, insuredName);
}

} // namespace

Result<QList<DependantRow>> listDependants(Db& db, int proposal)
{
    // The person table is joined on I.terceiro, and the rows are ordered by the person's birth
    // date.
    auto rows = db.select(
        QStringLiteral("select T.codigo,T.cnpj_cpf,T.nome,T.sexo,T.dtnasc,T.mae,T.peso,T.altura,"
                       "T.parentesco, I.seguro, I.favorecido, T.estcivil, I.carencia, I.convenio "
                       "from seguros_clientes T, seguros_idterceiros I "
                       "where T.codigo=I.terceiro and I.seguro = :s order by dtnasc"),
        {{QStringLiteral("s"), proposal}});
    if (!rows)
        return rows.error();
    return proposal::dependantRows(*rows);
}

std::optional<ProposalRefusal> missingDependantField(const DependantForm& f)
{
    // Birth date, name, sex, relationship, marital status and mother are required, tested in this
    // order. CPF, weight, height, waiting period and agreement may be empty.
    return proposal::firstMissing({
        {isEmptyDateText(f.dtnasc), "medtnascT", "Data de Nascimento do Terceiro Deve Ser Preenchido"},
        {f.nome.trimmed().isEmpty(), "ednomeT", "Nome do Terceiro Deve Ser Preenchido"},
        {f.sexo.trimmed().isEmpty(), "cbsexoT", "Sexo do Terceiro Deve Ser Preenchido"},
        {f.parentesco.trimmed().isEmpty(), "edparentesco", "Parentesco do Terceiro Deve Ser Preenchido"},
        {f.estcivil.trimmed().isEmpty(), "cbestcivilT", "Estado Civil do Terceiro Deve Ser Preenchido"},
        {f.mae.trimmed().isEmpty(), "edmaeT", "Nome da Mãe do Terceiro Deve Ser Preenchido"},
    });
}

Result<DependantSaveOutcome> saveDependant(Db& db, int proposal, std::optional<int> changing,
                                           const DependantForm& f, const QString& insuredName,
                                           const ProposalContext& ctx)
{
    DependantSaveOutcome out;
    // Both the missing-field and the bad-date refusals return before the transaction starts, so a
    // refused form writes nothing.
    if (auto missing = missingDependantField(f)) {
        out.refusal = missing;
        return out;
    }
    const QDate dtnasc = QDate::fromString(f.dtnasc.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!dtnasc.isValid()) {
        out.refusal = refusal(ProposalRefusal::Invalid, QStringLiteral("medtnascT"),
                              QStringLiteral("Data Inválida!"));
        return out;
    }
    // The CPF is reduced to digits, and its emptiness decides how findOrCreatePerson matches the
    // person.
    const QString cpf = digitsOnly(f.cpf);
    const Params person = {{QStringLiteral("s_cnpj_cpf"), cpf},
                           {QStringLiteral("s_nome"), f.nome.trimmed()},
                           {QStringLiteral("s_sexo"), f.sexo.trimmed().left(1)},
                           {QStringLiteral("s_dtnasc"), dtnasc},
                           {QStringLiteral("s_EstCivil"), f.estcivil.trimmed().left(1)},
                           {QStringLiteral("s_mae"), f.mae.trimmed()},
                           {QStringLiteral("s_peso"), f.peso.trimmed()},
                           {QStringLiteral("s_altura"), f.altura.trimmed()},
                           {QStringLiteral("s_parentesco"), f.parentesco.trimmed()}};
    // Anything but exactly "NÃO" counts as a waiting period, an empty field included.
    const bool carencia = f.carencia.trimmed() != QStringLiteral("NÃO");

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    if (!changing) {
        auto found = proposal::findOrCreatePerson(db, cpf, f.nome.trimmed(), f.mae.trimmed(),
                                                  person);
        if (!found)
            return found.error();
        out.personCreated = found->created;
        out.dependant = found->code;
        // A new link uses the person's code as both favorecido and terceiro. Its carencia is "S"
        // with the agreement, or both are null when the waiting period is "NÃO".
        auto link = db.exec(QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, "
                                           "terceiro, carencia, convenio) VALUES (:s, :d, :d, "
                                           ":c, :v)"),
                            {{QStringLiteral("s"), proposal},
                             {QStringLiteral("d"), out.dependant},
                             {QStringLiteral("c"), carencia ? QVariant(QStringLiteral("S"))
                                                            : QVariant()},
                             {QStringLiteral("v"), carencia ? QVariant(f.convenio.trimmed())
                                                            : QVariant()}});
        if (!link)
            return link.error();
    } else {
        // A change keys the link by the selected person's code as both favorecido and terceiro. It
        // passes the first letter of the typed carencia, e.g. "N" for "NÃO", not the insert's
        // "S"-or-null.
        out.dependant = *changing;
        if (auto st = proposal::updatePerson(db, *changing, person); !st)
            return st.error();
        if (auto st = db.call(QStringLiteral("sp_a_seguros_idterceiros"),
                              {QStringLiteral("s_seguro"), QStringLiteral("s_favorecido"),
                               QStringLiteral("s_terceiro"), QStringLiteral("s_carencia"),
                               QStringLiteral("s_convenio")},
                              {{QStringLiteral("s_seguro"), proposal},
                               {QStringLiteral("s_favorecido"), *changing},
                               {QStringLiteral("s_terceiro"), *changing},
                               {QStringLiteral("s_carencia"), f.carencia.trimmed().left(1)},
                               {QStringLiteral("s_convenio"), f.convenio.trimmed()}});
            !st)
            return st.error();
    }
    // "A" marks a change and "I" an insert. The audit row is written inside the same transaction,
    // before the commit.
    if (auto st = audit(db, ctx, changing ? QStringLiteral("A") : QStringLiteral("I"),
                        f.nome.trimmed(), insuredName);
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

Status deleteDependant(Db& db, int proposal, const DependantRow& row, const QString& insuredName,
                       const ProposalContext& ctx)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written before the link is deleted, both under one transaction committed at
    // the end.
    if (auto st = audit(db, ctx, QStringLiteral("E"), row.nome, insuredName); !st)
        return st;
    // The link is removed by proposal and favorecido; the person row in seguros_clientes is kept.
    auto del = db.exec(QStringLiteral("delete from seguros_idterceiros where seguro = :s "
                                      "and favorecido = :f"),
                       {{QStringLiteral("s"), proposal}, {QStringLiteral("f"), row.favorecido}});
    if (!del)
        return del.error();
    return tx.commit();
}

Result<QList<HistoryRow>> listHistory(Db& db, int proposal)
{
    // Ties on date and time are ordered by the row code, i.e. by insertion.
    auto rows = db.select(QStringLiteral("select * from historico_seguros where seguro = :s "
                                         "order by data, hora, codigo"),
                          {{QStringLiteral("s"), proposal}});
    if (!rows)
        return rows.error();
    QList<HistoryRow> out;
    for (const Row& r : *rows) {
        HistoryRow h;
        h.data = readDate(r["data"]);
        h.hora = r["hora"].toString();
        h.historico = r["historico"].toString();
        h.operador = r["operador"].toString();
        h.operacao = readDate(r["operacao"]);
        out << h;
    }
    return out;
}

Result<bool> addHistoryNote(Db& db, int proposal, const QString& note, const QString& dateText,
                            const QString& timeText, const ProposalContext& ctx)
{
    // Only the digits of the time are kept, e.g. "14:05" becomes "1405".
    const QString hora = digitsOnly(timeText);
    if (note.trimmed().isEmpty() || isEmptyDateText(dateText) || hora.isEmpty())
        return false;
    const QDate data = QDate::fromString(dateText.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Date and time errors come back as an Error rather than false, because they must be shown to
    // the user.
    if (!data.isValid())
        return Error{QStringLiteral("Data Inválida!"), dateText};
    // The time must be exactly four digits forming a real hour and minute, e.g. "2500" or "930" is
    // refused.
    if (hora.size() != 4 || !QTime::fromString(hora, QStringLiteral("HHmm")).isValid())
        return Error{QStringLiteral("Hora Inválida!"), timeText};
    // data and hora are the typed ones, while operacao records the day the note was entered. The
    // note is cut to 50 characters.
    auto ins = db.exec(QStringLiteral("INSERT INTO historico_seguros (seguro, data, hora, operador, "
                                      "historico, operacao) VALUES (:s, :d, :h, :o, :t, :p)"),
                       {{QStringLiteral("s"), proposal},
                        {QStringLiteral("d"), data},
                        {QStringLiteral("h"), hora},
                        {QStringLiteral("o"), ctx.user.left(20)},
                        {QStringLiteral("t"), note.trimmed().left(50)},
                        {QStringLiteral("p"), todayOf(ctx)}});
    if (!ins)
        return ins.error();
    return true;
}

} // namespace arvo
