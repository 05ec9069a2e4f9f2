#pragma once

#include <QString>

#include <optional>

namespace arvo {

/// The longest password the screens accept, in characters.
inline constexpr int kMaxPasswordLength = 64;

/// The message for a longer password.
inline QString passwordTooLongText()
{
    return QStringLiteral("A senha tem no máximo 64 caracteres");
}

/// A salted, memory-hard hash of `password` (Argon2id through libsodium), in the library's
/// self-describing text form (algorithm, parameters, salt and hash). Two calls with the same
/// password give different texts. The password is taken exactly as typed (UTF-8), case and
/// blanks included. Empty when the library cannot work (out of memory).
QString hashPassword(const QString& password);

/// Whether `password`, exactly as typed, is the one `hash` was made from. Never trims or pads.
bool verifyPassword(const QString& password, const QString& hash);

/// Whether `hash` was made with weaker parameters than hashPassword uses now.
bool hashNeedsUpgrade(const QString& hash);

/// The reversible scrambling older versions stored in usuarios.senha. Each character at
/// 1-based position i is shifted down by ((i - 1) mod 15) + 8, its code wrapping within one
/// byte; `unscramble` shifts up instead. "ABC" becomes "999". Characters beyond Latin-1 are
/// scrambled as '?'. Kept only to recognise the passwords of rows not yet upgraded.
QString scramblePassword(const QString& text, bool unscramble = false);

/// Whether `typed` is the password a legacy scrambled `stored` value was made from. Older
/// versions upper-cased passwords as they were typed, so the typed text also matches in upper
/// case. The comparison is exact: nothing is trimmed or padded, and an empty value never
/// matches.
bool legacyPasswordMatches(const QString& typed, const QString& stored);

} // namespace arvo
