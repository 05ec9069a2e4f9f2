#include "cli/Commands.h"

#include "core/UsersDbAccounts.h"

namespace arvo::cli {

int upgradeDb(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("upgrade-db"), QStringLiteral("upgrade-db [--database NAME]"), {}, &upgradeDb}};
} // namespace

/// Adds the tables and columns of this version to a database created by an earlier one. Safe
/// to run again: what exists is left as it is.
int upgradeDb(CliContext& ctx)
{
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    if (auto st = upgradeDatabase(open->db); !st)
        return fail(ctx, st.error());
    // New tables and procedures join the roles of a database with per-user accounts.
    auto managed = managesUserAccounts(open->db);
    if (!managed)
        return fail(ctx, managed.error());
    if (*managed) {
        if (auto st = refreshAccountRoles(open->db); !st)
            return fail(ctx, st.error());
    }
    ctx.out << "banco " << ctx.config.database << " atualizado\n";
    return 0;
}

} // namespace arvo::cli
