#pragma once

#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace arvo {

/// The company code every session works under.
inline QString sessionCompanyCode()
{
    return QStringLiteral("1");
}

/// The usuarios row whose nome equals `name` exactly (case and blanks included), or nothing.
Result<std::optional<Row>> findUser(Db& db, const QString& name);

/// Whether a usuarios row has `name` exactly. Reads the names only, so the account a seat
/// signs in with before its user (per-user accounts) may run it.
Result<bool> userNameRegistered(Db& db, const QString& name);

/// How a typed password matched a user's row.
enum class PasswordMatch {
    None,   ///< it does not match
    Hash,   ///< it matches the hash
    Legacy  ///< it matches the legacy scrambled value of a row not yet upgraded
};

/// Compares `typed`, exactly as typed, with the password of a usuarios row: its hash when it
/// has one, otherwise its legacy scrambled value.
PasswordMatch matchUserPassword(const Row& user, const QString& typed);

/// Stores the hash of `password` for the user with key `codigo` and empties the legacy value,
/// so nothing reversible stays behind.
Status storePasswordHash(Db& db, const QVariant& codigo, const QString& password);

/// What leaving the password field leads to.
enum class LoginCheck {
    Granted,          ///< the user is logged in
    EndProgram,       ///< both fields empty: the program ends without a message
    PasswordRequired, ///< "Senha Obrigatória"
    AccessDenied      ///< "Acesso não permitido": wrong password or unknown user
};

/// Checks a login as typed (the name upper-cased by its field, the password as typed). The
/// user is looked up again by the name typed now, so a name changed after its lookup can never
/// log in with another user's password. The password must match exactly: nothing is trimmed
/// or padded. A row that still holds only a legacy scrambled password is upgraded to a hash
/// at its first successful login.
Result<LoginCheck> checkLogin(Db& db, const QString& userName, const QString& password);

} // namespace arvo
