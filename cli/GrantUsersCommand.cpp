#include "cli/Commands.h"

#include "core/UsersDbAccounts.h"

namespace arvo::cli {

int grantUsers(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("grant-users"), QStringLiteral("grant-users [--database NAME]"), {},
     &grantUsers}};
} // namespace

void printAccounts(CliContext& ctx, const AccountsSetUp& setUp)
{
    if (!setUp.loginPassword.isEmpty())
        ctx.out << "conta de entrada " << loginAccountName() << ": " << setUp.loginPassword
                << "\n";
    for (const auto& [name, password] : setUp.newAccounts)
        ctx.out << "usuário " << name << ": " << password << "\n";
    if (!setUp.tablesWithoutArea.isEmpty())
        ctx.err << "arvo: aviso: tabelas que todo usuário pode gravar (sem área de permissão): "
                << setUp.tablesWithoutArea.join(QStringLiteral(", ")) << "\n";
}

/// Gives every user of an existing database a server account of its own (run by the server's
/// administrator). Prints the login account's password and each new account's first password.
int grantUsers(CliContext& ctx)
{
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    if (auto st = upgradeDatabase(open->db); !st)
        return fail(ctx, st.error());
    auto setUp = setUpPerUserAccounts(open->db);
    if (!setUp)
        return fail(ctx, setUp.error());
    printAccounts(ctx, *setUp);
    return 0;
}

} // namespace arvo::cli
