/*
 * Implements init-db. It connects with an empty database name and asks initDatabase to create the
 * configured database with a first user. The first user's name and password default to ADMIN. With
 * --per-user-accounts it also sets up server accounts for that user and prints them.
 */
#include "cli/Commands.h"
#include "core/Password.h"
#include "core/UsersDbAccounts.h"

#include <QElapsedTimer>

namespace arvo::cli {

int initDb(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("init-db"),
         QStringLiteral("init-db [--database NAME] [--admin NAME --admin-password P] "
                        "[--per-user-accounts]"),
         {valueOption("admin", "First user of a new database (default ADMIN).", "name"),
          valueOption("admin-password", "Password of the first user (default ADMIN).", "password"),
          flagOption("per-user-accounts", "Each user signs in to the server with an account of its own.")},
         &initDb}};
} // namespace

int initDb(CliContext& ctx)
{
    const QString database = ctx.config.database;
    const QString admin = ctx.isSet(QStringLiteral("admin")) ? ctx.option(QStringLiteral("admin"))
                                                             : QStringLiteral("ADMIN");
    const QString password = ctx.isSet(QStringLiteral("admin-password"))
                                 ? ctx.option(QStringLiteral("admin-password"))
                                 : QStringLiteral("ADMIN");
    // A name made only of spaces is refused, as is an empty password. Both the length check below
    // and this one run before any connection is made.
    if (admin.trimmed().isEmpty() || password.isEmpty())
        return fail(ctx, Error{QStringLiteral("--admin e --admin-password não podem ser vazios."), {}});
    if (password.size() > kMaxPasswordLength)
        return fail(ctx, Error{passwordTooLongText() + QLatin1Char('.'), {}});

    QElapsedTimer timer;
    timer.start();
    // The connection is opened without the configured database name. The name is given to
    // initDatabase instead.
    auto open = ctx.connect(QString());
    if (!open)
        return fail(ctx, open.error());
    if (auto st = initDatabase(open->db, database, admin, password); !st)
        return fail(ctx, st.error());
    if (ctx.isSet(QStringLiteral("per-user-accounts"))) {
        // The admin name is trimmed and upper-cased so that it matches the name printed below. For
        // example, " admin " becomes "ADMIN".
        auto setUp = setUpPerUserAccounts(open->db, {{admin.trimmed().toUpper(), password}});
        if (!setUp)
            return fail(ctx, setUp.error());
        printAccounts(ctx, *setUp);
    }
    ctx.out << "banco " << database << " criado com o usuário " << admin.trimmed().toUpper()
            << " em " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
