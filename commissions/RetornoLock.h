#pragma once

#include "platform/db/Db.h"

#include <QString>

namespace arvo {

/// The server lock that keeps one seat at a time working on `retorno`, which every seat
/// shares: statement imports and statement analyses take it. Released when destroyed.
class RetornoLock
{
public:
    explicit RetornoLock(Db& db) : m_db(db) {}
    ~RetornoLock();
    RetornoLock(const RetornoLock&) = delete;
    RetornoLock& operator=(const RetornoLock&) = delete;

    /// Takes the lock without waiting; an Error telling the user another seat is importing
    /// when it is held elsewhere.
    Status acquire();

private:
    Db& m_db;
    QString m_name;
    bool m_held = false;
};

} // namespace arvo
