#include "cli/Commands.h"
#include "cli/ReportSupport.h"

#include "core/InputHelpers.h"
#include "finance/screens/PayablesReport.h"

namespace arvo::cli {

int payablesReportCommand(CliContext& ctx);

namespace {

const ReportRegistration registration{
    {QStringLiteral("payables"),
     QStringLiteral("payables --option vencidas|a-vencer|em-aberto|geral [--creditor NAME] "
                    "[--issued FROM:TO] [--due FROM:TO] [--paid FROM:TO] [--type CODE] "
                    "[--account CODE] [--doc TEXT] [--vale] (--pdf FILE | --xlsx FILE)"),
     {valueOption("option", "vencidas, a-vencer, em-aberto or geral.", "option"),
      valueOption("creditor", "Creditor name (fornecedores.nome).", "name"),
      valueOption("issued", "Issue dates DD/MM/YYYY:DD/MM/YYYY.", "range"),
      valueOption("due", "Due dates DD/MM/YYYY:DD/MM/YYYY.", "range"),
      valueOption("paid", "Payment dates DD/MM/YYYY:DD/MM/YYYY (geral: the payments report).",
                  "range"),
      valueOption("type", "Document type code (NF, DP ...).", "code"),
      valueOption("account", "Management account code (chart of accounts).", "code"),
      valueOption("doc", "Document starting with (geral).", "text"),
      flagOption("vale", "Advances only (geral).")},
     &payablesReportCommand}};

} // namespace

int payablesReportCommand(CliContext& ctx)
{
    PayablesReportRequest request;
    PayableFilter& f = request.filter;
    static const QHash<QString, PayableOption> options{
        {QStringLiteral("vencidas"), PayableOption::Overdue},
        {QStringLiteral("a-vencer"), PayableOption::Due},
        {QStringLiteral("em-aberto"), PayableOption::Open},
        {QStringLiteral("geral"), PayableOption::All}};
    const QString option = ctx.option(QStringLiteral("option"));
    if (!options.contains(option))
        return fail(ctx, Error{QStringLiteral("Informe --option vencidas, a-vencer, em-aberto ou geral."), {}});
    f.option = options.value(option);
    f.tipo = ctx.option(QStringLiteral("type")).trimmed().toUpper();
    f.plconta = ctx.option(QStringLiteral("account")).trimmed();
    f.doc = ctx.option(QStringLiteral("doc"));
    f.vale = ctx.isSet(QStringLiteral("vale"));
    for (const auto& [name, from, to] : {std::tuple{QStringLiteral("issued"), &f.issuedFrom, &f.issuedTo},
                                         std::tuple{QStringLiteral("due"), &f.dueFrom, &f.dueTo},
                                         std::tuple{QStringLiteral("paid"), &f.paidFrom, &f.paidTo}})
        if (auto st = readRange(ctx, name, *from, *to); !st)
            return fail(ctx, st.error());
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    if (ctx.isSet(QStringLiteral("creditor"))) {
        const QString name = ctx.option(QStringLiteral("creditor")).trimmed();
        auto rows = db.select(QStringLiteral("SELECT codigo FROM fornecedores WHERE nome = :n"),
                              {{QStringLiteral("n"), name}});
        if (!rows)
            return fail(ctx, rows.error());
        if (rows->size() != 1)
            return fail(ctx, Error{(rows->isEmpty() ? QStringLiteral("Fornecedor não cadastrado: ")
                                                    : QStringLiteral("Mais de um fornecedor com o nome "))
                                       + name, {}});
        f.fornecedor = (*rows)[0].value(0).toLongLong();
    }
    if (!f.plconta.isEmpty()) {
        auto name = db.scalar(QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = :c"),
                              {{QStringLiteral("c"), f.plconta}});
        if (!name)
            return fail(ctx, name.error());
        if (name->isNull())
            return fail(ctx, Error{QStringLiteral("Conta não Localizada: ") + f.plconta, {}});
        request.accountName = name->toString();
    }

    auto consult = consultPayables(db, f);
    if (!consult)
        return fail(ctx, consult.error());
    const Status written =
        output->kind == ReportOutput::Pdf
            ? report::Report(payablesReport(request), consult->rows).writePdf(output->path)
            : exportPayables(output->path, request, consult->rows);
    if (!written)
        return fail(ctx, written.error());

    const PayableTotals& t = consult->totals;
    ctx.out << "documentos: " << consult->rows.size() << "\n"
            << "vencidos: " << moneyForDisplay(t.overdue) << "\n"
            << "a vencer: " << moneyForDisplay(t.due) << "\n"
            << "em aberto: " << moneyForDisplay(t.open) << "\n"
            << "liquidados: " << moneyForDisplay(t.settled) << "\n"
            << "total: " << moneyForDisplay(t.total) << "\n";
    return 0;
}

} // namespace arvo::cli
