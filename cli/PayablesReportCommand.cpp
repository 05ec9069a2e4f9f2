/*
 * Implements the payables report command. It fills a PayableFilter from --option, the date ranges
 * and the other filters, and it chooses a PDF or XLSX output before connecting. The creditor name
 * and the management account are resolved in the database. consultPayables then returns rows and
 * totals. The rows are written as a PDF report or exported as a sheet, and the totals are printed
 * only once the file has been written.
 */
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
    // --option is parsed into a PayableOption. An unknown value fails before anything else is
    // read.
    auto option = documentOption<PayableOption>(ctx);
    if (!option)
        return fail(ctx, option.error());
    f.option = *option;
    // The type is trimmed and upper-cased, so " nf " becomes "NF". The account is only trimmed.
    f.tipo = ctx.option(QStringLiteral("type")).trimmed().toUpper();
    f.plconta = ctx.option(QStringLiteral("account")).trimmed();
    f.doc = ctx.option(QStringLiteral("doc"));
    f.vale = ctx.isSet(QStringLiteral("vale"));
    // The ranges and the output are both checked before the database is opened.
    if (auto st = readDocumentRanges(ctx, f); !st)
        return fail(ctx, st.error());
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    // Uses isSet, so a --creditor given with an empty value is still looked up. The call gets one
    // message prefix for an unknown name and another for a name shared by more than one creditor.
    if (ctx.isSet(QStringLiteral("creditor"))) {
        auto code = codeByName(db, QStringLiteral("SELECT codigo FROM fornecedores WHERE nome = :n"),
                               ctx.option(QStringLiteral("creditor")),
                               QStringLiteral("Fornecedor não cadastrado: "),
                               QStringLiteral("Mais de um fornecedor com o nome "));
        if (!code)
            return fail(ctx, code.error());
        f.fornecedor = *code;
    }
    // A given account must exist in planocontas. Its description is stored in the request for the
    // report to show.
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
    // A PDF is laid out with payablesReport(request). Any other output kind goes to exportPayables
    // with the same request and rows.
    const Status written =
        output->kind == ReportOutput::Pdf
            ? report::Report(payablesReport(request), consult->rows).writePdf(output->path)
            : exportPayables(output->path, request, consult->rows);
    if (!written)
        return fail(ctx, written.error());

    // The totals are printed only after a successful write, so a failed file prints no totals.
    printDocumentTotals(ctx, consult->rows.size(), consult->totals);
    return 0;
}

} // namespace arvo::cli
