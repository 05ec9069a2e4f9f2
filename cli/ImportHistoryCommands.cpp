/*
 * Registers three commands over the history of commission imports: listing the recorded runs,
 * undoing one run, and matching one unmatched sheet line to a proposal by hand. Each command
 * validates its options before connecting, makes a single call into the import-history routines
 * and prints what comes back, one value per line. Undo and rematch both take --dry-run and
 * --operator. The operator defaults to ARVO, and the dry-run flag is passed to the routine, which
 * still reports its counts.
 */
#include "cli/Commands.h"

#include "commissions/ImportHistory.h"
#include "commissions/ImportRematch.h"
#include "commissions/ImportUndo.h"
#include "core/InputHelpers.h"

namespace arvo::cli {

int listImports(CliContext& ctx);
int undoImportRun(CliContext& ctx);
int rematchLine(CliContext& ctx);

namespace {
const CommandRegistration importsRegistration{
    {QStringLiteral("imports"), QStringLiteral("imports [--month MM/YYYY]"),
     {valueOption("month", "Only the runs whose payment date falls in this month.", "mm/yyyy")},
     &listImports}};
const CommandRegistration undoRegistration{
    {QStringLiteral("undo-import"), QStringLiteral("undo-import (--id N | --last) [--dry-run] [--operator NAME]"),
     {valueOption("id", "Number of the import run to undo.", "n"),
      flagOption("last", "Undo the newest import run not undone yet."),
      flagOption("dry-run", "Check and undo, then write nothing."),
      valueOption("operator", "User name written in the audit row (default ARVO).", "name")},
     &undoImportRun}};
const CommandRegistration rematchRegistration{
    {QStringLiteral("rematch-line"),
     QStringLiteral("rematch-line --import N --line L --proposal CODE [--dry-run] [--operator NAME]"),
     {valueOption("import", "Number of the import run that holds the line.", "n"),
      valueOption("line", "Sheet row of a line that matched no proposal (NÃO LOC.).", "row"),
      valueOption("proposal", "Code of the proposal (seguros.codigo) the line belongs to.", "code"),
      flagOption("dry-run", "Write the line off, then write nothing."),
      valueOption("operator", "User name written in the audit rows (default ARVO).", "name")},
     &rematchLine}};

// Formats one run as a single line of fields joined by two spaces: id, time, user, file and
// source; then payment date, line and group counts; then one name-and-count pair per outcome in
// map order; and last credits, charges, total and state.
QString runLine(const ImportRun& r)
{
    QStringList parts{QStringLiteral("%1").arg(r.id),
                      r.when.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                      r.user,
                      r.file,
                      r.source,
                      QStringLiteral("pgto %1").arg(r.paymentDate.toString(QStringLiteral("dd/MM/yyyy"))),
                      QStringLiteral("linhas %1").arg(r.lines),
                      QStringLiteral("grupos %1").arg(r.groups)};
    for (auto it = r.outcomes.cbegin(); it != r.outcomes.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    parts << QStringLiteral("créditos %1").arg(r.credits)
          << QStringLiteral("encargos %1").arg(r.charges)
          << QStringLiteral("total %1").arg(moneyForDisplay(r.totalPaid)) << importStateText(r.state);
    return parts.join(QStringLiteral("  "));
}

} // namespace

int listImports(CliContext& ctx)
{
    // An absent --month gives an invalid date, which becomes nullopt so importRuns is asked for
    // every run; a given MM/YYYY becomes the first day of that month.
    auto month = monthOption(ctx, QStringLiteral("month"));
    if (!month)
        return fail(ctx, month.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto runs = importRuns(open->db, month->isValid() ? std::optional<QDate>(*month) : std::nullopt);
    if (!runs)
        return fail(ctx, runs.error());
    for (const ImportRun& r : *runs)
        ctx.out << runLine(r) << "\n";
    // An empty history still prints a line, so a successful run never leaves the output blank.
    if (runs->isEmpty())
        ctx.out << "nenhuma importação\n";
    return 0;
}

int undoImportRun(CliContext& ctx)
{
    const bool last = ctx.isSet(QStringLiteral("last"));
    // Comparing the two flags rejects both the case where both are given and the case where
    // neither is.
    if (last == ctx.isSet(QStringLiteral("id")))
        return fail(ctx, Error{QStringLiteral("Informe --id N ou --last."), {}});
    // With --last, --id is absent and the fallback 0 stands until the newest run replaces it
    // below; a given --id must be at least 1.
    auto id = intOption(ctx, QStringLiteral("id"), 0, 1, std::numeric_limits<int>::max());
    if (!id)
        return fail(ctx, id.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    int run = *id;
    if (last) {
        // An empty optional means no run is left to undo, which fails with its own message instead
        // of undoing run 0.
        auto newest = lastImportRun(db);
        if (!newest)
            return fail(ctx, newest.error());
        if (!newest->has_value())
            return fail(ctx, Error{QStringLiteral("Não há importação a desfazer."), {}});
        run = **newest;
    }
    const bool dryRun = ctx.isSet(QStringLiteral("dry-run"));
    const QString user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                               : QStringLiteral("ARVO");
    auto out = undoImport(db, run, user, dryRun);
    if (!out)
        return fail(ctx, out.error());
    ctx.out << "importação: " << run << "\n";
    // One line per key of removed; restored.value gives the default of its value type, zero for a
    // number, for a key that has nothing restored.
    for (auto it = out->removed.cbegin(); it != out->removed.cend(); ++it)
        ctx.out << it.key() << ": " << it.value() << " removidas, "
                << out->restored.value(it.key()) << " restauradas\n";
    ctx.out << (dryRun ? "simulação: nada foi desfeito\n" : "importação desfeita\n");
    return 0;
}

int rematchLine(CliContext& ctx)
{
    RematchRequest req;
    // Each of the three options must be present and an integer of at least 1; the first one
    // missing fails with a message naming all three. The braced list of pairs only deduces if run,
    // line and proposal share one type.
    for (const auto& [name, field] : {std::pair{"import", &req.run}, std::pair{"line", &req.line},
                                      std::pair{"proposal", &req.proposal}}) {
        const QString option = QString::fromLatin1(name);
        if (!ctx.isSet(option))
            return fail(ctx, Error{QStringLiteral("Informe --import N, --line L e --proposal CÓDIGO."), {}});
        auto value = intOption(ctx, option, 0, 1, std::numeric_limits<int>::max());
        if (!value)
            return fail(ctx, value.error());
        *field = *value;
    }
    req.dryRun = ctx.isSet(QStringLiteral("dry-run"));
    req.user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                     : QStringLiteral("ARVO");
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto out = rematchImportLine(open->db, req);
    if (!out)
        return fail(ctx, out.error());
    ctx.out << "importação: " << out->run << "\n"
            << "linhas: " << out->lines << "\n"
            << "resultado: " << out->marker << "\n"
            << "créditos: " << out->credits << "\n"
            << "encargos: " << out->charges << "\n"
            << "recebimentos gravados: " << out->receivablesWritten << "\n"
            << "recebimentos baixados: " << out->receivablesSettled << "\n"
            << "total pago: " << QString::number(out->paid, 'f', 2) << "\n";
    // The counts above are printed in a dry run too; this line marks that none of them were
    // written.
    if (req.dryRun)
        ctx.out << "simulação: nada foi gravado\n";
    return 0;
}

} // namespace arvo::cli
