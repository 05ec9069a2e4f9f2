/*
 * Handles PME (company) proposals: validation, save, load, search, delete, cancellation,
 * receivable regeneration and commission anticipation. Saving runs missingPmeField, parsePme and
 * resolveNames in that order and stops at the first refusal. Only then does it open a transaction
 * in which writePme stores the company, the proposal, the status history and the audit row, and
 * commits. After the commit, and only for a change that is not status "08" and has a number and an
 * effective date, it reloads the proposal and hands it to writePmeReceivables. A failure in that
 * last step only sets a message. Cancellation serialises on a named lock built from insurer and
 * number before its own transaction.
 */
#include "production/PmeProposal.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "production/ProposalCommon.h"
#include "production/ReceivableLock.h"

#include <QRegularExpression>

namespace arvo {

namespace {

using proposal::blank;
using proposal::dateText;
using proposal::kEmptyDate;
using proposal::moneyText;
using proposal::parseDate;
using proposal::refusal;
using proposal::timeOf;
using proposal::todayOf;

// The managers whose proposals also credit the central manager, and that manager's rate.
constexpr int kManagerA = 75;
constexpr int kManagerB = 21;
constexpr int kCentralManager = 3;
// Percent of the premium credited to kCentralManager: a premium of 2000 gives a central credit of
// 2000 * 25 / 100 = 500.
constexpr double kCentralRate = 25;
const char* kCentralHistory = "COM. CENTRAL REL. GER. GERAL";

// The typed PmeForm turned into values. parsePme fills the dates, the three amounts and the three
// counts, and resolveNames fills the seven codes. v18 and v23 hold the health and dental lives
// counts.
struct ParsedPme
{
    std::optional<QDate> producao, efetivacao, vencto1a, pgto1a;
    double premium = 0, valor1a = 0, vlrparcelas = 0;
    int v18 = 0, v23 = 0, reembolso = 0;
    int produto = 0, seguradora = 0, status = 0, vendedor = 0, produtor = 0, supervisor = 0,
        administradora = 0;
};

// Checks run in a fixed order: the four dates, then effective against production, then the
// amounts, then the counts. The first failure returns a refusal naming the screen control, and p
// may then be only partly filled. Returns nothing when every field reads.
std::optional<ProposalRefusal> parsePme(const PmeForm& f, ParsedPme& p)
{
    if (auto bad = proposal::parseDates({{f.producao, p.producao, "meproducao"},
                                         {f.efetivacao, p.efetivacao, "meefetivacao"},
                                         {f.vencto1a, p.vencto1a, "mevencto1a"},
                                         {f.pgto1a, p.pgto1a, "mepgto1a"}}))
        return bad;
    // Compared only when both dates were typed, and equal dates pass.
    if (p.efetivacao && p.producao && *p.efetivacao < *p.producao)
        return refusal(ProposalRefusal::Invalid, QStringLiteral("meefetivacao"),
                       QStringLiteral("Data da Efetivação Inferior à Data da Produção!!"));
    // Holds references, so each loop pass writes straight into p. The braced list of MoneyField
    // values lives until the loop ends.
    struct MoneyField
    {
        const QString& text;
        double& target;
        const char* field;
    };
    for (const MoneyField& m : {MoneyField{f.valor, p.premium, "edvlrcomissionado"},
                                MoneyField{f.valor1a, p.valor1a, "edvlr1a"},
                                MoneyField{f.vlrparcelas, p.vlrparcelas, "edvlrparcelas"}}) {
        const auto v = moneyFromText(m.text);
        // moneyFromText's own error text becomes the refusal message shown for that control.
        if (!v)
            return refusal(ProposalRefusal::Invalid, QString::fromLatin1(m.field), v.error().message);
        m.target = *v;
    }
    struct IntField
    {
        const QString& text;
        int& target;
        const char* field;
        const char* message;
    };
    // Both lives fields share one message, and reembolso has its own.
    for (const IntField& n : {IntField{f.vidasSaude, p.v18, "ed18", "Nº de Vidas Inválido!"},
                              IntField{f.vidasDental, p.v23, "ed23", "Nº de Vidas Inválido!"},
                              IntField{f.reembolso, p.reembolso, "edreembolso",
                                       "Reembolso Inválido!"}}) {
        // A blank count is zero rather than a refusal.
        if (blank(n.text)) {
            n.target = 0;
            continue;
        }
        bool ok = false;
        // " 12 " gives 12, while "abc" (toInt fails) and "-3" (negative) are both refused with
        // that field's message.
        n.target = n.text.trimmed().toInt(&ok);
        if (!ok || n.target < 0)
            return refusal(ProposalRefusal::Invalid, QString::fromLatin1(n.field),
                           QString::fromUtf8(n.message));
    }
    return std::nullopt;
}

/// This screen's texts for unregistered names; the look-ups are the individual screen's.
Result<std::optional<ProposalRefusal>> resolveNames(Db& db, const PmeForm& f, ParsedPme& p)
{
    // Each entry pairs a look-up kind, the typed text, the code slot in p and the message. The
    // produtor slot reports as "Repasse", the same name loadPme fills it from.
    return proposal::resolveNames(
        db, {{ProposalName::Produto, f.produto, p.produto, "Produto não Cadastrado!"},
             {ProposalName::Seguradora, f.seguradora, p.seguradora, "Seguradora não Cadastrada!"},
             {ProposalName::Vendedor, f.vendedor, p.vendedor, "Vendedor não Cadastrado!"},
             {ProposalName::StatusProp, f.status, p.status, "Status não Cadastrado!"},
             {ProposalName::Produtor, f.produtor, p.produtor, "Repasse não Cadastrado!"},
             {ProposalName::Supervisor, f.supervisor, p.supervisor, "Supervisor não Cadastrado!"},
             {ProposalName::Administradora, f.administradora, p.administradora,
              "Administradora não Cadastrada!"}});
}

// The parameter order passed to both sp_i_segurados and sp_a_segurados. Each name must also be a
// key produced by companyParams.
const QStringList kCompanyNames = {
    QStringLiteral("s_cnpj_cpf"), QStringLiteral("s_nome"),   QStringLiteral("s_fantasia"),
    QStringLiteral("s_endereco"), QStringLiteral("s_bairro"), QStringLiteral("s_cep"),
    QStringLiteral("s_cidade"),   QStringLiteral("s_estado"), QStringLiteral("s_email"),
    QStringLiteral("s_home"),     QStringLiteral("s_fone1"),  QStringLiteral("s_fone2"),
    QStringLiteral("s_fone3"),    QStringLiteral("s_contato")};

// Trims and cuts each company field to a fixed width. The CNPJ and phones keep digits only, so
// "(11) 3456-7890" becomes "1134567890", cut to 11. The city loses its accents, and e-mail and
// home page are lower-cased. The CNPJ is not cut.
Params companyParams(const PmeForm& f)
{
    return {{QStringLiteral("s_cnpj_cpf"), digitsOnly(f.cnpj)},
            {QStringLiteral("s_nome"), f.nome.trimmed().left(70)},
            {QStringLiteral("s_fantasia"), f.fantasia.trimmed().left(40)},
            {QStringLiteral("s_endereco"), f.endereco.trimmed().left(70)},
            {QStringLiteral("s_bairro"), f.bairro.trimmed().left(30)},
            {QStringLiteral("s_cep"), digitsOnly(f.cep).left(8)},
            {QStringLiteral("s_cidade"), withoutAccents(f.cidade.trimmed()).left(40)},
            {QStringLiteral("s_estado"), f.estado.trimmed().left(2)},
            {QStringLiteral("s_email"), f.email.trimmed().toLower().left(40)},
            {QStringLiteral("s_home"), f.home.trimmed().toLower().left(40)},
            {QStringLiteral("s_fone1"), digitsOnly(f.fone1).left(11)},
            {QStringLiteral("s_fone2"), digitsOnly(f.fone2).left(11)},
            {QStringLiteral("s_fone3"), digitsOnly(f.fone3).left(11)},
            {QStringLiteral("s_contato"), f.contato.trimmed().left(30)}};
}

// "enfermaria" gives "E", and an empty entry gives an empty letter. loadPme maps E, A and M back
// to the full names.
QString acomodacaoLetter(const QString& entry)
{
    return entry.trimmed().left(1).toUpper();
}

// Stores only the part after the two-digit code: "08-X" is recorded as "X", capped at 50
// characters. The user, date and time come from the context.
Status addStatusHistory(Db& db, int code, const QString& status, const ProposalContext& ctx,
                        bool onlyWhenNew)
{
    return proposal::addStatusHistory(db, code, statusNameAfterCode(status).left(50), ctx.user,
                                      todayOf(ctx), timeOf(ctx), onlyWhenNew);
}

Status auditSave(Db& db, const ProposalContext& ctx, const QString& letter, const QString& company,
                 const QString& insurer, double valor, const QString& number, const QString& cnpj)
{
    return proposal::audit(db, ctx, QStringLiteral("EMPRESARIAL"), letter,
                           company.trimmed().left(30) + QLatin1Char(' ') + insurer.trimmed().left(30),
                           number.trimmed() + QLatin1Char(' ') + cnpj.trimmed(), valor);
}

/// Everything Gravar writes before the receivables, inside the caller's transaction.
Result<PmeSaveOutcome> writePme(Db& db, const PmeForm& f, const ParsedPme& p,
                                const ProposalContext& ctx)
{
    // Insert and change take different paths here, but both end in the same audit call. Any
    // failing step returns its error, and the caller's transaction then discards what was written.
    PmeSaveOutcome out;
    const QString cnpj = digitsOnly(f.cnpj);
    const QString number = f.proposta.trimmed();
    if (f.insert) {
        // MIN picks the lowest code when several companies share the CNPJ, and gives NULL when
        // none does, which is the case that creates one.
        auto company = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                                "WHERE cnpj_cpf = :c"),
                                 {{QStringLiteral("c"), cnpj}});
        if (!company)
            return company.error();
        if (company->isNull()) {
            if (auto st = db.call(QStringLiteral("sp_i_segurados"), kCompanyNames, companyParams(f));
                !st)
                return st.error();
            // Must follow the procedure call directly on this connection, so that it returns the
            // new company's code.
            company = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
            if (!company)
                return company.error();
            out.companyCreated = true;
        }
        // Either the existing or the newly created company becomes the proposal's insured party.
        out.company = company->toInt();

        // Only the first com_prod_filial row of type '01' for the insurer is read. With no such
        // row all six rates fall back to 0.
        auto rate = db.selectOne(QStringLiteral("SELECT com1, com2, com3, com4, com5, com6 FROM "
                                                "com_prod_filial WHERE seguradora = :s AND "
                                                "tipo = '01' LIMIT 1"),
                                 {{QStringLiteral("s"), p.seguradora}});
        if (!rate)
            return rate.error();
        // The type is fixed at '01', the value searchPmeProposals filters on. Any ntitular other
        // than "1" is stored as "2", and any adhesion type other than "C" as "O". Blank dates go
        // in as kEmptyDate.
        Params sp = {{QStringLiteral("s_tipo"), QStringLiteral("01")},
                     {QStringLiteral("s_operador"), ctx.user.left(20)},
                     {QStringLiteral("s_data_operacao"), todayOf(ctx)},
                     {QStringLiteral("s_produto"), p.produto},
                     {QStringLiteral("s_proposta"), number},
                     {QStringLiteral("s_producao"), p.producao.value_or(kEmptyDate)},
                     {QStringLiteral("s_seguradora"), p.seguradora},
                     {QStringLiteral("s_vendedor"), p.vendedor},
                     {QStringLiteral("s_status_prop"), p.status},
                     {QStringLiteral("s_ntitular"), f.ntitular == QLatin1String("1") ? "1" : "2"},
                     {QStringLiteral("s_tipoSPG"), f.tipoSPG},
                     {QStringLiteral("s_v18"), p.v18},
                     {QStringLiteral("s_v23"), p.v23},
                     {QStringLiteral("s_vlrcomissionado"), p.premium},
                     {QStringLiteral("s_segurado"), out.company},
                     {QStringLiteral("s_vencto1a"), p.vencto1a.value_or(kEmptyDate)},
                     {QStringLiteral("s_valor1a"), p.valor1a},
                     {QStringLiteral("s_vlrparcelas"), p.vlrparcelas},
                     {QStringLiteral("s_empresa"), 1},
                     {QStringLiteral("s_produtor"), p.produtor},
                     {QStringLiteral("s_adm_super"), p.supervisor},
                     {QStringLiteral("s_contrato"), f.contrato.trimmed().left(15)},
                     {QStringLiteral("s_contratoii"), f.contratoii.trimmed().left(15)},
                     {QStringLiteral("s_efetivacao"), p.efetivacao.value_or(kEmptyDate)},
                     {QStringLiteral("s_acomodacao"), acomodacaoLetter(f.acomodacao)},
                     {QStringLiteral("s_reembolso"), p.reembolso},
                     {QStringLiteral("s_tipoAdesao"), f.tipoAdesao == QLatin1String("C") ? "C" : "O"},
                     {QStringLiteral("s_administradora"), p.administradora},
                     {QStringLiteral("s_pagarvital"), f.pagarVital ? 1 : 0}};
        // Column i of the rate row feeds s_com(i+1): a row of 10, 5, 0, 0, 0, 0 gives s_com1 = 10
        // and s_com2 = 5.
        for (int i = 0; i < 6; ++i)
            sp.insert(QStringLiteral("s_com%1").arg(i + 1),
                      rate->has_value() ? (**rate).value(i).toDouble() : 0.0);
        // The procedure's argument order. A new parameter needs an entry both here and in sp.
        const QStringList order = {
            QStringLiteral("s_tipo"),       QStringLiteral("s_operador"),   QStringLiteral("s_data_operacao"),
            QStringLiteral("s_produto"),    QStringLiteral("s_proposta"),   QStringLiteral("s_producao"),
            QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"),   QStringLiteral("s_status_prop"),
            QStringLiteral("s_ntitular"),   QStringLiteral("s_tipoSPG"),    QStringLiteral("s_v18"),
            QStringLiteral("s_v23"),        QStringLiteral("s_vlrcomissionado"), QStringLiteral("s_segurado"),
            QStringLiteral("s_vencto1a"),   QStringLiteral("s_valor1a"),    QStringLiteral("s_vlrparcelas"),
            QStringLiteral("s_empresa"),    QStringLiteral("s_produtor"),   QStringLiteral("s_adm_super"),
            QStringLiteral("s_contrato"),   QStringLiteral("s_contratoii"), QStringLiteral("s_efetivacao"),
            QStringLiteral("s_acomodacao"), QStringLiteral("s_reembolso"),  QStringLiteral("s_tipoAdesao"),
            QStringLiteral("s_administradora"), QStringLiteral("s_com1"),   QStringLiteral("s_com2"),
            QStringLiteral("s_com3"),       QStringLiteral("s_com4"),       QStringLiteral("s_com5"),
            QStringLiteral("s_com6"),       QStringLiteral("s_pagarvital")};
        if (auto st = db.call(QStringLiteral("sp_i_segurospme"), order, sp); !st)
            return st.error();
        // The code of the proposal row the procedure just inserted, read on the same connection.
        auto code = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
        if (!code)
            return code.error();
        out.code = code->toInt();
        // The insert procedure takes no first payment date: store the one typed after it.
        if (p.pgto1a) {
            const auto st =
                db.exec(QStringLiteral("UPDATE seguros SET pgto1a = :d WHERE codigo = :c"),
                        {{QStringLiteral("d"), *p.pgto1a}, {QStringLiteral("c"), out.code}});
            if (!st)
                return st.error();
        }
        // false: an inserted proposal always gets its first status-history row.
        if (auto st = addStatusHistory(db, out.code, f.status, ctx, false); !st)
            return st.error();
    } else {
        // Assumes f.code names a stored proposal. The company code comes from that row, not from a
        // CNPJ look-up, so sp_a_segurados edits the proposal's own company.
        out.code = f.code;
        auto stored = db.scalar(QStringLiteral("SELECT segurado FROM seguros WHERE codigo = :c"),
                                {{QStringLiteral("c"), f.code}});
        if (!stored)
            return stored.error();
        // A NULL here covers both a missing row and a proposal without a company, and either
        // aborts the save.
        if (stored->isNull())
            return Error{QStringLiteral("A proposta %1 não existe mais.").arg(zeroPadded(f.code)), {}};
        out.company = stored->toInt();
        if (auto st = db.call(QStringLiteral("sp_a_segurados"), kCompanyNames, companyParams(f)); !st)
            return st.error();
        // Unlike the insert, this set carries the code as zero-padded text, converts dates through
        // dateForSql, includes pgto1a, and passes no commission rates, type or operator.
        const Params sp = {{QStringLiteral("s_codigo"), zeroPadded(f.code)},
                           {QStringLiteral("s_produto"), p.produto},
                           {QStringLiteral("s_proposta"), number},
                           {QStringLiteral("s_contrato"), f.contrato.trimmed().left(15)},
                           {QStringLiteral("s_seguradora"), p.seguradora},
                           {QStringLiteral("s_vendedor"), p.vendedor},
                           {QStringLiteral("s_status_prop"), p.status},
                           {QStringLiteral("s_ntitular"), f.ntitular == QLatin1String("1") ? "1" : "2"},
                           {QStringLiteral("s_tipoSPG"), f.tipoSPG},
                           {QStringLiteral("s_v18"), p.v18},
                           {QStringLiteral("s_v23"), p.v23},
                           {QStringLiteral("s_vlrcomissionado"), p.premium},
                           {QStringLiteral("s_producao"), dateForSql(p.producao)},
                           {QStringLiteral("s_efetivacao"), dateForSql(p.efetivacao)},
                           {QStringLiteral("s_vencto1a"), dateForSql(p.vencto1a)},
                           {QStringLiteral("s_valor1a"), p.valor1a},
                           {QStringLiteral("s_pgto1a"), dateForSql(p.pgto1a)},
                           {QStringLiteral("s_vlrparcelas"), p.vlrparcelas},
                           {QStringLiteral("s_empresa"), 1},
                           {QStringLiteral("s_produtor"), p.produtor},
                           {QStringLiteral("s_adm_super"), p.supervisor},
                           {QStringLiteral("s_contratoii"), f.contratoii.trimmed().left(15)},
                           {QStringLiteral("s_acomodacao"), acomodacaoLetter(f.acomodacao)},
                           {QStringLiteral("s_reembolso"), p.reembolso},
                           {QStringLiteral("s_tipoAdesao"), f.tipoAdesao == QLatin1String("C") ? "C" : "O"},
                           {QStringLiteral("s_administradora"), p.administradora},
                           {QStringLiteral("s_pagarvital"), f.pagarVital ? 1 : 0}};
        // The argument order of sp_a_segurospme, kept in step with the keys of sp.
        const QStringList order = {
            QStringLiteral("s_codigo"),     QStringLiteral("s_produto"),    QStringLiteral("s_proposta"),
            QStringLiteral("s_contrato"),   QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"),
            QStringLiteral("s_status_prop"), QStringLiteral("s_ntitular"),  QStringLiteral("s_tipoSPG"),
            QStringLiteral("s_v18"),        QStringLiteral("s_v23"),        QStringLiteral("s_vlrcomissionado"),
            QStringLiteral("s_producao"),   QStringLiteral("s_efetivacao"), QStringLiteral("s_vencto1a"),
            QStringLiteral("s_valor1a"),    QStringLiteral("s_pgto1a"),     QStringLiteral("s_vlrparcelas"),
            QStringLiteral("s_empresa"),    QStringLiteral("s_produtor"),   QStringLiteral("s_adm_super"),
            QStringLiteral("s_contratoii"), QStringLiteral("s_acomodacao"), QStringLiteral("s_reembolso"),
            QStringLiteral("s_tipoAdesao"), QStringLiteral("s_administradora"), QStringLiteral("s_pagarvital")};
        if (auto st = db.call(QStringLiteral("sp_a_segurospme"), order, sp); !st)
            return st.error();
        // Receivables follow a renumbered proposal. A failure stops the save: left alone, the
        // receivables would be written again under the new number.
        if (auto st = db.call(QStringLiteral("sp_a_docreceberprop"),
                              {QStringLiteral("d_producao"), QStringLiteral("d_doc")},
                              {{QStringLiteral("d_producao"), zeroPadded(f.code)},
                               {QStringLiteral("d_doc"), number}});
            !st)
            return st.error();
        // This is the same condition under which savePmeProposal later writes receivables. The
        // ledger rows of this proposal then take the number, cut to 15 characters.
        if (statusCode(f.status) != QLatin1String("08") && !number.isEmpty() && p.efetivacao) {
            auto led = db.exec(QStringLiteral("update conta_produtor set apolice = :busca "
                                              "where producao = :c"),
                               {{QStringLiteral("busca"), number.left(15)},
                                {QStringLiteral("c"), f.code}});
            if (!led)
                return led.error();
        }
        // true: a change adds a history row only when the status differs from the current one, as
        // the flag's name states.
        if (auto st = addStatusHistory(db, out.code, f.status, ctx, true); !st)
            return st.error();
    }
    // Runs for both branches, so every successful write leaves one EMPRESARIAL audit row.
    if (auto st = auditSave(db, ctx, f.insert ? QStringLiteral("I") : QStringLiteral("A"), f.nome,
                            f.seguradora, p.premium, number, cnpj);
        !st)
        return st.error();
    return out;
}

} // namespace

// Trims and takes the first two characters: " 08-X" gives "08". Text shorter than that is returned
// as it is.
QString statusCode(const QString& statusName)
{
    return statusName.trimmed().left(2);
}

// Strips a leading two-digit code and hyphen: "08-X" gives "X". A name without that prefix, such
// as "8-X", is only trimmed.
QString statusNameAfterCode(const QString& statusName)
{
    static const QRegularExpression coded(QStringLiteral("^\\s*\\d{2}-"));
    const auto m = coded.match(statusName);
    return m.hasMatch() ? statusName.mid(m.capturedEnd()).trimmed() : statusName.trimmed();
}

// The first true condition, in screen order, gives the refusal. The CNPJ counts as empty when it
// holds no digits. The lives check refuses only when both fields read exactly "0".
std::optional<ProposalRefusal> missingPmeField(const PmeForm& f)
{
    return proposal::firstMissing({
        {digitsOnly(f.cnpj).isEmpty(), "mecgc", "CNPJ do Segurado Deve Ser Preenchido"},
        {blank(f.nome), "ednomeS", "Nome do Segurado Deve Ser Preenchido"},
        {blank(f.produto), "cbproduto", "Produto do Segurado Deve Ser Preenchido"},
        {blank(f.proposta), "edproposta", "Nº da Proposta do Segurado Deve Ser Preenchido"},
        {isEmptyDateText(f.producao), "meproducao", "Data da Produção da Proposta Deve Ser Preenchido"},
        {blank(f.seguradora), "cbseguradora", "Seguradora do Segurado Deve Ser Preenchido"},
        {blank(f.vendedor), "cbvendedor", "Vendedor do Segurado Deve Ser Preenchido"},
        {blank(f.status), "cbstatus", "Status do Segurado Deve Ser Preenchido"},
        {blank(f.valor), "edvlrcomissionado", "Valor Comissionado Deve Ser Preenchido"},
        {blank(f.endereco), "edenderecoS", "Endereço do Segurado Deve Ser Preenchido"},
        {blank(f.bairro), "edbairroS", "Bairro do Segurado Deve Ser Preenchido"},
        {blank(f.cidade), "edcidadeS", "Cidade do Segurado Deve Ser Preenchido"},
        {blank(f.estado), "cbestadoS", "Estado do Segurado Deve Ser Preenchido"},
        {blank(f.valor1a), "edvlr1a", "Valor da 1ª Parcela Deve Ser Preenchido"},
        {blank(f.vlrparcelas), "edvlrparcelas", "Valor das Parcelas Deve Ser Preenchido"},
        {f.vidasSaude.trimmed() == QLatin1String("0") && f.vidasDental.trimmed() == QLatin1String("0"),
         "ed18", "Nº de Vidas Deve Ser Preenchido"},
    });
}

// bankAccount is used only by the receivables run after the commit.
Result<PmeSaveOutcome> savePmeProposal(Db& db, const PmeForm& form, const ProposalContext& ctx,
                                       const QString& bankAccount)
{
    PmeSaveOutcome out;
    ParsedPme parsed;
    // The parse and name steps are lambdas, so they run only when every earlier check passed. A
    // database error in the name look-ups comes back as the Result's error.
    auto refused = proposal::firstRefusal(
        missingPmeField(form), [&] { return parsePme(form, parsed); },
        [&] { return resolveNames(db, form, parsed); });
    if (!refused)
        return refused.error();
    if (refused->has_value()) {
        out.refusal = *refused;
        return out;
    }
    {
        // Scoped so the transaction ends before the receivables run. Leaving the block without
        // commit discards the writes.
        Transaction tx(db);
        if (!tx.started())
            return tx.started().error();
        auto written = writePme(db, form, parsed, ctx);
        if (!written)
            return written.error(); // the transaction rolls back
        if (auto st = tx.commit(); !st)
            return st.error();
        out = *written;
    }
    // Inserting writes no receivable; a change that is not a cancellation writes the missing
    // ones once the number and the effective date are known. The proposal stays saved
    // whatever the engine says.
    if (form.insert || statusCode(form.status) == QLatin1String("08") ||
        blank(form.proposta) || !parsed.efetivacao)
        return out;
    out.receivablesRun = true;
    // Read back after the commit so the engine sees the stored row. receivablesRun stays true even
    // when loading or the run fails; those cases report only the typed insurer name.
    auto proposal = loadPmeProposal(db, out.code);
    if (!proposal || !proposal->has_value()) {
        out.receivablesMessage = form.seguradora.trimmed();
        return out;
    }
    PmeRunContext run;
    run.user = ctx.user;
    run.company = ctx.company;
    run.bankAccount = bankAccount;
    run.today = todayOf(ctx);
    PmeProposal pme = **proposal;
    // The engine gets the insurer name as typed, not as stored.
    pme.insurerName = form.seguradora.trimmed();
    auto rec = writePmeReceivables(db, pme, run);
    if (!rec) {
        out.receivablesMessage = form.seguradora.trimmed();
        return out;
    }
    out.receivables = *rec;
    // The run's stop text, empty when it wrote everything.
    out.receivablesMessage = rec->stopMessage;
    return out;
}

// Turns a stored proposal and its company back into screen texts. Codes become the joined names,
// amounts become money text and dates become dd/mm/yyyy text.
Result<std::optional<LoadedPme>> loadPme(Db& db, int code)
{
    auto row = db.selectOne(
        QStringLiteral(
            "SELECT s.*, p.nome AS produto_nome, c.fantasia AS cia, v.apelido AS vend, "
            "r.fantasia AS repasse, sp.apelido AS superv, st.nome AS status_nome, "
            "a.nome AS adma_nome, sc.cnpj_cpf AS e_cnpj, sc.nome AS e_nome, "
            "sc.fantasia AS e_fantasia, sc.contato AS e_contato, sc.endereco AS e_endereco, "
            "sc.bairro AS e_bairro, sc.cidade AS e_cidade, sc.estado AS e_estado, "
            "sc.cep AS e_cep, sc.fone1 AS e_fone1, sc.fone2 AS e_fone2, sc.fone3 AS e_fone3, "
            "sc.email AS e_email, sc.home AS e_home FROM seguros s "
            "LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado ") +
            proposal::kNameJoins + QStringLiteral("WHERE s.codigo = :c"),
        {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    // A missing proposal is an empty result, not an error.
    if (!row->has_value())
        return std::optional<LoadedPme>();
    const Row& r = **row;
    LoadedPme l;
    PmeForm& f = l.form;
    f.insert = false;
    f.code = r["codigo"].toInt();
    l.company = r["segurado"].toInt();
    f.cnpj = r["e_cnpj"].toString();
    f.nome = r["e_nome"].toString();
    f.fantasia = r["e_fantasia"].toString();
    f.contato = r["e_contato"].toString();
    f.endereco = r["e_endereco"].toString();
    f.bairro = r["e_bairro"].toString();
    f.cidade = r["e_cidade"].toString();
    f.estado = r["e_estado"].toString();
    f.cep = r["e_cep"].toString();
    f.fone1 = r["e_fone1"].toString();
    f.fone2 = r["e_fone2"].toString();
    f.fone3 = r["e_fone3"].toString();
    f.email = r["e_email"].toString();
    f.home = r["e_home"].toString();
    f.produto = r["produto_nome"].toString();
    f.seguradora = r["cia"].toString();
    f.vendedor = r["vend"].toString();
    f.produtor = r["repasse"].toString();
    f.supervisor = r["superv"].toString();
    f.status = r["status_nome"].toString();
    l.statusName = f.status;
    f.administradora = r["adma_nome"].toString();
    f.proposta = r["proposta"].toString();
    f.contrato = r["contrato"].toString();
    f.contratoii = r["contratoii"].toString();
    f.valor = moneyText(r["vlrcomissionado"].toDouble());
    f.valor1a = moneyText(r["valor1a"].toDouble());
    f.vlrparcelas = moneyText(r["vlrparcelas"].toDouble());
    f.producao = dateText(readDate(r["producao"]));
    f.efetivacao = dateText(readDate(r["efetivacao"]));
    f.vencto1a = dateText(readDate(r["vencto1a"]));
    f.pgto1a = dateText(readDate(r["pgto1a"]));
    l.dtcancel = readDate(r["dtcancel"]);
    // Any stored value other than "1" shows as "2", matching the save rule.
    f.ntitular = r["ntitular"].toString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
    const QString spg = r["tipoSPG"].toString();
    // Any type other than "1" or "2" shows as "3".
    f.tipoSPG = spg == QLatin1String("1") || spg == QLatin1String("2") ? spg : QStringLiteral("3");
    // Only a stored "O" shows as "O", and everything else as "C".
    f.tipoAdesao = r["tipoAdesao"].toString() == QLatin1String("O") ? QStringLiteral("O")
                                                                     : QStringLiteral("C");
    const QString a = r["acomodacao"].toString();
    // An unknown or empty letter leaves the entry blank, which acomodacaoLetter saves back as an
    // empty letter.
    f.acomodacao = a == QLatin1String("E")   ? QStringLiteral("ENFERMARIA")
                   : a == QLatin1String("A") ? QStringLiteral("APARTAMENTO")
                   : a == QLatin1String("M") ? QStringLiteral("MIXTO")
                                             : QString();
    // A negative stored refund shows as 0.
    f.reembolso = QString::number(std::max(0, r["reembolso"].toInt()));
    f.pagarVital = r["pagarvital"].toInt() >= 1;
    f.vidasSaude = QString::number(r["v18"].toInt());
    f.vidasDental = QString::number(r["v23"].toInt());
    return std::optional<LoadedPme>(l);
}

// Picks the filter by the enum's position, so the array must follow PmeSearch's order. Number,
// contract and CNPJ match exactly; name and trade name match as substrings. The text is trimmed
// first.
Result<Rows> searchPmeProposals(Db& db, PmeSearch option, const QString& text)
{
    // In the order of PmeSearch; Geral lists all.
    static const char* const filters[] = {"S.proposta = :t", "S.contrato = :t",
                                          "F.nome like CONCAT('%', :t, '%')",
                                          "F.fantasia like CONCAT('%', :t, '%')", "F.cnpj_cpf = :t",
                                          ""};
    // "S.tipo = '01'" keeps only proposals inserted by this screen's procedure.
    return proposal::searchSeguros(db, QStringLiteral("and S.tipo = '01' "),
                                   QString::fromLatin1(filters[static_cast<int>(option)]),
                                   text.trimmed());
}

// Level "5" enables the buttons, "1" disables them, and any other level leaves them as they are.
PmeButtons pmeButtonsForLevel(const QString& level)
{
    if (level == QLatin1String("5"))
        return PmeButtons::Enable;
    if (level == QLatin1String("1"))
        return PmeButtons::Disable;
    return PmeButtons::Leave;
}

// Any level but "0" may cancel, including an empty one.
bool pmeMayCancel(const QString& level)
{
    return level != QLatin1String("0");
}

Result<QString> pmeLevel(Db& db, const QString& userName)
{
    // An unknown user gives a null value, which reads as empty text.
    auto v = db.scalar(QStringLiteral("SELECT pme FROM usuarios WHERE nome = :n"),
                       {{QStringLiteral("n"), userName}});
    if (!v)
        return v.error();
    return v->toString();
}

// Deleting a missing proposal succeeds without writing anything. Otherwise one transaction writes
// the audit row first, removes the linked rows in seguros_idterceiros and seguros_idclientes, then
// the proposal, then its receivables.
Status deletePmeProposal(Db& db, int code, const ProposalContext& ctx)
{
    auto row = db.selectOne(QStringLiteral("SELECT s.proposta, s.seguradora, s.vlrcomissionado, "
                                           "c.fantasia, sc.nome, sc.cnpj_cpf FROM seguros s "
                                           "LEFT JOIN clientes c ON c.codigo = s.seguradora "
                                           "LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado "
                                           "WHERE s.codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return {};
    const Row& r = **row;
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // Row columns: 0 number, 1 insurer code, 2 premium, 3 insurer trade name, 4 company name, 5
    // CNPJ.
    if (auto st = auditSave(db, ctx, QStringLiteral("E"), r.value(4).toString(), r.value(3).toString(),
                            r.value(2).toDouble(), r.value(0).toString(), r.value(5).toString());
        !st)
        return st;
    for (const char* sql : {"delete from seguros_idterceiros where seguro = :c",
                            "delete from seguros_idclientes where seguro = :c",
                            "delete from seguros where codigo = :c"}) {
        auto del = db.exec(QString::fromLatin1(sql), {{QStringLiteral("c"), code}});
        if (!del)
            return del.error();
    }
    // Matched by number and insurer with no payment condition, so settled receivables go too,
    // unlike in a cancellation.
    auto rec = db.exec(QStringLiteral("delete from docreceber where doc = :d and cliente = :s"),
                       {{QStringLiteral("d"), r.value(0).toString()},
                        {QStringLiteral("s"), r.value(1).toInt()}});
    if (!rec)
        return rec.error();
    return tx.commit();
}

// Parses the date, takes the receivable lock, then in one transaction counts the settled
// receivables, deletes the unpaid ones due on or after the date, marks the proposal and writes the
// audit row.
Result<CancelOutcome> cancelPmeProposal(Db& db, int code, const QString& dateText,
                                        const ProposalContext& ctx)
{
    CancelOutcome out;
    // Nothing is deleted on a date that cannot be read: a typo would otherwise remove the
    // wrong receivables.
    const auto date = parseDate(dateText);
    if (!date) {
        out.refusal = refusal(ProposalRefusal::Invalid, QString(), QStringLiteral("Data Inválida!"));
        return out;
    }
    auto row = db.selectOne(QStringLiteral("SELECT s.proposta, s.seguradora, sc.nome FROM seguros s "
                                           "LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado "
                                           "WHERE s.codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{QStringLiteral("A proposta %1 não existe mais.").arg(zeroPadded(code)), {}};
    const QString number = (**row).value(0).toString();
    const int insurer = (**row).value(1).toInt();
    // The lock name comes from insurer and number, the same key the receivables are stored under.
    // It is taken before the transaction starts, and locks lives until the function returns.
    NamedLocks locks(db);
    if (auto st = locks.take({receivableLockName(insurer, number)}); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    const Params key = {{QStringLiteral("s"), insurer},
                        {QStringLiteral("d"), number},
                        {QStringLiteral("v"), *date}};
    // Settled receivables are money already received: a cancellation never removes them.
    auto kept = db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE cliente = :s "
                                         "AND doc = :d AND vencto >= :v AND pgto IS NOT NULL"),
                          key);
    if (!kept)
        return kept.error();
    out.settledKept = kept->toInt();
    auto del = db.exec(QStringLiteral("delete from docreceber where (cliente = :s) and (doc = :d) "
                                      "and (vencto >= :v) and pgto is null"),
                       key);
    if (!del)
        return del.error();
    // The number of unpaid receivables removed.
    out.receivablesDeleted = int(*del);
    // Status 8 is what savePmeProposal and regeneratePmeReceivables treat as cancelled. The date
    // lands in dtcancel; the parameter name does not change that.
    auto upd = db.exec(QStringLiteral("update seguros set status_prop = :s_status, "
                                      "dtcancel = :S_efetivacao where codigo = :c"),
                       {{QStringLiteral("s_status"), 8},
                        {QStringLiteral("S_efetivacao"), *date},
                        {QStringLiteral("c"), code}});
    if (!upd)
        return upd.error();
    // The detail keeps the date as typed, not as parsed.
    if (auto st = proposal::audit(
            db, ctx, QStringLiteral("DOC. RECEBER"), QStringLiteral("E"),
            QStringLiteral("P: ") + number + QLatin1Char(' ') + (**row).value(2).toString(),
            QStringLiteral("Cancelamento da Proposta em ") + dateText.trimmed());
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

// Writes receivables for each listed proposal in turn, with no enclosing transaction. A database
// error ends the batch with that error, but proposals already done stay written. Stops reported by
// the engine are collected instead of ending the batch.
Result<PmeBatchOutcome> regeneratePmeReceivables(Db& db, const QList<int>& codes,
                                                 const PmeRunContext& context,
                                                 const Progress& progress)
{
    PmeBatchOutcome out;
    const qint64 total = codes.size();
    qint64 done = 0;
    for (int code : codes) {
        ++done;
        // Reported before each proposal with done - 1, so three codes report 0, 1 and 2 of 3, then
        // 3 of 3 at the end.
        reportProgress(progress, done - 1, total,
                       QStringLiteral("Gerando parcelas: %1 de %2").arg(done).arg(total));
        // COALESCE turns a NULL status into 0, so a null result means only that the row is
        // missing.
        auto st = db.scalar(QStringLiteral("SELECT COALESCE(status_prop, 0) FROM seguros "
                                           "WHERE codigo = :c"),
                            {{QStringLiteral("c"), code}});
        if (!st)
            return st.error();
        // A cancelled proposal is never regenerated, as its save does not.
        if (st->isNull() || st->toInt() == 8)
            continue;
        auto p = loadPmeProposal(db, code);
        if (!p)
            return p.error();
        // Same requirements as after a save: a stored row, a number and a valid effective date.
        if (!p->has_value() || (**p).number.trimmed().isEmpty() || !(**p).effective.isValid())
            continue;
        auto one = writePmeReceivables(db, **p, context);
        if (!one)
            return one.error();
        ++out.proposals;
        out.written += one->written;
        if (!one->stopMessage.isEmpty()) {
            ++out.stopped;
            // Each stop message is tagged with the proposal's number.
            out.stopMessages << QStringLiteral("%1 (proposta %2)").arg(one->stopMessage, (**p).number);
        }
    }
    reportProgress(progress, total, total, QStringLiteral("Processamento Finalizado!"));
    return out;
}

// Returns the number of ledger rows updated.
Result<qint64> copyProposalNumbersToLedger(Db& db)
{
    // Proposal 0 is the placeholder manual ledger rows point to, not a proposal: their own
    // texts stay.
    return db.exec(QStringLiteral("update conta_produtor cp join seguros s on s.codigo = cp.producao "
                                  "set cp.proposta = left(s.proposta, 15) "
                                  "where s.proposta is not null and s.codigo > 0"));
}

// Case-insensitive on the name after any code: "08-Cancelada" and "DECLINADA" are both blocked.
bool anticipationBlocked(const QString& statusName)
{
    const QString name = statusNameAfterCode(statusName).toUpper();
    return name.startsWith(QLatin1String("CANCEL")) || name.startsWith(QLatin1String("DECLIN"));
}

// Writes up to two ledger credits in one transaction. The producer's first instalment (commission
// com1, credit the full premium) is written only when the proposal has no ledger row at all. The
// central manager's 25% credit is written only for managers kManagerA and kManagerB, and only
// once.
Result<AnticipationOutcome> anticipatePmeCommission(Db& db, int code, const QString& produtor,
                                                    const QString& repasse,
                                                    const ProposalContext& ctx)
{
    AnticipationOutcome out;
    auto row = db.selectOne(QStringLiteral("SELECT s.proposta, s.seguradora, s.segurado, s.com1, "
                                           "s.vlrcomissionado, s.adm_super, sc.nome, st.nome "
                                           "FROM seguros s "
                                           "LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado "
                                           "LEFT JOIN statusprop st ON st.codigo = s.status_prop "
                                           "WHERE s.codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{QStringLiteral("A proposta %1 não existe mais.").arg(zeroPadded(code)), {}};
    // Row columns: 0 number, 1 insurer, 2 company, 3 com1, 4 premium, 5 manager, 6 company name, 7
    // status name.
    const Row& r = **row;
    // A blocked status returns with nothing written and no transaction opened.
    if (anticipationBlocked(r.value(7).toString())) {
        out.blocked = true;
        return out;
    }
    const QString number = r.value(0).toString().left(15);
    const int insurer = r.value(1).toInt();
    const int company = r.value(2).toInt();
    const double premium = r.value(4).toDouble();
    const QString companyName = r.value(6).toString();
    const QDate today = todayOf(ctx);

    // Blank text gives NULL without a query. Otherwise it gives the lowest matching fornecedores
    // code, or NULL when there is none. column is only ever one of the two literals below.
    auto codeBy = [&db](const char* column, const QString& text) -> Result<QVariant> {
        if (text.trimmed().isEmpty())
            return QVariant();
        auto v = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE %1 = :n")
                               .arg(QString::fromLatin1(column)),
                           {{QStringLiteral("n"), text.trimmed()}});
        if (!v)
            return v.error();
        return v->isNull() ? QVariant() : QVariant(v->toInt());
    };

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Counts every ledger row of the proposal whatever its history, so running the anticipation
    // again adds no second producer row.
    auto any = db.scalar(QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE producao = :c"),
                         {{QStringLiteral("c"), code}});
    if (!any)
        return any.error();
    // Written with one instalment, no discount and no rate. The same statement serves both
    // credits.
    const QString insert = QStringLiteral(
        "INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, corretora, "
        "vendedor, repasse, comissao, desconto, premio, taxa, historico, proposta, credito) "
        "VALUES (:p, :d, 1, :sg, :sr, :co, :v, :r, :cm, 0, :pr, 0, :h, :n, :cr)");
    if (any->toInt() == 0) {
        // The producer is looked up by nickname and the pass-through by trade name.
        auto vendedor = codeBy("apelido", produtor);
        if (!vendedor)
            return vendedor.error();
        auto rep = codeBy("fantasia", repasse);
        if (!rep)
            return rep.error();
        auto ins = db.exec(insert, {{QStringLiteral("p"), code},
                                    {QStringLiteral("d"), today},
                                    {QStringLiteral("sg"), company},
                                    {QStringLiteral("sr"), insurer},
                                    {QStringLiteral("co"), ctx.company},
                                    {QStringLiteral("v"), *vendedor},
                                    {QStringLiteral("r"), *rep},
                                    {QStringLiteral("cm"), r.value(3).toDouble()},
                                    {QStringLiteral("pr"), premium},
                                    {QStringLiteral("h"), QStringLiteral("ANTECIPAÇÃO PME")},
                                    {QStringLiteral("n"), number},
                                    {QStringLiteral("cr"), premium}});
        if (!ins)
            return ins.error();
        if (auto st = proposal::audit(db, ctx, QStringLiteral("CONTA_PRODUTOR"), QStringLiteral("I"),
                                      produtor.trimmed() + QStringLiteral(" - Parc. 1"),
                                      QStringLiteral("CRED. - ") + companyName, premium);
            !st)
            return st.error();
        out.ledgerRowAdded = true;
    }
    const int super = r.value(5).toInt();
    if (super == kManagerA || super == kManagerB) {
        auto central = db.scalar(QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE "
                                                "producao = :c AND parcelas = 1 AND historico = :h"),
                                 {{QStringLiteral("c"), code},
                                  {QStringLiteral("h"), QString::fromLatin1(kCentralHistory)}});
        if (!central)
            return central.error();
        // The central row is recognised by its history text and instalment 1, separately from the
        // producer row.
        if (central->toInt() == 0) {
            const double credit = premium * kCentralRate / 100.0;
            auto ins = db.exec(insert, {{QStringLiteral("p"), code},
                                        {QStringLiteral("d"), today},
                                        {QStringLiteral("sg"), company},
                                        {QStringLiteral("sr"), insurer},
                                        {QStringLiteral("co"), ctx.company},
                                        {QStringLiteral("v"), kCentralManager},
                                        {QStringLiteral("r"), QVariant()},
                                        {QStringLiteral("cm"), kCentralRate},
                                        {QStringLiteral("pr"), premium},
                                        {QStringLiteral("h"), QString::fromLatin1(kCentralHistory)},
                                        {QStringLiteral("n"), number},
                                        {QStringLiteral("cr"), credit}});
            if (!ins)
                return ins.error();
            if (auto st = proposal::audit(db, ctx, QStringLiteral("CONTA_PRODUTOR"),
                                          QStringLiteral("I"), QString::fromLatin1(kCentralHistory),
                                          QStringLiteral("CRED. - ") + companyName, credit);
                !st)
                return st.error();
            out.centralRowAdded = true;
        }
    }
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

// Takes the lowest code for the CNPJ, the same company writePme's MIN(codigo) would link on
// insert.
Result<std::optional<Row>> findPmeCompany(Db& db, const QString& cnpj)
{
    return db.selectOne(QStringLiteral("SELECT * FROM seguros_clientes WHERE cnpj_cpf = :c "
                                       "ORDER BY codigo LIMIT 1"),
                        {{QStringLiteral("c"), cnpj}});
}

} // namespace arvo
