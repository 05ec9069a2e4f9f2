/*
 * Provides the reconcile command. It checks the output option, the required --month and a
 * tolerance that must not be negative, opens the database and resolves an optional --insurer to
 * its code. It then runs reconcileCommissions and writes the result as a PDF or workbook under a
 * title built from the month and the insurer text. Afterwards it prints expected, received and
 * difference for each insurer and for the office, followed by the names whose statements were not
 * received.
 */
#include "cli/Commands.h"

#include "commissions/CommissionReconciliation.h"
#include "commissions/StatementSources.h"
#include "commissions/screens/ReconciliationReport.h"
#include "core/InputHelpers.h"

namespace arvo::cli {

int reconcile(CliContext& ctx);

namespace {
// The CommandInfo is built in a function so that draws can be set after aggregate initialisation;
// --pdf and --xlsx are declared here explicitly.
CommandInfo reconcileInfo()
{
    CommandInfo info{QStringLiteral("reconcile"),
                     QStringLiteral("reconcile --month MM/YYYY [--insurer NAME] [--tolerance REAIS] "
                                    "(--pdf FILE | --xlsx FILE)"),
                     {valueOption("month", "Month whose expected commissions are reconciled.", "mm/yyyy"),
                      valueOption("insurer", "Only this insurer (clientes.fantasia).", "name"),
                      valueOption("tolerance", "A shortfall up to this counts as received in full.", "reais"),
                      valueOption("pdf", "Write the report to this PDF file.", "file"),
                      valueOption("xlsx", "Write the report to this workbook.", "file")},
                     &reconcile};
    info.draws = true;
    return info;
}
const CommandRegistration registration{reconcileInfo()};
} // namespace

int reconcile(CliContext& ctx)
{
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    // An absent --month gets its own message here, before monthOption parses the value.
    if (!ctx.isSet(QStringLiteral("month")))
        return fail(ctx, Error{QStringLiteral("Informe o mês: --month MM/AAAA."), {}});
    auto month = monthOption(ctx, QStringLiteral("month"));
    if (!month)
        return fail(ctx, month.error());
    auto tolerance = numberOption(ctx, QStringLiteral("tolerance"), 0);
    if (!tolerance)
        return fail(ctx, tolerance.error());
    // Zero is accepted, and only negative values are refused.
    if (*tolerance < 0)
        return fail(ctx, Error{QStringLiteral("A tolerância não pode ser negativa."), {}});
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;

    ReconciliationRequest req;
    req.month = *month;
    req.tolerance = *tolerance;
    const QString insurer = ctx.option(QStringLiteral("insurer"));
    if (!insurer.isEmpty()) {
        // insurerCode returns an error when the lookup fails and an empty optional when the name
        // is unknown, and each case is reported separately.
        auto code = insurerCode(db, insurer);
        if (!code)
            return fail(ctx, code.error());
        if (!code->has_value())
            return fail(ctx, Error{QStringLiteral("Seguradora não Cadastrada!"), insurer});
        req.insurer = **code;
    }
    auto rec = reconcileCommissions(db, req);
    if (!rec)
        return fail(ctx, rec.error());
    // The title uses the insurer text as typed and may therefore be built with an empty insurer.
    const QString title = reconciliationTitle(*month, insurer);
    const Status written =
        output->kind == ReportOutput::Pdf
            ? report::Report(reconciliationReport(title, *rec), reconciliationRows(*rec)).writePdf(output->path)
            : exportReconciliation(output->path, title, *rec);
    if (!written)
        return fail(ctx, written.error());
    // Insurer lines are printed first and the office line after them, only once the report file
    // has been written.
    for (const ReconciliationTotals& t : rec->insurers)
        ctx.out << t.name << ": esperado " << moneyForDisplay(t.expected) << ", recebido "
                << moneyForDisplay(t.received) << ", diferença " << moneyForDisplay(t.difference) << "\n";
    ctx.out << rec->office.name << ": esperado " << moneyForDisplay(rec->office.expected)
            << ", recebido " << moneyForDisplay(rec->office.received) << ", diferença "
            << moneyForDisplay(rec->office.difference) << "\n";
    for (const QString& name : rec->missingStatements)
        ctx.out << "extrato não recebido: " << name << "\n";
    return 0;
}

} // namespace arvo::cli
