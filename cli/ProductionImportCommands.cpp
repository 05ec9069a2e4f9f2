/*
 * Provides three sheet import commands: issued PME policies, an administrator's PME proposals, and
 * a platform export of either proposals or sellers. Each handler checks its own options, reads the
 * sheet named by --file through sheetOption and opens the configured database. It then calls its
 * import function with the operator name, the dry-run flag and a progress callback, and report
 * prints the resulting run. Options are checked before the sheet is read, and the sheet is read
 * before the database is opened, so bad input fails without a connection.
 */
#include "cli/Commands.h"

#include "platform/sheet/Sheet.h"
#include "production/PolicyUpdate.h"
#include "production/ProductionImports.h"

namespace arvo::cli {

namespace {

// Forward declarations let the registrations below take the handlers' addresses before their
// definitions.
int importPoliciesCommand(CliContext& ctx);
int importPmeProposalsCommand(CliContext& ctx);
int importPlatformCommand(CliContext& ctx);

const CommandRegistration policies{
    {QStringLiteral("import-policies"), QStringLiteral("import-policies --file PATH [--dry-run]"),
     {valueOption("file", "Sheet of issued PME policies.", "path"),
      flagOption("dry-run", "Run the whole import, then write nothing.")},
     &importPoliciesCommand}};
const CommandRegistration pmeProposals{
    {QStringLiteral("import-pme-proposals"),
     QStringLiteral("import-pme-proposals --file PATH --insurer NAME --product NAME [--dry-run]"),
     {valueOption("file", "Administrator's sheet of PME proposals.", "path"),
      valueOption("insurer", "Insurer (clientes.fantasia) of the proposals.", "name"),
      valueOption("product", "Active product for rows without one.", "name"),
      flagOption("dry-run", "Run the whole import, then write nothing.")},
     &importPmeProposalsCommand}};
const CommandRegistration platform{
    {QStringLiteral("import-platform"),
     QStringLiteral("import-platform (--proposals | --sellers) --file PATH [--clean-base] [--dry-run]"),
     {flagOption("proposals", "The proposals of the platform export."),
      flagOption("sellers", "The sellers and producers of the platform export."),
      valueOption("file", "Platform export.", "path"),
      flagOption("clean-base", "First delete every proposal with its holders and dependants."),
      flagOption("dry-run", "Run the whole import, then write nothing.")},
     &importPlatformCommand}};

// User name passed to every import started from these commands.
const QString kOperator = QStringLiteral("ARVO");

// An empty --file is rejected before readSheet is tried, so a missing option yields a usage
// message rather than a file error.
Result<Sheet> sheetOption(CliContext& ctx)
{
    const QString file = ctx.option(QStringLiteral("file"));
    if (file.isEmpty())
        return Error{QStringLiteral("Informe a planilha: --file CAMINHO."), {}};
    return readSheet(file);
}

/// One line per skipped row, then the totals.
int report(CliContext& ctx, const SheetImportRun& run)
{
    for (const QString& line : run.skippedLines())
        ctx.out << "ignorada: " << line << "\n";
    ctx.out << "linhas importadas: " << run.doneCount() << "\n"
            << "linhas ignoradas: " << run.skippedCount() << "\n";
    // The dry-run notice comes after the totals, which still count what would have been imported.
    if (run.dryRun)
        ctx.out << "simulação: nada foi gravado\n";
    return 0;
}

// The returned lambda captures ctx by reference, so it must not outlive the context. It reports
// every thousandth row and the last row, and stays silent when the total is zero or less. For
// example, with a total of 2500 it prints 1000/2500, 2000/2500 and 2500/2500. The third argument
// is ignored.
Progress progressOn(CliContext& ctx)
{
    return [&ctx](qint64 done, qint64 total, const QString&) {
        if (total > 0 && (done == total || done % 1000 == 0)) {
            ctx.err << "arvo: " << done << "/" << total << "\n";
            // Flushing makes each progress line appear while the import is still running instead
            // of waiting in the stream's buffer.
            ctx.err.flush();
        }
    };
}

int importPoliciesCommand(CliContext& ctx)
{
    auto sheet = sheetOption(ctx);
    if (!sheet)
        return fail(ctx, sheet.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    // The request is built positionally: operator, dry-run flag, then progress callback.
    auto run = importPolicies(open->db, *sheet,
                              {kOperator, ctx.isSet(QStringLiteral("dry-run")), progressOn(ctx)});
    if (!run)
        return fail(ctx, run.error());
    return report(ctx, *run);
}

int importPmeProposalsCommand(CliContext& ctx)
{
    const QString insurer = ctx.option(QStringLiteral("insurer"));
    const QString product = ctx.option(QStringLiteral("product"));
    // Both names are required, and this is checked before the sheet is read or the database
    // opened.
    if (insurer.isEmpty() || product.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe --insurer NOME e --product NOME."), {}});
    auto sheet = sheetOption(ctx);
    if (!sheet)
        return fail(ctx, sheet.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    PmeProposalImportRequest req;
    req.insurer = insurer;
    req.product = product;
    req.user = kOperator;
    req.dryRun = ctx.isSet(QStringLiteral("dry-run"));
    req.progress = progressOn(ctx);
    auto run = importPmeProposals(open->db, *sheet, req);
    if (!run)
        return fail(ctx, run.error());
    return report(ctx, *run);
}

int importPlatformCommand(CliContext& ctx)
{
    const bool proposals = ctx.isSet(QStringLiteral("proposals"));
    const bool sellers = ctx.isSet(QStringLiteral("sellers"));
    // Equality catches both failures, both flags set or neither set, so exactly one kind must be
    // chosen.
    if (proposals == sellers)
        return fail(ctx, Error{QStringLiteral("Informe --proposals ou --sellers."), {}});
    // --clean-base is refused with --sellers before any file or database work begins.
    if (sellers && ctx.isSet(QStringLiteral("clean-base")))
        return fail(ctx, Error{QStringLiteral("--clean-base vale só com --proposals."), {}});
    auto sheet = sheetOption(ctx);
    if (!sheet)
        return fail(ctx, sheet.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    PlatformImportRequest req;
    req.kind = proposals ? PlatformImportRequest::Proposals : PlatformImportRequest::Sellers;
    req.cleanBase = ctx.isSet(QStringLiteral("clean-base"));
    req.user = kOperator;
    req.dryRun = ctx.isSet(QStringLiteral("dry-run"));
    req.progress = progressOn(ctx);
    auto run = importPlatform(open->db, *sheet, req);
    if (!run)
        return fail(ctx, run.error());
    // Only rows that were done and whose reason starts with the "Cadastrada: " prefix are echoed
    // in full, ahead of the usual skipped lines and totals.
    for (const ImportRowOutcome& r : run->rows) {
        if (r.done && r.reason.startsWith(QLatin1String("Cadastrada: ")))
            ctx.out << r.reason << "\n";
    }
    return report(ctx, *run);
}

} // namespace

} // namespace arvo::cli
