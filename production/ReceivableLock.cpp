#include "production/ReceivableLock.h"

namespace arvo {

QString receivableLockName(int insurer, const QString& number)
{
    // Numbers the server takes for one share one lock. The server refuses lock names longer
    // than 64 characters.
    return (QStringLiteral("arvo_docreceber_") + QString::number(insurer) + QLatin1Char('_') +
            looseKey(number))
        .left(64);
}

Status NamedLocks::take(const QStringList& names, int timeoutSeconds, const QString& busyMessage)
{
    QStringList fresh;
    for (const QString& n : names) {
        if (!m_held.contains(n) && !fresh.contains(n))
            fresh << n;
    }
    if (fresh.isEmpty())
        return {};
    // Each name is quoted on its own: a name carries a proposal number, which may hold any
    // character.
    const QString wait = QString::number(timeoutSeconds);
    QStringList calls;
    for (const QString& n : fresh)
        calls << QStringLiteral("GET_LOCK(") + m_db.quote(n) + QStringLiteral(", ") + wait +
                     QLatin1Char(')');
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
        return Error{busyMessage.isEmpty()
                         ? QStringLiteral("As parcelas desta proposta estão sendo geradas em outra "
                                          "estação.")
                         : busyMessage,
                     fresh.size() == 1
                         ? fresh.first()
                         : QString::number(fresh.size()) + QStringLiteral(" bloqueios")};
    }
    return {};
}

void NamedLocks::release()
{
    if (m_held.isEmpty())
        return;
    QStringList calls;
    for (const QString& n : m_held)
        calls << QStringLiteral("RELEASE_LOCK(") + m_db.quote(n) + QLatin1Char(')');
    // A failed release ends with the connection, which frees the locks anyway.
    (void)m_db.selectOne(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
    m_held.clear();
}

} // namespace arvo
