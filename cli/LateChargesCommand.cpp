#include "cli/Commands.h"

#include "finance/Payables.h"

namespace arvo::cli {

int lateChargesCommand(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("late-charges"),
     QStringLiteral("late-charges"),
     {},
     &lateChargesCommand}};
} // namespace

// The same refresh the payables consult runs, for a scheduled job.
int lateChargesCommand(CliContext& ctx)
{
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto changed = refreshLateCharges(open->db);
    if (!changed)
        return fail(ctx, changed.error());
    ctx.out << "documentos alterados: " << *changed << "\n";
    return 0;
}

} // namespace arvo::cli
