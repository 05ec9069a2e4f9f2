#include "production/ReceivableLock.h"

namespace arvo {

QString receivableLockName(int insurer, const QString& number)
{
    // The server refuses lock names longer than 64 characters.
    return QStringLiteral("arvo_docreceber_%1_%2").arg(insurer).arg(number).left(64);
}

Status NamedLocks::take(const QStringList& names, int timeoutSeconds)
{
    QStringList fresh;
    for (const QString& n : names) {
        if (!m_held.contains(n) && !fresh.contains(n))
            fresh << n;
    }
    if (fresh.isEmpty())
        return {};
    QStringList calls;
    for (const QString& n : fresh)
        calls << QStringLiteral("GET_LOCK(%1, %2)").arg(m_db.quote(n)).arg(timeoutSeconds);
    auto row = m_db.selectOne(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
    if (!row)
        return row.error();
    bool all = true;
    for (int i = 0; i < fresh.size(); ++i) {
        if (row->has_value() && (**row).value(i).toInt() == 1)
            m_held << fresh[i];
        else
            all = false;
    }
    if (!all) {
        release();
        return Error{QStringLiteral("As parcelas desta proposta estão sendo geradas em outra estação."),
                     fresh.join(QStringLiteral(", "))};
    }
    return {};
}

void NamedLocks::release()
{
    if (m_held.isEmpty())
        return;
    QStringList calls;
    for (const QString& n : m_held)
        calls << QStringLiteral("RELEASE_LOCK(%1)").arg(m_db.quote(n));
    // A failed release ends with the connection, which frees the locks anyway.
    (void)m_db.selectOne(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
    m_held.clear();
}

} // namespace arvo
