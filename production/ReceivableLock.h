#pragma once

#include "platform/db/Db.h"

#include <QStringList>

namespace arvo {

/// The name of the server lock under which the receivables of one proposal (insurer and
/// proposal number, as docreceber keys them) are checked and written. Every writer of
/// proposal receivables takes it, so two seats never both find an installment missing.
/// Numbers the server compares as equal (case, accents, trailing blanks) get the same name.
QString receivableLockName(int insurer, const QString& number);

/// Holds server-side named locks (GET_LOCK) for its lifetime; each distinct name once.
class NamedLocks
{
public:
    explicit NamedLocks(Db& db) : m_db(db) {}
    ~NamedLocks() { release(); }
    NamedLocks(const NamedLocks&) = delete;
    NamedLocks& operator=(const NamedLocks&) = delete;

    /// Takes every lock in one statement, waiting up to `timeoutSeconds` for each. On a
    /// timeout the locks taken are released and `busyMessage` (by default the one about a
    /// proposal's receivables) is returned.
    Status take(const QStringList& names, int timeoutSeconds = 30, const QString& busyMessage = {});
    void release();

private:
    Db& m_db;
    QStringList m_held;
};

} // namespace arvo
