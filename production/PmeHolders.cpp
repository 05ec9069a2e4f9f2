/*
 * Maintains the holders of a proposal and their dependants. People are rows of seguros_clientes;
 * holders are linked to the proposal in seguros_idclientes, and dependants to a holder in
 * seguros_idterceiros. List functions join people with their links, and loadHolder fills a
 * HolderForm for editing. The save functions validate first and return a refusal without touching
 * the database; they then write the person, the link and an audit entry in one transaction. The
 * delete functions audit and then remove only the link row, not the person.
 */
#include "production/PmeHolders.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "production/ProposalCommon.h"


namespace arvo {

namespace {

using proposal::audit;
using proposal::blank;
using proposal::dateText;
using proposal::refusal;

// The form's "no" value for the waiting-period credit; the comparisons below trim the input first.
const QString kNo = QStringLiteral("NÃO");

/// Waiting-period credit of a link: "S" with its agreement, or nothing when "NÃO".
std::pair<QVariant, QVariant> credit(const QString& carencia, const QString& convenio)
{
    // Example: ("NÃO", anything) or an empty credit gives two null QVariants, so the link columns
    // are stored as NULL.
    if (carencia.trimmed().isEmpty() || carencia.trimmed() == kNo)
        return {QVariant(), QVariant()};
    // Example: ("SIM", " ABC ") gives ("S", "abc"); the agreement is lowercased and cut to 20
    // characters.
    return {carencia.trimmed().left(1), convenio.trimmed().toLower().left(20)};
}

} // namespace

Result<QList<HolderRow>> listHolders(Db& db, int proposal)
{
    // Only people linked to this proposal appear, whatever the link type; tipo carries that type
    // into the row.
    auto rows = db.select(
        QStringLiteral("select C.codigo,C.cnpj_cpf,C.nome,C.sexo,C.dtnasc,C.rg,C.emissaorg,"
                       "I.seguro,I.favorecido,I.carencia,I.convenio,I.tipo "
                       "from seguros_clientes C,seguros_idclientes I "
                       "where C.codigo=I.favorecido and I.seguro = :s order by nome"),
        {{QStringLiteral("s"), proposal}});
    if (!rows)
        return rows.error();
    QList<HolderRow> out;
    for (const Row& r : *rows) {
        HolderRow h;
        h.code = r["codigo"].toInt();
        h.cpf = r["cnpj_cpf"].toString();
        h.nome = r["nome"].toString();
        h.sexo = r["sexo"].toString();
        h.dtnasc = readDate(r["dtnasc"]);
        h.rg = r["rg"].toString();
        h.emissaorg = readDate(r["emissaorg"]);
        h.seguro = r["seguro"].toInt();
        h.carencia = r["carencia"].toString();
        h.convenio = r["convenio"].toString();
        h.tipo = r["tipo"].toString();
        out << h;
    }
    return out;
}

Result<std::optional<LoadedHolder>> loadHolder(Db& db, int proposal, int holder)
{
    // The person is read by code alone; the link to the proposal is looked up separately below.
    auto row = db.selectOne(QStringLiteral("select * from seguros_clientes where codigo = :c"),
                            {{QStringLiteral("c"), holder}});
    if (!row)
        return row.error();
    // An empty optional means no person has this code, which is distinct from a database error.
    if (!row->has_value())
        return std::optional<LoadedHolder>();
    const Row& r = **row;
    LoadedHolder l;
    l.code = holder;
    HolderForm& f = l.form;
    f.cpf = r["cnpj_cpf"].toString();
    f.nome = r["nome"].toString();
    f.rg = r["rg"].toString();
    f.orgao = r["orgaorg"].toString();
    f.expedicao = dateText(readDate(r["emissaorg"]));
    f.dtnasc = dateText(readDate(r["dtnasc"]));
    const QString sexo = r["sexo"].toString();
    // Any stored letter other than M or F leaves the text empty, so missingHolderField refuses it
    // on save until the user picks one.
    f.sexo = sexo == QLatin1String("M")   ? QStringLiteral("MASCULINO")
             : sexo == QLatin1String("F") ? QStringLiteral("FEMININO")
                                          : QString();
    f.endereco = r["endereco"].toString();
    f.bairro = r["bairro"].toString();
    f.cidade = r["cidade"].toString();
    f.estado = r["estado"].toString();
    f.cep = r["cep"].toString();
    f.email = r["email"].toString();
    f.peso = r["peso"].toString();
    f.altura = r["altura"].toString();
    // A profession code of zero, or text that does not convert to a positive number, shows as
    // empty rather than "0".
    f.profissao = r["profissao"].toInt() > 0 ? r["profissao"].toString() : QString();
    f.estcivil = r["EstCivil"].toString(); // the letter; the screen picks its entry
    f.nacionalidade = r["nacionalidade"].toString();
    f.mae = r["mae"].toString();
    f.aposentado = r["Aposentado"].toString() == QLatin1String("S");
    f.tempoServico = r["TempoServico"].toString() == QLatin1String("S");
    f.invalidez = r["Invalidez"].toString() == QLatin1String("S");
    auto link = db.selectOne(QStringLiteral("select * from seguros_idclientes where seguro = :s "
                                            "and favorecido = :f"),
                             {{QStringLiteral("s"), proposal}, {QStringLiteral("f"), holder}});
    if (!link)
        return link.error();
    // The credit is "SIM" only when the link exists and stores "S". A missing link counts as "NÃO"
    // and leaves convenio at its default.
    if (link->has_value() && (**link)["carencia"].toString() == QLatin1String("S")) {
        f.carencia = QStringLiteral("SIM");
        f.convenio = (**link)["convenio"].toString();
    } else {
        f.carencia = kNo;
    }
    return std::optional<LoadedHolder>(l);
}

std::optional<ProposalRefusal> missingHolderField(const HolderForm& f)
{
    // Each entry pairs a blank test with the screen field to focus and its message. CPF counts as
    // blank when digitsOnly leaves nothing, so a mask holding only punctuation is refused.
    return proposal::firstMissing({
        {digitsOnly(f.cpf).isEmpty(), "mecpf", "CPF do Titular Deve Ser Preenchido"},
        {blank(f.rg), "edrg", "RG do Titular Deve Ser Preenchido"},
        {blank(f.orgao), "edorgao", "Orgão do RG do Titular Deve Ser Preenchido"},
        {isEmptyDateText(f.expedicao), "meexpedicao", "Expedição do RG do Titular Deve Ser Preenchido"},
        {isEmptyDateText(f.dtnasc), "medtnasc", "Data de Nascimento do Titular Deve Ser Preenchido"},
        {blank(f.nome), "ednome", "Nome do Titular Deve Ser Preenchido"},
        {blank(f.sexo), "cbsexo", "Sexo do Titular Deve Ser Preenchido"},
        {blank(f.endereco), "EdEndereco", "Endereço do Titular Deve Ser Preenchido"},
        {blank(f.bairro), "EdBairro", "Bairro do Titular Deve Ser Preenchido"},
        {blank(f.cidade), "EdCidade", "Cidade do Titular Deve Ser Preenchido"},
        {blank(f.estado), "cbestado", "Estado do Titular Deve Ser Preenchido"},
        {blank(f.estcivil), "cbestcivil", "Estado Civil do Titular Deve Ser Preenchido"},
        {blank(f.peso), "edpeso", "Peso do Titular Deve Ser Preenchido"},
        {blank(f.altura), "edaltura", "Altura do Titular Deve Ser Preenchido"},
        {blank(f.profissao), "edprofissao", "Profissão do Titular Deve Ser Preenchido"},
        {blank(f.mae), "edmae", "Mãe do Titular Deve Ser Preenchido"},
    });
}

// Checks run in this order: required fields, the two dates, the profession number, then whether
// the profession exists. Every refusal returns before a transaction is opened. An empty `changing`
// means a new link; otherwise it is the person code being edited.
Result<HolderSaveOutcome> saveHolder(Db& db, int proposal, std::optional<int> changing,
                                     const HolderForm& f, const ProposalContext& ctx)
{
    HolderSaveOutcome out;
    if (auto missing = missingHolderField(f)) {
        out.refusal = missing;
        return out;
    }
    // Both dates must parse as dd/MM/yyyy after trimming; a day 31 in February, for instance,
    // gives an invalid QDate.
    const QDate dtnasc = QDate::fromString(f.dtnasc.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate expedicao = QDate::fromString(f.expedicao.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Birth date is checked first, so when both dates are invalid the refusal points at medtnasc.
    for (const auto& [date, field] : {std::pair{dtnasc, "medtnasc"}, std::pair{expedicao, "meexpedicao"}}) {
        if (!date.isValid()) {
            out.refusal = refusal(ProposalRefusal::Invalid, QString::fromLatin1(field),
                                  QStringLiteral("Data Inválida!"));
            return out;
        }
    }
    bool ok = false;
    // Non-numeric text such as "abc" fails toInt and is refused with the same message as an
    // unknown code.
    const int profissao = f.profissao.trimmed().toInt(&ok);
    if (!ok) {
        out.refusal = refusal(ProposalRefusal::Invalid, QStringLiteral("edprofissao"),
                              QStringLiteral("Profissão não Localizada"));
        return out;
    }
    // A database error propagates; an empty optional means no profession has that code.
    auto known = professionName(db, profissao);
    if (!known)
        return known.error();
    if (!known->has_value()) {
        out.refusal = refusal(ProposalRefusal::Invalid, QStringLiteral("edprofissao"),
                              QStringLiteral("Profissão não Localizada"));
        return out;
    }

    // Cannot be empty here, because missingHolderField already refused a CPF without digits.
    const QString cpf = digitsOnly(f.cpf).left(14);
    // Parameter names in the order given to the procedures; the insert call appends s_matricula at
    // the end, and the update call puts s_codigo first.
    QStringList names = {
        QStringLiteral("s_cnpj_cpf"),   QStringLiteral("s_nome"),      QStringLiteral("s_endereco"),
        QStringLiteral("s_bairro"),     QStringLiteral("s_cep"),       QStringLiteral("s_cidade"),
        QStringLiteral("s_estado"),     QStringLiteral("s_email"),     QStringLiteral("s_sexo"),
        QStringLiteral("s_dtnasc"),     QStringLiteral("s_nacionalidade"), QStringLiteral("s_rg"),
        QStringLiteral("s_emissaorg"),  QStringLiteral("s_orgaorg"),   QStringLiteral("s_EstCivil"),
        QStringLiteral("s_profissao"),  QStringLiteral("s_Aposentado"), QStringLiteral("s_TempoServico"),
        QStringLiteral("s_Invalidez"),  QStringLiteral("s_mae"),       QStringLiteral("s_peso"),
        QStringLiteral("s_altura")};
    // Each text is trimmed and cut to the length given in its left(); the city also loses its
    // accents, and the three flags become "S" or "N".
    const Params person = {{QStringLiteral("s_cnpj_cpf"), cpf},
                     {QStringLiteral("s_nome"), f.nome.trimmed().left(70)},
                     {QStringLiteral("s_endereco"), f.endereco.trimmed().left(70)},
                     {QStringLiteral("s_bairro"), f.bairro.trimmed().left(30)},
                     {QStringLiteral("s_cep"), digitsOnly(f.cep).left(8)},
                     {QStringLiteral("s_cidade"), withoutAccents(f.cidade.trimmed()).left(40)},
                     {QStringLiteral("s_estado"), f.estado.trimmed().left(2)},
                     // the field takes 60, the column 40
                     {QStringLiteral("s_email"), f.email.trimmed().toLower().left(40)},
                     {QStringLiteral("s_sexo"), f.sexo.trimmed().left(1)},
                     {QStringLiteral("s_dtnasc"), dtnasc},
                     {QStringLiteral("s_nacionalidade"), f.nacionalidade.trimmed().left(4)},
                     {QStringLiteral("s_rg"), f.rg.trimmed().left(15)},
                     {QStringLiteral("s_emissaorg"), expedicao},
                     {QStringLiteral("s_orgaorg"), f.orgao.trimmed().left(10)},
                     {QStringLiteral("s_EstCivil"), f.estcivil.trimmed().left(1)},
                     {QStringLiteral("s_profissao"), profissao},
                     {QStringLiteral("s_Aposentado"), f.aposentado ? "S" : "N"},
                     {QStringLiteral("s_TempoServico"), f.tempoServico ? "S" : "N"},
                     {QStringLiteral("s_Invalidez"), f.invalidez ? "S" : "N"},
                     {QStringLiteral("s_mae"), f.mae.trimmed().left(50)},
                     {QStringLiteral("s_peso"), f.peso.trimmed().left(5)},
                     {QStringLiteral("s_altura"), f.altura.trimmed().left(5)}};

    // The person, the link and the audit row commit together or not at all.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    if (!changing) {
        // On the insert path, an existing person with the same CPF is reused, the lowest code when
        // several share it, instead of creating a duplicate.
        auto found = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                              "WHERE cnpj_cpf = :c"),
                               {{QStringLiteral("c"), cpf}});
        if (!found)
            return found.error();
        // No match: the person is created with matricula 0, and LAST_INSERT_ID on this connection
        // yields the code generated by that insert.
        if (found->isNull()) {
            Params withMatricula = person;
            withMatricula.insert(QStringLiteral("s_matricula"), 0);
            if (auto st = db.call(QStringLiteral("sp_i_titulares"),
                                  names + QStringList{QStringLiteral("s_matricula")}, withMatricula);
                !st)
                return st.error();
            found = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
            if (!found)
                return found.error();
            out.personCreated = true;
        }
        out.holder = found->toInt();
        const auto [carencia, convenio] = credit(f.carencia, f.convenio);
        // The new link is typed 'P' and takes the credit pair from credit(), so "NÃO" stores
        // NULLs.
        auto link = db.exec(QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido, tipo, "
                                           "carencia, convenio) VALUES (:s, :f, 'P', :c, :v)"),
                            {{QStringLiteral("s"), proposal},
                             {QStringLiteral("f"), out.holder},
                             {QStringLiteral("c"), carencia},
                             {QStringLiteral("v"), convenio}});
        if (!link)
            return link.error();
    } else {
        // On the edit path the person is updated by code, not looked up by CPF.
        out.holder = *changing;
        Params withCode = person;
        withCode.insert(QStringLiteral("s_codigo"), *changing);
        if (auto st = db.call(QStringLiteral("sp_a_titulares"),
                              QStringList{QStringLiteral("s_codigo")} + names, withCode);
            !st)
            return st.error();
        // Here the link gets "S" only for exactly "SIM" and "N" otherwise, and the agreement is
        // written whatever the credit.
        const QString letter = f.carencia.trimmed() == QLatin1String("SIM") ? QStringLiteral("S")
                                                                            : QStringLiteral("N");
        auto upd = db.exec(QStringLiteral("update seguros_idclientes set carencia = :S_carencia, "
                                          "convenio = :S_convenio where seguro = :s and favorecido = :f"),
                           {{QStringLiteral("S_carencia"), letter},
                            {QStringLiteral("S_convenio"), f.convenio.trimmed().toLower().left(20)},
                            {QStringLiteral("s"), proposal},
                            {QStringLiteral("f"), *changing}});
        if (!upd)
            return upd.error();
    }
    // Audited as "A" when editing and "I" when inserting, with name and CPF, inside the same
    // transaction.
    if (auto st = audit(db, ctx, QStringLiteral("TITULAR"), changing ? QStringLiteral("A") : QStringLiteral("I"),
                        f.nome.trimmed(), cpf);
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

// The audit row is written before the delete and commits with it. Only the proposal link is
// removed; the person row stays.
Status deleteHolder(Db& db, int proposal, const HolderRow& row, const ProposalContext& ctx)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = audit(db, ctx, QStringLiteral("TITULAR"), QStringLiteral("E"), row.nome, row.cpf); !st)
        return st;
    auto del = db.exec(QStringLiteral("delete from seguros_idclientes where seguro = :s "
                                      "and favorecido = :f"),
                       {{QStringLiteral("s"), proposal}, {QStringLiteral("f"), row.code}});
    if (!del)
        return del.error();
    return tx.commit();
}

Result<std::optional<ProposalRefusal>> conjugateHolder(Db& db, const HolderRow& selected,
                                                       const QString& typedHolder)
{
    bool ok = false;
    // The typed code must convert to an integer; otherwise a refusal with no field to focus comes
    // back and nothing is written.
    const int holder = typedHolder.trimmed().toInt(&ok);
    if (!ok)
        return std::optional<ProposalRefusal>(
            refusal(ProposalRefusal::Invalid, QString(),
                    QStringLiteral("'%1' não é um código válido").arg(typedHolder.trimmed())));
    // Links the selected holder as a dependant (terceiro) of the typed holder on the same
    // proposal, copying its credit and agreement. Empty values are stored as NULL.
    auto ins = db.exec(QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro, "
                                      "carencia, convenio) VALUES (:s, :f, :t, :c, :v)"),
                       {{QStringLiteral("s"), selected.seguro},
                        {QStringLiteral("f"), holder},
                        {QStringLiteral("t"), selected.code},
                        {QStringLiteral("c"), selected.carencia.isEmpty() ? QVariant() : QVariant(selected.carencia)},
                        {QStringLiteral("v"), selected.convenio.isEmpty() ? QVariant() : QVariant(selected.convenio)}});
    if (!ins)
        return ins.error();
    return std::optional<ProposalRefusal>();
}

Result<QList<DependantRow>> listHolderDependants(Db& db, int proposal, int holder)
{
    // Dependants of one holder on one proposal, youngest last by birth date, converted by
    // proposal::dependantRows.
    auto rows = db.select(
        QStringLiteral("select T.codigo,T.cnpj_cpf,T.nome,T.sexo,T.dtnasc,T.mae,T.peso,T.altura,"
                       "T.parentesco, I.seguro, I.favorecido, T.estcivil, I.carencia, I.convenio "
                       "from seguros_clientes T, seguros_idterceiros I "
                       "where T.codigo=I.terceiro and I.seguro = :s and I.favorecido = :f "
                       "order by dtnasc"),
        {{QStringLiteral("s"), proposal}, {QStringLiteral("f"), holder}});
    if (!rows)
        return rows.error();
    return proposal::dependantRows(*rows);
}

std::optional<ProposalRefusal> missingPmeDependantField(const DependantForm& f)
{
    // Unlike a holder, a dependant needs no CPF, RG or address.
    return proposal::firstMissing({
        {isEmptyDateText(f.dtnasc), "medtnascT", "Data de Nascimento do Terceiro Deve Ser Preenchido"},
        {blank(f.nome), "ednomeT", "Nome do Terceiro Deve Ser Preenchido"},
        {blank(f.sexo), "cbsexoT", "Sexo do Terceiro Deve Ser Preenchido"},
        {blank(f.estcivil), "cbestcivilT", "Estado Civil do Terceiro Deve Ser Preenchido"},
        {blank(f.peso), "edpesoT", "Peso do Terceiro Deve Ser Preenchido"},
        {blank(f.altura), "edalturaT", "Altura do Terceiro Deve Ser Preenchido"},
        {blank(f.parentesco), "edparentesco", "Parentesco do Terceiro Deve Ser Preenchido"},
        {blank(f.mae), "edmaeT", "Mãe do Terceiro Deve Ser Preenchido"},
    });
}

// Same flow as saveHolder, without the profession checks. The CPF may be empty, since it is not
// required for dependants.
Result<DependantSaveOutcome> savePmeDependant(Db& db, int proposal, int holder,
                                              std::optional<int> changing, const DependantForm& f,
                                              const QString& companyName, const ProposalContext& ctx)
{
    DependantSaveOutcome out;
    if (auto missing = missingPmeDependantField(f)) {
        out.refusal = missing;
        return out;
    }
    const QDate dtnasc = QDate::fromString(f.dtnasc.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!dtnasc.isValid()) {
        out.refusal = refusal(ProposalRefusal::Invalid, QStringLiteral("medtnascT"),
                              QStringLiteral("Data Inválida!"));
        return out;
    }
    const QString cpf = digitsOnly(f.cpf).left(14);
    const Params person = {{QStringLiteral("s_cnpj_cpf"), cpf},
                           {QStringLiteral("s_nome"), f.nome.trimmed().left(70)},
                           {QStringLiteral("s_sexo"), f.sexo.trimmed().left(1)},
                           {QStringLiteral("s_dtnasc"), dtnasc},
                           {QStringLiteral("s_EstCivil"), f.estcivil.trimmed().left(1)},
                           {QStringLiteral("s_mae"), f.mae.trimmed().left(50)},
                           {QStringLiteral("s_peso"), f.peso.trimmed().left(5)},
                           {QStringLiteral("s_altura"), f.altura.trimmed().left(5)},
                           {QStringLiteral("s_parentesco"), f.parentesco.trimmed().left(15)}};
    // The credit pair is used only by the insert path below.
    const auto [carencia, convenio] = credit(f.carencia, f.convenio);

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    if (!changing) {
        // Given the CPF, name and mother alongside the full person values; it returns the person's
        // code and whether it created the row.
        auto found = proposal::findOrCreatePerson(db, cpf, f.nome.trimmed(), f.mae.trimmed(),
                                                  person);
        if (!found)
            return found.error();
        out.personCreated = found->created;
        out.dependant = found->code;
        auto link = db.exec(QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, "
                                           "terceiro, carencia, convenio) VALUES (:s, :f, :t, :c, :v)"),
                            {{QStringLiteral("s"), proposal},
                             {QStringLiteral("f"), holder},
                             {QStringLiteral("t"), out.dependant},
                             {QStringLiteral("c"), carencia},
                             {QStringLiteral("v"), convenio}});
        if (!link)
            return link.error();
    } else {
        out.dependant = *changing;
        // On the edit path the person is updated by code, then the link is rewritten through the
        // procedure keyed by proposal, holder and dependant. Its credit is the raw first letter,
        // so "SIM" gives "S", "NÃO" gives "N" and empty stays empty.
        if (auto st = proposal::updatePerson(db, *changing, person); !st)
            return st.error();
        if (auto st = db.call(QStringLiteral("sp_a_seguros_idterceiros"),
                              {QStringLiteral("s_seguro"), QStringLiteral("s_favorecido"),
                               QStringLiteral("s_terceiro"), QStringLiteral("s_carencia"),
                               QStringLiteral("s_convenio")},
                              {{QStringLiteral("s_seguro"), proposal},
                               {QStringLiteral("s_favorecido"), holder},
                               {QStringLiteral("s_terceiro"), *changing},
                               {QStringLiteral("s_carencia"), f.carencia.trimmed().left(1)},
                               {QStringLiteral("s_convenio"), f.convenio.trimmed().toLower().left(20)}});
            !st)
            return st.error();
    }
    // The last audit field is the company name here, where the holder's audit uses the CPF.
    if (auto st = audit(db, ctx, QStringLiteral("TERCEIRO"), changing ? QStringLiteral("A") : QStringLiteral("I"),
                        f.nome.trimmed(), companyName);
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

// Removes only the link that matches proposal, holder and dependant together; the same person
// linked elsewhere keeps those links.
Status deletePmeDependant(Db& db, int proposal, int holder, const DependantRow& row,
                          const ProposalContext& ctx)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = audit(db, ctx, QStringLiteral("TERCEIRO"), QStringLiteral("E"), row.nome, row.cpf); !st)
        return st;
    auto del = db.exec(QStringLiteral("delete from seguros_idterceiros where seguro = :s "
                                      "and favorecido = :f and terceiro = :t"),
                       {{QStringLiteral("s"), proposal},
                        {QStringLiteral("f"), holder},
                        {QStringLiteral("t"), row.code}});
    if (!del)
        return del.error();
    return tx.commit();
}

} // namespace arvo
