/*
 * Users are looked up by exact name, typed passwords are compared with a stored hash or a legacy
 * value, and legacy values or outdated hashes are rewritten. checkLogin ties these together. It
 * settles empty fields first, then calls findUser and matchUserPassword. On a legacy match, or a
 * hash that hashNeedsUpgrade flags, it calls storePasswordHash before granting access.
 */
#include "core/Login.h"

#include "core/Password.h"

namespace arvo {

Result<std::optional<Row>> findUser(Db& db, const QString& name)
{
    // The column comparison ignores case and trailing blanks; keep only the exact name.
    auto rows = db.select(QStringLiteral("SELECT * FROM usuarios WHERE nome = :nome "
                                         "ORDER BY codigo"),
                          {{QStringLiteral("nome"), name}});
    if (!rows)
        return rows.error();
    // The first identical name wins, so with several rows the lowest codigo is taken; for "JOAO" a
    // returned row "JOAO " is skipped.
    for (const Row& row : *rows) {
        if (row.value(QStringLiteral("nome")).toString() == name)
            return std::optional<Row>(row);
    }
    return std::optional<Row>();
}

Result<bool> userNameRegistered(Db& db, const QString& name)
{
    auto rows = db.select(QStringLiteral("SELECT nome FROM usuarios WHERE nome = :nome"),
                          {{QStringLiteral("nome"), name}});
    if (!rows)
        return rows.error();
    for (const Row& row : *rows) {
        // The same exact filter as findUser; value(0) is nome, the only column selected.
        if (row.value(0).toString() == name)
            return true;
    }
    return false;
}

PasswordMatch matchUserPassword(const Row& user, const QString& typed)
{
    // An empty or overlong password fails before the row is read, so no hash is computed for it.
    if (typed.isEmpty() || typed.size() > kMaxPasswordLength)
        return PasswordMatch::None;
    const QString hash = user.value(QStringLiteral("senha_hash")).toString();
    // A row with a hash never falls back to its legacy value, so a row whose senha was emptied
    // cannot match through it.
    if (!hash.isEmpty())
        return verifyPassword(typed, hash) ? PasswordMatch::Hash : PasswordMatch::None;
    return legacyPasswordMatches(typed, user.value(QStringLiteral("senha")).toString())
               ? PasswordMatch::Legacy
               : PasswordMatch::None;
}

Status storePasswordHash(Db& db, const QVariant& codigo, const QString& password)
{
    const QString hash = hashPassword(password);
    // An empty hash is taken as failure, and nothing is written, so the row keeps its old values.
    if (hash.isEmpty())
        return Error{QStringLiteral("Não foi possível proteger a senha (memória insuficiente)."),
                     {}};
    auto done = db.exec(QStringLiteral("UPDATE usuarios SET senha_hash = :hash, senha = '' "
                                       "WHERE codigo = :codigo"),
                        {{QStringLiteral("hash"), hash}, {QStringLiteral("codigo"), codigo}});
    if (!done)
        return done.error();
    return {};
}

Result<LoginCheck> checkLogin(Db& db, const QString& userName, const QString& password)
{
    // The order matters: both fields empty ends the program before the password check, and a
    // password with no name is denied without a query.
    if (userName.isEmpty() && password.isEmpty())
        return LoginCheck::EndProgram;
    if (password.isEmpty())
        return LoginCheck::PasswordRequired;
    if (userName.isEmpty())
        return LoginCheck::AccessDenied;
    auto user = findUser(db, userName);
    if (!user)
        return user.error();
    if (!*user)
        return LoginCheck::AccessDenied;
    const Row& row = **user;
    const PasswordMatch match = matchUserPassword(row, password);
    if (match == PasswordMatch::None)
        return LoginCheck::AccessDenied;
    // A legacy value is replaced now, while the typed password is at hand; so is a hash made
    // with weaker parameters than today's.
    if (match == PasswordMatch::Legacy ||
        hashNeedsUpgrade(row.value(QStringLiteral("senha_hash")).toString())) {
        // If the new hash cannot be stored, an error is returned instead of Granted, even though
        // the password matched.
        if (Status st = storePasswordHash(db, row.value(QStringLiteral("codigo")), password); !st)
            return st.error();
    }
    return LoginCheck::Granted;
}

} // namespace arvo
