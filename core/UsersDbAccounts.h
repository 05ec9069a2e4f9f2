#pragma once

#include "core/Login.h"
#include "platform/db/Db.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace arvo {

// Per-user database accounts. Each usuarios row has a server account named like the user;
// the account's default role is a role of its own that holds one role per permission area,
// the one of the row's level there. A level-n role may write the tables of its area: 2
// inserts, 3 also updates, 4 and 5 also delete (areas with levels 0 and 5 only: everything at
// 5). Every user reads every table. The server keeps the audit trail's operator: a trigger
// writes the signed-in account's name into each new rastro row. The stored procedures run
// with the caller's rights, so they give no user a write its levels do not allow.

/// The account every seat signs in with before its user does: it reads only the users' names.
inline QString loginAccountName()
{
    return QStringLiteral("arvo_login");
}

/// The tables each permission area writes, by permission column.
const QMap<QString, QStringList>& areaTables();

/// The role of `level` of area `column` in `database`, e.g. arvo_plataforma_financeiro_5.
QString areaRoleName(const QString& database, const QString& column, int level);

/// What setting up per-user accounts did.
struct AccountsSetUp
{
    QString loginPassword;                         ///< new password of the login account
    QList<QPair<QString, QString>> newAccounts;    ///< user name, its first password
    QStringList tablesWithoutArea;                 ///< written by every user (no area claims them)
};

/// Switches the database `db` is using to per-user accounts, or brings its roles up to date.
/// Run as the server's administrator. Creates the roles, the account procedure and the audit
/// trigger; switches the procedures to the caller's rights; gives every usuarios row without
/// an account one, with the password in `passwords` (by user name) or a new random one, and
/// (re)creates the login account with a new random password. The hashes and legacy values in
/// usuarios are emptied: the server keeps the passwords. Safe to run again.
Result<AccountsSetUp> setUpPerUserAccounts(Db& db,
                                           const QMap<QString, QString>& passwords = {});

/// Refreshes the roles and procedure rights only (after new tables or procedures).
Status refreshAccountRoles(Db& db);

/// Whether the database `db` is using has per-user accounts and the session may manage them.
Result<bool> managesUserAccounts(Db& db);

/// Whether the session is a user signed in with an account of its own.
Result<bool> signedInWithOwnAccount(Db& db);

/// Creates or changes the account of user `codigo` to match its row: its name (renamed from
/// `oldName` when that differs), its levels, and `password` when not empty. A new account
/// without a password stays locked.
Status syncUserAccount(Db& db, qint64 codigo, const QString& oldName, const QString& password);

/// Locks the account of the user `name` (its row is being deleted).
Status lockUserAccount(Db& db, const QString& name);

/// Signs in with the user's own account, on the server `loginDb` reaches. On Granted `out`
/// holds the user's connection (named `connectionName`).
Result<LoginCheck> signInWithOwnAccount(const Db& loginDb, const QString& userName,
                                        const QString& password, const QString& connectionName,
                                        Db& out);

/// Whether `password` opens the account `userName` on the server `db` reaches.
Result<bool> accountPasswordMatches(const Db& db, const QString& userName,
                                    const QString& password);

/// Changes the signed-in account's own password.
Status changeOwnAccountPassword(Db& db, const QString& newPassword);

/// A random password of 20 letters and digits.
QString randomPassword();

} // namespace arvo
