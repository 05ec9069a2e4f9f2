/*
 * Holds a named server lock through GET_LOCK and RELEASE_LOCK. The name carries the current
 * database name, so seats using other databases on the same server do not block each other.
 */
#include "commissions/RetornoLock.h"

namespace arvo {

RetornoLock::~RetornoLock()
{
    if (m_held)
        (void)m_db.scalar(QStringLiteral("SELECT RELEASE_LOCK(:n)"),
                          {{QStringLiteral("n"), m_name}});
}

Status RetornoLock::acquire()
{
    // The same name the import takes, so an analysis and an import exclude each other.
    auto name = m_db.scalar(QStringLiteral("SELECT CONCAT('arvo_retorno_', DATABASE())"));
    if (!name)
        return name.error();
    // MySQL user lock names may be at most 64 characters.
    m_name = name->toString().left(64);
    auto got =
        m_db.scalar(QStringLiteral("SELECT GET_LOCK(:n, 0)"), {{QStringLiteral("n"), m_name}});
    if (!got)
        return got.error();
    // Timeout 0 returns at once; anything but 1 means the lock is not held here.
    if (got->toInt() != 1)
        return Error{QStringLiteral("Outra estação está importando um extrato de comissões. "
                                    "Aguarde o fim da importação e tente de novo."),
                     m_name};
    m_held = true;
    return {};
}

} // namespace arvo
