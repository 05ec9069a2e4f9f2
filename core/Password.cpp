/*
 * Keeps new passwords as libsodium Argon2id hash strings and keeps the old reversible scrambling
 * so legacy rows can still be recognised. Each libsodium entry point first checks one cached
 * initialisation flag. When the library cannot start, the functions fail softly: hashing returns
 * an empty string, and verification and the upgrade check return false.
 */
#include "core/Password.h"

#include <sodium.h>

namespace arvo {

namespace {

// Interactive limits: about a tenth of a second and 64 MiB per hash on an office desktop.
const unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool ready()
{
    // A function-local static runs sodium_init only once, even when called from several threads,
    // and then reuses the cached result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QString hashPassword(const QString& password)
{
    if (!ready())
        return {};
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_STRBYTES bounds the NUL-terminated ASCII text the library writes, so
    // fromLatin1 reads it unchanged.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), size_t(bytes.size()), kOps, kMem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& hash)
{
    if (hash.isEmpty() || !ready())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    size_t(bytes.size())) == 0;
}

bool hashNeedsUpgrade(const QString& hash)
{
    if (!ready())
        return false;
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(stored.constData(), kOps, kMem) != 0;
}

QString scramblePassword(const QString& text, bool unscramble)
{
    const QByteArray bytes = text.toLatin1();
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The shift cycles from 8 to 22 with period 15. For the first character k=1 and s=8, so
        // 'A' (65) gives 65-8+256=313, and 313 mod 256 is 57, which is '9'.
        int k = int((i + 1) % 15);
        if (k == 0)
            k = 15;
        const int s = k + 7;
        const int code = static_cast<unsigned char>(bytes[i]);
        const int shifted = (unscramble ? code + s : code - s + 256) % 256;
        out += QChar(char16_t(shifted));
    }
    return out;
}

bool legacyPasswordMatches(const QString& typed, const QString& stored)
{
    if (typed.isEmpty() || stored.isEmpty())
        return false;
    return scramblePassword(typed) == stored || scramblePassword(typed.toUpper()) == stored;
}

} // namespace arvo
