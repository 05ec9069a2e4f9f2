#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// Inserts a user with every permission column "5", head office "S" and branch 0. The name is
/// upper-cased, as the login field types it; the password is kept as given and stored only as
/// its hash.
Status createFullAccessUser(Db& db, const QString& name, const QString& password);

// --- The user registry -------------------------------------------------------------------

/// The permission levels a column of usuarios accepts: "012345" for cadastro, movimentacao,
/// financeiro and rh, "05" for the others; empty for a column that is not a permission.
QString acceptedLevels(const QString& column);

/// Whether `level` (one character, as typed) is accepted for `column`.
bool levelAccepted(const QString& column, const QString& level);

/// The six legend lines of the levels, "0 - SEM ACESSO" ... "5 - ACESSO COMPLETO".
const QStringList& levelLegend();

/// A user as the registry screen holds it.
struct UserInput
{
    QString nome;
    /// The password as typed, case kept. Empty keeps the stored one of an existing user; a
    /// new user needs one. Stored only as its hash.
    QString password;
    QMap<QString, QString> levels; ///< permission column -> level; missing or empty is "0"
    QString filial;                ///< branch trade name (empresas.fantasia); empty keeps it
    bool matriz = false;
};

/// Why a user cannot be stored.
enum class UserRefusal {
    NameRequired,     ///< "Nome do Usuário Deve Ser Preenchido"
    PasswordRequired, ///< "Senha do Usuário Deve Ser Preenchida"
    InvalidLevel,     ///< "Tipo de Acesso inválido!"
    UnknownBranch,    ///< "Filial não Cadastrada"
    NameTaken,        ///< "Registro já cadastrado!"
    PasswordTooLong   ///< "A senha tem no máximo 64 caracteres"
};

/// The message the registry shows for a refusal.
QString userRefusalText(UserRefusal refusal);

/// The outcome of Gravar: the key of the stored row, or why nothing was stored (and, for an
/// invalid level, the column).
struct UserSaved
{
    std::optional<qint64> key;
    std::optional<UserRefusal> refusal;
    QString column;
};

/// Every user, ordered by name.
Result<Rows> listUsers(Db& db);

/// The branches (empresas) in table order.
Result<Rows> listBranches(Db& db);

/// The code of the branch whose trade name is `fantasia`; nothing when none has it.
Result<std::optional<qint64>> branchCode(Db& db, const QString& fantasia);

/// The trade name of branch `codigo`; empty when `codigo` is below 1 or the branch is gone.
Result<QString> branchName(Db& db, qint64 codigo);

/// Gravar: inserts (`key` empty) or updates the row with that key. An empty permission level
/// is stored as "0", so a new user starts without access rather than passing every "zero
/// denies" check. A name already used by another user is refused (a row that keeps its own
/// name is not), as are an empty name, a new user without a password and a password longer
/// than kMaxPasswordLength. A typed password is stored as its hash, the legacy value
/// emptied. The audit row (rotina "USUARIOS", "I" or "A", historico = the name) is written in
/// the same transaction as the row.
Result<UserSaved> saveUser(Db& db, std::optional<qint64> key, const UserInput& input,
                           const QString& currentUser);

/// Excluir: the audit row "E" with the user's name, then the row with `key` (only that one,
/// never a namesake), in one transaction.
Status deleteUser(Db& db, qint64 key, const QString& name, const QString& currentUser);

// --- Change of password ------------------------------------------------------------------

/// Whether `typed`, exactly as typed, is the stored password of `userName` (its hash, or the
/// legacy value of a row not yet upgraded), without trimming. False when the user is not
/// registered.
Result<bool> currentPasswordMatches(Db& db, const QString& userName, const QString& typed);

/// What Confirmar leads to.
enum class PasswordChange {
    Changed,         ///< "Senha alterada com Sucesso"
    WrongCurrent,    ///< "Senha Inválida": the current password is empty or does not match
    Different,       ///< "Senhas diferentes": new and confirmation differ
    NewRequired,     ///< "Senha Obrigatória": an empty new password would lock the user out
    TooLong,         ///< "A senha tem no máximo 64 caracteres"
    UnknownUser      ///< the user's row is gone
};

/// Replaces the password of `userName`: the current password must match, the new one must
/// be confirmed, not empty and at most kMaxPasswordLength characters; the new password is
/// stored as its hash and the legacy value emptied. No audit row.
Result<PasswordChange> changePassword(Db& db, const QString& userName, const QString& current,
                                      const QString& newPassword, const QString& confirmation);

} // namespace arvo
