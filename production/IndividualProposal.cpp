/*
 * Implements the individual and adhesion proposal screen on top of the seguros tables. Saving
 * follows a fixed path: missing fields are refused first, then the form is parsed and the
 * drop-down names are resolved to codes. Only after that are the named locks taken on insurer and
 * proposal number and a transaction opened, and writeProposal runs inside them. writeProposal
 * inserts or updates the insured and the proposal through stored procedures, then records status
 * history, receivables and an audit entry. Name lookups map each ProposalName kind to its query,
 * message and widget through nameSource. The load, search, delete and line-change functions serve
 * the rest of the screen.
 */
#include "production/IndividualProposal.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "production/IndividualReceivables.h"
#include "production/PmeProposal.h"
#include "production/ProposalCommon.h"
#include "production/ReceivableLock.h"

#include <QDir>

namespace arvo {

namespace {

using proposal::blank;
using proposal::kEmptyDate;
using proposal::refusal;

// One lookup entry: a query taking :n, the message for an unregistered name, and the form field to
// focus.
struct NameSource
{
    const char* sql;
    const char* message;
    const char* field;
};

// Vendedor and Supervisor both look up fornecedores by apelido; Produtor and Seguradora look up by
// fantasia.
NameSource nameSource(ProposalName kind)
{
    switch (kind) {
    case ProposalName::Produto:
        return {"SELECT codigo FROM produtos WHERE nome = :n", "Produto não Cadastrado!", "cbproduto"};
    case ProposalName::StatusProp:
        return {"SELECT codigo FROM statusprop WHERE nome = :n", "Status não Cadastrado!", "cbstatus"};
    case ProposalName::Vendedor:
        return {"SELECT codigo FROM fornecedores WHERE apelido = :n", "Vendedor não Cadastrada!",
                "cbvendedor"};
    case ProposalName::Produtor:
        return {"SELECT codigo FROM fornecedores WHERE fantasia = :n", "Repasse não Cadastrado!",
                "cbprodutor"};
    case ProposalName::Supervisor:
        return {"SELECT codigo FROM fornecedores WHERE apelido = :n", "Supervisor não Cadastrado!",
                "cbsupervisor"};
    case ProposalName::Seguradora:
        return {"SELECT codigo FROM clientes WHERE fantasia = :n", "Seguradora não Cadastrada!",
                "cbseguradora"};
    case ProposalName::Administradora:
        return {"SELECT codigo FROM adma WHERE nome = :n", "Administradora não Cadastrada!",
                "cbadministradora"};
    }
    // Returned only for a value outside the listed kinds.
    return {"", "", ""};
}

// The first column of each row as text, in query order; any query error is returned instead.
Result<QStringList> names(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r.value(0).toString();
    return out;
}

QString statusText(const QString& status)
{
    // Status names begin with a two-digit code and a hyphen ("01-EM ANÁLISE"); a name
    // registered without one is stored whole.
    return statusNameAfterCode(status).left(50);
}

/// Reads a percentage typed as "2.50" or "2,50".
std::optional<double> parsePercent(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Blank or non-numeric text gives code 0; insuredFrom later treats codes below 1 as having no
// name.
int codeOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

/// What Gravar stores, read from the form.
struct ParsedForm
{
    std::optional<QDate> dtnasc, producao, efetivacao;
    double premium = 0;
    double com1 = 0;
    int vidas = 0;
    int profissao = 0;
    int entidade = 0;
    int produto = 0, seguradora = 0, status = 0, vendedor = 0, produtor = 0, supervisor = 0,
        administradora = 0;
};

// Checks run in a fixed order and stop at the first failure: dates, value, optional Com. %, then
// lives. The screen therefore focuses one field at a time. On a refusal, p may be partly filled.
std::optional<ProposalRefusal> parseForm(const ProposalForm& f, ParsedForm& p)
{
    if (auto bad = proposal::parseDates({{f.dtnasc, p.dtnasc, "medtnasc"},
                                         {f.producao, p.producao, "meproducao"},
                                         {f.efetivacao, p.efetivacao, "meefetivacao"}}))
        return bad;
    const auto premium = moneyFromText(f.valor);
    if (!premium)
        return refusal(ProposalRefusal::Invalid, QStringLiteral("edvalor"), premium.error().message);
    p.premium = *premium;
    // An empty Com. % leaves com1 at 0, and that 0 is still written, because the insert always
    // overrides com1 with this value.
    if (!blank(f.com1)) {
        const auto com1 = parsePercent(f.com1);
        if (!com1)
            return refusal(ProposalRefusal::Invalid, QStringLiteral("edcom1"),
                           QStringLiteral("Com. % Inválida!"));
        p.com1 = *com1;
    }
    bool ok = false;
    // Lives must parse as an integer: "0" passes, while "2.5" or "3 " plus letters is refused.
    p.vidas = f.vidas.trimmed().toInt(&ok);
    if (!ok)
        return refusal(ProposalRefusal::Invalid, QStringLiteral("edvidas"),
                       QStringLiteral("Nº de Vidas Inválido!"));
    // Profession and entity are optional codes, never refused.
    p.profissao = codeOrZero(f.profissao);
    p.entidade = codeOrZero(f.entidade);
    return std::nullopt;
}

/// Resolves every drop-down name; an unregistered name is refused, an empty optional one is 0.
Result<std::optional<ProposalRefusal>> resolveNames(Db& db, const ProposalForm& f, ParsedForm& p)
{
    // Every drop-down is resolved here. The outer Result carries database errors, and the inner
    // optional carries a refusal for an unregistered name.
    return proposal::resolveNames(db, {{ProposalName::Produto, f.produto, p.produto},
                                       {ProposalName::Seguradora, f.seguradora, p.seguradora},
                                       {ProposalName::Vendedor, f.vendedor, p.vendedor},
                                       {ProposalName::StatusProp, f.status, p.status},
                                       {ProposalName::Produtor, f.produtor, p.produtor},
                                       {ProposalName::Supervisor, f.supervisor, p.supervisor},
                                       {ProposalName::Administradora, f.administradora,
                                        p.administradora}});
}

// The birth date comes in as a parameter because insert and update encode a missing date
// differently: kEmptyDate on insert, dateForSql on update. CEP and phones keep digits only, and
// the city loses its accents.
Params insuredParams(const ProposalForm& f, const ParsedForm& p, const QVariant& dtnasc)
{
    return {{QStringLiteral("s_cnpj_cpf"), f.cpf.trimmed()},
            {QStringLiteral("s_nome"), f.nome.trimmed()},
            {QStringLiteral("s_dtnasc"), dtnasc},
            {QStringLiteral("s_endereco"), f.endereco.trimmed()},
            {QStringLiteral("s_bairro"), f.bairro.trimmed()},
            {QStringLiteral("s_cep"), digitsOnly(f.cep)},
            {QStringLiteral("s_cidade"), withoutAccents(f.cidade.trimmed())},
            {QStringLiteral("s_estado"), f.estado.trimmed()},
            {QStringLiteral("s_email"), f.email.trimmed()},
            {QStringLiteral("s_fone1"), digitsOnly(f.fone1)},
            {QStringLiteral("s_fone2"), digitsOnly(f.fone2)},
            {QStringLiteral("s_mae"), f.mae.trimmed()},
            {QStringLiteral("s_profissao"), p.profissao},
            {QStringLiteral("s_entidade"), p.entidade}};
}

// The order in which db.call passes the insured parameters. It names the same fourteen keys as
// insuredParams, and both insured procedures use it.
const QStringList kInsuredNames = {
    QStringLiteral("s_cnpj_cpf"), QStringLiteral("s_nome"),     QStringLiteral("s_dtnasc"),
    QStringLiteral("s_endereco"), QStringLiteral("s_bairro"),   QStringLiteral("s_cep"),
    QStringLiteral("s_cidade"),   QStringLiteral("s_estado"),   QStringLiteral("s_email"),
    QStringLiteral("s_fone1"),    QStringLiteral("s_fone2"),    QStringLiteral("s_mae"),
    QStringLiteral("s_profissao"), QStringLiteral("s_entidade")};

// writeProposal passes onlyWhenNew false on insert and true on update. The status name is cut by
// statusText first.
Status addStatusHistory(Db& db, int code, const QString& status, const ProposalContext& ctx,
                        const QDate& today, const QString& time, bool onlyWhenNew)
{
    return proposal::addStatusHistory(db, code, statusText(status), ctx.user, today, time,
                                      onlyWhenNew);
}

/// Everything Gravar writes, inside the caller's transaction and locks.
Result<ProposalSaveOutcome> writeProposal(Db& db, const ProposalForm& f, const ParsedForm& p,
                                          const ProposalContext& ctx, const QDate& today,
                                          const QString& time)
{
    ProposalSaveOutcome out;
    // The same number for the same insurer is one proposal; checked here as well as when the
    // field is left, so a number typed before the insurer cannot slip through.
    auto dup = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros WHERE proposta = :p "
                                        "AND seguradora = :s AND codigo <> :c"),
                         {{QStringLiteral("p"), f.proposta.trimmed()},
                          {QStringLiteral("s"), p.seguradora},
                          {QStringLiteral("c"), f.insert ? -1 : f.code}});
    if (!dup)
        return dup.error();
    // MIN over no rows is NULL, so a non-null value is the lowest code already holding this number
    // for this insurer.
    if (!dup->isNull()) {
        ProposalRefusal r = refusal(ProposalRefusal::Duplicate, QStringLiteral("edproposta"),
                                    QStringLiteral("Proposta já Cadastrada!"));
        r.existingCode = dup->toInt();
        out.refusal = r;
        return out;
    }

    double p3 = 0;
    double p4 = 0;
    if (f.insert) {
        // Insured persons are shared by CPF: an existing one is reused (lowest code), and only an
        // unknown CPF creates a new row.
        auto insured = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                                "WHERE cnpj_cpf = :c"),
                                 {{QStringLiteral("c"), f.cpf.trimmed()}});
        if (!insured)
            return insured.error();
        if (insured->isNull()) {
            if (auto st = db.call(QStringLiteral("sp_i_seguradosind"), kInsuredNames,
                                  insuredParams(f, p, p.dtnasc.value_or(kEmptyDate)));
                !st)
                return st.error();
            // LAST_INSERT_ID returns the id last generated on this connection, here by the
            // procedure's insert.
            insured = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
            if (!insured)
                return insured.error();
            out.insuredCreated = true;
        }
        out.insured = insured->toInt();

        double desccom = 0;
        auto taxa = db.scalar(QStringLiteral("SELECT taxaInd FROM clientes WHERE codigo = :c"),
                              {{QStringLiteral("c"), p.seguradora}});
        if (!taxa)
            return taxa.error();
        // The insurer's taxaInd becomes desccom, except for product 5 and for rates of 0 or less,
        // which leave desccom at 0.
        if (p.produto != 5 && taxa->toDouble() > 0)
            desccom = taxa->toDouble();

        // A chosen administradora makes the proposal tipo '05' (adhesion) and filters the rate by
        // it. Otherwise the proposal is tipo '02' and there is no administradora filter. LIMIT 1
        // takes a single rate row when several match.
        const bool adhesion = p.administradora > 0;
        auto rate = db.selectOne(
            QStringLiteral("SELECT com1, com2, com3, com4, com5, com6 FROM com_prod_filial WHERE "
                           "seguradora = :s AND tipo = :t") +
                (adhesion ? QStringLiteral(" AND adma = :a") : QString()) + QStringLiteral(" LIMIT 1"),
            adhesion ? Params{{QStringLiteral("s"), p.seguradora},
                              {QStringLiteral("t"), QStringLiteral("05")},
                              {QStringLiteral("a"), p.administradora}}
                     : Params{{QStringLiteral("s"), p.seguradora},
                              {QStringLiteral("t"), QStringLiteral("02")}});
        if (!rate)
            return rate.error();
        // Without a rate row all six commissions start at 0. com1 is then replaced by the form's
        // value, and com3 and com4 are kept for the receivables job.
        double com[6] = {0, 0, 0, 0, 0, 0};
        if (rate->has_value()) {
            for (int i = 0; i < 6; ++i)
                com[i] = (**rate).value(i).toDouble();
        }
        com[0] = p.com1; // "Com. %" always wins, 0 when empty
        p3 = com[2];
        p4 = com[3];

        Params sp = {{QStringLiteral("s_operador"), ctx.user.left(20)},
                     {QStringLiteral("s_data_operacao"), today},
                     {QStringLiteral("s_produto"), p.produto},
                     {QStringLiteral("s_proposta"), f.proposta.trimmed()},
                     {QStringLiteral("s_producao"), p.producao.value_or(kEmptyDate)},
                     {QStringLiteral("s_efetivacao"), p.efetivacao.value_or(kEmptyDate)},
                     {QStringLiteral("s_seguradora"), p.seguradora},
                     {QStringLiteral("s_vendedor"), p.vendedor},
                     {QStringLiteral("s_status_prop"), p.status},
                     {QStringLiteral("s_vlrcomissionado"), p.premium},
                     {QStringLiteral("s_segurado"), out.insured},
                     {QStringLiteral("s_desccom"), desccom},
                     {QStringLiteral("s_produtor"), p.produtor},
                     {QStringLiteral("s_vidas"), p.vidas},
                     {QStringLiteral("s_adm_super"), p.supervisor},
                     {QStringLiteral("s_tipo"), adhesion ? QStringLiteral("05") : QStringLiteral("02")},
                     {QStringLiteral("s_contrato"), f.contrato.trimmed()},
                     {QStringLiteral("s_administradora"), p.administradora}};
        for (int i = 0; i < 6; ++i)
            sp.insert(QStringLiteral("s_com%1").arg(i + 1), com[i]);
        // The parameter order for sp_i_seguros; db.call sends the values of sp in this order.
        const QStringList order = {
            QStringLiteral("s_operador"), QStringLiteral("s_data_operacao"), QStringLiteral("s_produto"),
            QStringLiteral("s_proposta"), QStringLiteral("s_producao"), QStringLiteral("s_efetivacao"),
            QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"), QStringLiteral("s_status_prop"),
            QStringLiteral("s_vlrcomissionado"), QStringLiteral("s_segurado"), QStringLiteral("s_com1"),
            QStringLiteral("s_com2"), QStringLiteral("s_com3"), QStringLiteral("s_com4"),
            QStringLiteral("s_com5"), QStringLiteral("s_com6"), QStringLiteral("s_desccom"),
            QStringLiteral("s_produtor"), QStringLiteral("s_vidas"), QStringLiteral("s_adm_super"),
            QStringLiteral("s_tipo"), QStringLiteral("s_contrato"), QStringLiteral("s_administradora")};
        if (auto st = db.call(QStringLiteral("sp_i_seguros"), order, sp); !st)
            return st.error();
        auto code = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
        if (!code)
            return code.error();
        out.code = code->toInt();
        // An insert always records status history (onlyWhenNew false).
        if (auto st = addStatusHistory(db, out.code, f.status, ctx, today, time, false); !st)
            return st.error();
    } else {
        // The update path reuses the proposal's own code; out.insured comes from the stored row
        // below.
        out.code = f.code;
        // A corrected CPF that no insured has yet goes to the proposal's own insured, which
        // the update below finds by it; otherwise the typed changes would be dropped.
        auto holder = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                               "WHERE cnpj_cpf = :c"),
                                {{QStringLiteral("c"), f.cpf.trimmed()}});
        if (!holder)
            return holder.error();
        if (holder->isNull()) {
            // codigo > 0 leaves untouched any insured row with code 0 or below.
            auto moved = db.exec(QStringLiteral("UPDATE seguros_clientes SET cnpj_cpf = :c WHERE "
                                                "codigo = (SELECT segurado FROM seguros WHERE "
                                                "codigo = :s) AND codigo > 0"),
                                 {{QStringLiteral("c"), f.cpf.trimmed()}, {QStringLiteral("s"), f.code}});
            if (!moved)
                return moved.error();
        }
        if (auto st = db.call(QStringLiteral("sp_a_seguradosind"), kInsuredNames,
                              insuredParams(f, p, dateForSql(p.dtnasc)));
            !st)
            return st.error();
        // Receivables follow a renumbered proposal. A failure here stops the save: ignored,
        // the receivables would be written again under the new number.
        if (auto st = db.call(QStringLiteral("sp_a_docreceberprop"),
                              {QStringLiteral("d_producao"), QStringLiteral("d_doc")},
                              {{QStringLiteral("d_producao"), zeroPadded(f.code)},
                               {QStringLiteral("d_doc"), f.proposta.trimmed()}});
            !st)
            return st.error();
        // Read after the receivables procedure and before sp_a_seguros, so proposta is still the
        // stored number and can be compared with the typed one.
        auto stored = db.selectOne(QStringLiteral("SELECT proposta, segurado, com3, com4 FROM "
                                                  "seguros WHERE codigo = :c"),
                                   {{QStringLiteral("c"), f.code}});
        if (!stored)
            return stored.error();
        // A proposal deleted by another seat after it was loaded stops the save with this message.
        if (!stored->has_value())
            return Error{QStringLiteral("A proposta %1 não existe mais.").arg(zeroPadded(f.code)), {}};
        out.insured = (**stored)["segurado"].toInt();
        // On update, com3 and com4 come from the stored row instead of being looked up again in
        // com_prod_filial.
        p3 = (**stored)["com3"].toDouble();
        p4 = (**stored)["com4"].toDouble();
        // The producer ledger takes the new number only when the number actually changed.
        if ((**stored)["proposta"].toString() != f.proposta.trimmed()) {
            auto led = db.exec(QStringLiteral("UPDATE conta_produtor SET proposta = :S_proposta "
                                              "WHERE producao = :c"),
                               {{QStringLiteral("S_proposta"), f.proposta.trimmed()},
                                {QStringLiteral("c"), f.code}});
            if (!led)
                return led.error();
        }
        const Params sp = {{QStringLiteral("s_codigo"), zeroPadded(f.code)},
                           {QStringLiteral("s_produto"), p.produto},
                           {QStringLiteral("s_proposta"), f.proposta.trimmed()},
                           {QStringLiteral("s_seguradora"), p.seguradora},
                           {QStringLiteral("s_vendedor"), p.vendedor},
                           {QStringLiteral("s_status_prop"), p.status},
                           {QStringLiteral("s_vlrcomissionado"), p.premium},
                           {QStringLiteral("s_producao"), dateForSql(p.producao)},
                           {QStringLiteral("s_efetivacao"), dateForSql(p.efetivacao)},
                           {QStringLiteral("s_produtor"), p.produtor},
                           {QStringLiteral("s_vidas"), p.vidas},
                           {QStringLiteral("s_adm_super"), p.supervisor},
                           {QStringLiteral("s_contrato"), f.contrato.trimmed()},
                           {QStringLiteral("s_com1"), p.com1},
                           {QStringLiteral("s_administradora"), p.administradora}};
        const QStringList order = {
            QStringLiteral("s_codigo"), QStringLiteral("s_produto"), QStringLiteral("s_proposta"),
            QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"), QStringLiteral("s_status_prop"),
            QStringLiteral("s_vlrcomissionado"), QStringLiteral("s_producao"), QStringLiteral("s_efetivacao"),
            QStringLiteral("s_produtor"), QStringLiteral("s_vidas"), QStringLiteral("s_adm_super"),
            QStringLiteral("s_contrato"), QStringLiteral("s_com1"), QStringLiteral("s_administradora")};
        if (auto st = db.call(QStringLiteral("sp_a_seguros"), order, sp); !st)
            return st.error();
        if (auto st = addStatusHistory(db, out.code, f.status, ctx, today, time, true); !st)
            return st.error();
    }

    // Receivables are written only when insurer, insured and product are all set.
    // CallerTransaction keeps them in this save's transaction, so a later failure here also drops
    // them.
    if (p.seguradora > 0 && out.insured > 0 && p.produto > 0) {
        IndividualReceivableJob job;
        job.source = {out.code, p.seguradora, f.proposta.trimmed(),
                      p.efetivacao.value_or(QDate()), p.premium};
        job.p3 = p3;
        job.p4 = p4;
        auto rec = writeIndividualReceivables(db, {job}, ctx.company,
                                              ReceivableWriteMode::CallerTransaction);
        if (!rec)
            return rec.error();
        out.receivablesWritten = rec->written;
    }

    AuditEntry audit;
    audit.stamp = {today, time};
    audit.operador = ctx.user;
    audit.rotina = QStringLiteral("ADESÃO");
    audit.operacao = f.insert ? QStringLiteral("I") : QStringLiteral("A");
    audit.historico = f.nome.trimmed();
    audit.favorecido = 0;
    audit.valor = p.premium;
    audit.obs = f.proposta.trimmed() + QLatin1Char(' ') + f.cpf.trimmed();
    if (auto st = writeAudit(db, audit); !st)
        return st.error();
    return out;
}

// Names are taken only for codes 1 and up; otherwise they stay empty, even if the left join found
// a row.
InsuredRecord insuredFrom(const Row& r)
{
    InsuredRecord i;
    i.code = r["codigo"].toInt();
    i.cpf = r["cnpj_cpf"].toString();
    i.nome = r["nome"].toString();
    i.endereco = r["endereco"].toString();
    i.bairro = r["bairro"].toString();
    i.cidade = r["cidade"].toString();
    i.estado = r["estado"].toString();
    i.cep = r["cep"].toString();
    i.fone1 = r["fone1"].toString();
    i.fone2 = r["fone2"].toString();
    i.email = r["email"].toString();
    i.mae = r["mae"].toString();
    i.dtnasc = readDate(r["dtnasc"]);
    i.profissao = r["profissao"].toInt();
    if (i.profissao >= 1)
        i.profissaoNome = r["profissao_nome"].toString();
    i.entidade = r["entidade"].toInt();
    if (i.entidade >= 1)
        i.entidadeNome = r["entidade_nome"].toString();
    return i;
}

// Ends in a space so callers can append their WHERE clause directly. The left joins keep an
// insured whose profession or entity row is missing.
const char* kInsuredSelect =
    "SELECT sc.*, pr.nome AS profissao_nome, en.nome AS entidade_nome FROM seguros_clientes sc "
    "LEFT JOIN profissoes pr ON pr.codigo = sc.profissao "
    "LEFT JOIN entidades en ON en.codigo = sc.entidade ";

// The query must take :c. A missing row gives an empty optional, which is distinct from an error.
Result<std::optional<QString>> nameOf(Db& db, const QString& sql, int code)
{
    auto v = db.selectOne(sql, {{QStringLiteral("c"), code}});
    if (!v)
        return v.error();
    if (!v->has_value())
        return std::optional<QString>();
    return std::optional<QString>((**v).value(0).toString());
}

} // namespace

// Returns an empty string when both lists have entries, and a heading followed by one line per
// empty list otherwise.
QString firstStepsText(const ProposalLists& lists)
{
    QStringList steps;
    if (lists.produtos.isEmpty())
        steps << QStringLiteral("- um produto ativo, em Cadastro ▸ Produtos (a seguradora do "
                                "produto vem de Cadastro ▸ Clientes/Seguradoras);");
    if (lists.status.isEmpty())
        steps << QStringLiteral("- os status das propostas, em Cadastro ▸ Status Propostas "
                                "(o nome começa pelo código: 01-EM ANÁLISE).");
    if (steps.isEmpty())
        return {};
    return QStringLiteral("Antes de gravar a primeira proposta, cadastre:\n") +
           steps.join(QLatin1Char('\n'));
}

// List holds a reference into l, so each assignment fills one of l's members. The first failing
// query returns its error and discards the lists filled so far.
Result<ProposalLists> loadProposalLists(Db& db)
{
    ProposalLists l;
    struct List
    {
        QStringList& target;
        const char* sql;
    };
    for (const List& x :
         {List{l.administradoras, "SELECT nome FROM adma WHERE ativo = 'S' ORDER BY nome"},
          List{l.produtos, "SELECT nome FROM produtos WHERE ativo = 'S' ORDER BY nome"},
          List{l.status, "SELECT nome FROM statusprop WHERE ativo = 'S' ORDER BY nome"},
          List{l.vendedores, "SELECT apelido FROM fornecedores WHERE funcao = 'VENDEDOR' ORDER BY apelido"},
          List{l.supervisores, "SELECT apelido FROM fornecedores WHERE funcao = 'SUPERVISOR' "
                               "OR funcao = 'ADM' ORDER BY apelido"},
          List{l.produtores, "SELECT fantasia FROM fornecedores WHERE tipo = 'J' ORDER BY fantasia"},
          List{l.seguradoras, "SELECT fantasia FROM clientes ORDER BY fantasia"},
          List{l.estados, "SELECT uf FROM estados ORDER BY uf"}}) {
        auto n = names(db, QString::fromLatin1(x.sql));
        if (!n)
            return n.error();
        x.target = *n;
    }
    return l;
}

QString unregisteredMessage(ProposalName kind)
{
    return QString::fromUtf8(nameSource(kind).message);
}

QString nameField(ProposalName kind)
{
    return QString::fromLatin1(nameSource(kind).field);
}

// Appends ordering and LIMIT 1 to the kind's query, so among duplicate names the lowest code wins;
// an unknown name gives an empty optional.
Result<std::optional<int>> codeForName(Db& db, ProposalName kind, const QString& name)
{
    auto row = db.selectOne(QString::fromLatin1(nameSource(kind).sql) +
                                QStringLiteral(" ORDER BY codigo LIMIT 1"),
                            {{QStringLiteral("n"), name}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<int>();
    return std::optional<int>((**row).value(0).toInt());
}

Result<std::optional<int>> existingProposal(Db& db, const QString& number, int insurer)
{
    // Unlike the check in writeProposal, no code is excluded here, so while editing this also
    // finds the proposal itself.
    auto code = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros WHERE proposta = :p "
                                         "AND seguradora = :s"),
                          {{QStringLiteral("p"), number.trimmed()}, {QStringLiteral("s"), insurer}});
    if (!code)
        return code.error();
    if (code->isNull())
        return std::optional<int>();
    return std::optional<int>(code->toInt());
}

std::optional<ProposalRefusal> missingProposalField(const ProposalForm& f)
{
    // Fields are checked in this order and the first missing one is reported. Production is tested
    // as a date, so an empty date mask also counts as missing.
    return proposal::firstMissing({
        {blank(f.cpf), "mecpf", "CPF do Segurado Deve Ser Preenchido"},
        {blank(f.nome), "ednomeS", "Nome do Segurado Deve Ser Preenchido"},
        {blank(f.produto), "cbproduto", "Produto do Segurado Deve Ser Preenchido"},
        {blank(f.proposta), "edproposta", "Nº da Proposta do Segurado Deve Ser Preenchido"},
        {isEmptyDateText(f.producao), "meproducao", "Data da Produção da Proposta Deve Ser Preenchido"},
        {blank(f.seguradora), "cbseguradora", "Seguradora do Segurado Deve Ser Preenchido"},
        {blank(f.vendedor), "cbvendedor", "Vendedor do Segurado Deve Ser Preenchido"},
        {blank(f.status), "cbstatus", "Status do Segurado Deve Ser Preenchido"},
        {blank(f.valor), "edvalor", "Valor Deve Ser Preenchido"},
        {blank(f.vidas), "edvidas", "Nº de Vidas Deve Ser Preenchido"},
        {blank(f.endereco), "edenderecoS", "Endereço do Segurado Deve Ser Preenchido"},
        {blank(f.bairro), "edbairroS", "Bairro do Segurado Deve Ser Preenchido"},
        {blank(f.cidade), "edcidadeS", "Cidade do Segurado Deve Ser Preenchido"},
        {blank(f.estado), "cbestadoS", "Estado do Segurado Deve Ser Preenchido"},
    });
}

Result<ProposalSaveOutcome> saveIndividualProposal(Db& db, const ProposalForm& form,
                                                   const ProposalContext& ctx)
{
    ProposalSaveOutcome out;
    ParsedForm parsed;
    // The parsing and name lookups are passed as lambdas, so they are evaluated only through
    // firstRefusal. An error result is a database failure, and a filled optional is a refusal
    // shown to the user.
    auto refused = proposal::firstRefusal(
        missingProposalField(form), [&] { return parseForm(form, parsed); },
        [&] { return resolveNames(db, form, parsed); });
    if (!refused)
        return refused.error();
    if (refused->has_value()) {
        out.refusal = *refused;
        return out;
    }
    const QDate today = proposal::todayOf(ctx);
    const QString time = proposal::timeOf(ctx);

    // Two seats saving the same number for the same insurer wait for each other, so the
    // duplicate check and the receivables check both see the other's rows.
    NamedLocks locks(db);
    // The proposal lock name is cut to 64 characters. Both locks are taken before the transaction
    // opens and are held for the lifetime of locks, which covers the commit.
    if (auto st = locks.take({QStringLiteral("arvo_seguros_%1_%2")
                                  .arg(parsed.seguradora)
                                  .arg(form.proposta.trimmed())
                                  .left(64),
                              receivableLockName(parsed.seguradora, form.proposta.trimmed())});
        !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto written = writeProposal(db, form, parsed, ctx, today, time);
    if (!written || written->refusal)
        return written; // the transaction rolls back
    if (auto st = tx.commit(); !st)
        return st.error();
    return written;
}

Result<std::optional<InsuredRecord>> findInsuredByCpf(Db& db, const QString& cpf)
{
    // Among several insured with the same CPF, the lowest code is returned.
    auto row = db.selectOne(QString::fromLatin1(kInsuredSelect) +
                                QStringLiteral("WHERE sc.cnpj_cpf = :c ORDER BY sc.codigo LIMIT 1"),
                            {{QStringLiteral("c"), cpf.trimmed()}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<InsuredRecord>();
    return std::optional<InsuredRecord>(insuredFrom(**row));
}

Result<std::optional<LoadedProposal>> loadIndividualProposal(Db& db, int code)
{
    auto row = db.selectOne(
        QStringLiteral(
            "SELECT s.codigo, s.segurado, s.proposta, s.contrato, s.producao, s.efetivacao, "
            "s.vlrcomissionado, s.com1, s.vidas, s.tipo, p.nome AS produto_nome, "
            "c.fantasia AS cia, v.apelido AS vend, r.fantasia AS repasse, sp.apelido AS superv, "
            "st.nome AS status_nome, a.nome AS adma_nome FROM seguros s ") +
            proposal::kNameJoins + QStringLiteral("WHERE s.codigo = :c"),
        {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<LoadedProposal>();
    const Row& r = **row;
    LoadedProposal p;
    p.code = r["codigo"].toInt();
    p.produto = r["produto_nome"].toString();
    p.proposta = r["proposta"].toString();
    p.contrato = r["contrato"].toString();
    p.seguradora = r["cia"].toString();
    p.vendedor = r["vend"].toString();
    p.produtor = r["repasse"].toString();
    p.supervisor = r["superv"].toString();
    p.status = r["status_nome"].toString();
    p.administradora = r["adma_nome"].toString();
    p.tipo = r["tipo"].toString();
    p.producao = readDate(r["producao"]);
    p.efetivacao = readDate(r["efetivacao"]);
    p.premium = r["vlrcomissionado"].toDouble();
    p.com1 = r["com1"].toDouble();
    p.vidas = r["vidas"].toInt();
    // The insured is loaded by a second query. A proposal whose insured row is gone still loads,
    // with its insured left at the default.
    auto insured = db.selectOne(QString::fromLatin1(kInsuredSelect) +
                                    QStringLiteral("WHERE sc.codigo = :c"),
                                {{QStringLiteral("c"), r["segurado"].toInt()}});
    if (!insured)
        return insured.error();
    if (insured->has_value())
        p.insured = insuredFrom(**insured);
    return std::optional<LoadedProposal>(p);
}

Result<std::optional<QString>> professionName(Db& db, int code)
{
    return nameOf(db, QStringLiteral("SELECT nome FROM profissoes WHERE codigo = :c"), code);
}

Result<std::optional<QString>> entityName(Db& db, int code)
{
    return nameOf(db, QStringLiteral("SELECT nome FROM entidades WHERE codigo = :c"), code);
}

// filters is indexed by the enum's value. The name search wraps the text in % wildcards, so it
// matches anywhere in the name.
Result<Rows> searchProposals(Db& db, ProposalSearch option, const QString& text)
{
    // In the order of ProposalSearch; Geral lists all.
    static const char* const filters[] = {"S.proposta = :t", "S.contrato = :t",
                                          "F.nome like CONCAT('%', :t, '%')", "F.cnpj_cpf = :t",
                                          "S.status_prop = :t", ""};
    return proposal::searchSeguros(db, QString(),
                                   QString::fromLatin1(filters[static_cast<int>(option)]), text);
}

Status deleteIndividualProposal(Db& db, int code, const QString& insuredName,
                                const QString& cpfText, const ProposalContext& ctx)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written first, in the same transaction as the deletes, so a failed delete
    // abandons the audit entry too.
    if (auto st = proposal::audit(db, ctx, QStringLiteral("ADESÃO"), QStringLiteral("E"),
                                  insuredName, cpfText);
        !st)
        return st;
    // The proposal and both of its link tables are cleared in the same transaction, so the links
    // are never left without their proposal after a commit.
    for (const char* sql : {"delete from seguros_idclientes where seguro = :c",
                            "delete from seguros where codigo = :c",
                            "delete from seguros_idterceiros where seguro = :c"}) {
        auto del = db.exec(QString::fromLatin1(sql), {{QStringLiteral("c"), code}});
        if (!del)
            return del.error();
    }
    return tx.commit();
}

Status changeProposalLine(Db& db, int code, const QString& tipo)
{
    // Changing tipo also clears administradora in the same statement; the tipo text is trimmed.
    auto upd = db.exec(QStringLiteral("update seguros set tipo = :busca, administradora = null "
                                      "where codigo = :c"),
                       {{QStringLiteral("busca"), tipo.trimmed()}, {QStringLiteral("c"), code}});
    if (!upd)
        return upd.error();
    return {};
}

QStringList dossierFiles(const QString& folder, int code)
{
    // An empty folder gives no files. Without this check, QDir("") would list the current
    // directory.
    if (folder.isEmpty())
        return {};
    // Without QDir::CaseSensitive the filter matches "x.PDF" too, as the office's desktop does.
    return QDir(folder).entryList({zeroPadded(code) + QStringLiteral("*.pdf")}, QDir::Files,
                                  QDir::Name);
}

} // namespace arvo
