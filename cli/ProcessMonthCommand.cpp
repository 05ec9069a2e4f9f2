/*
 * Implements the process-month command, which turns --month and --year into a processing month and
 * opens the configured database. It then runs processMonth on that month, also rolling the month
 * up through the chart of accounts when --chart is set. Each account's credit and debit totals go
 * to standard output and the elapsed milliseconds to standard error. A failing step ends the
 * command through fail with that step's error.
 */
#include "cli/Commands.h"

#include "core/InputHelpers.h"
#include "finance/FinancialProcessing.h"

#include <QElapsedTimer>

namespace arvo::cli {

// Declared ahead so that the registration below can take its address before the definition.
int processMonthCommand(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("process-month"),
     QStringLiteral("process-month --month M --year YYYY [--chart]"),
     {valueOption("month", "Month to process, 1 to 12.", "month"),
      valueOption("year", "Year, four digits.", "year"),
      flagOption("chart", "Also roll the month up through the chart of accounts.")},
     &processMonthCommand}};
} // namespace

int processMonthCommand(CliContext& ctx)
{
    auto month = parseProcessingMonth(ctx.option(QStringLiteral("month")),
                                      ctx.option(QStringLiteral("year")));
    if (!month)
        return fail(ctx, month.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    // The timer starts after the connection is open, so the reported time covers processMonth and
    // the printing of its totals only.
    QElapsedTimer timer;
    timer.start();
    const bool chart = ctx.isSet(QStringLiteral("chart"));
    auto run = processMonth(open->db, month->first, month->second, chart);
    if (!run)
        return fail(ctx, run.error());
    for (const AccountMonthTotals& a : run->accounts)
        ctx.out << a.conta << " " << a.descricao << ": entrada " << plainTwoDecimals(a.credit)
                << " saída " << plainTwoDecimals(a.debit) << "\n";
    // The count of chart codes written is printed only when the chart roll-up was asked for.
    if (chart)
        ctx.out << "códigos do plano de contas gravados: " << run->chartCodesWritten << "\n";
    ctx.err << "arvo: " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
