/*
 * Hands out receipt numbers from the single parametros.recibo counter and formats dates in
 * Portuguese long form.
 */
#include "core/ReceiptNumber.h"

namespace arvo {

Result<int> nextReceiptNumber(Db& db)
{
    // LAST_INSERT_ID(expr) remembers the new value for this connection, so the SELECT below reads
    // back the number this UPDATE wrote. A NULL counter starts at 1.
    auto done = db.exec(QStringLiteral("UPDATE parametros SET recibo = "
                                       "LAST_INSERT_ID(COALESCE(recibo, 0) + 1)"));
    if (!done)
        return done.error();
    // Zero affected rows means parametros has no row to count on.
    if (*done == 0)
        return Error{QStringLiteral("Parâmetros não cadastrados."), QStringLiteral("parametros")};
    auto number = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!number)
        return number.error();
    return number->toInt();
}

QString longDate(const QDate& date)
{
    static const char* const months[] = {"janeiro", "fevereiro", "março",    "abril",
                                         "maio",    "junho",     "julho",    "agosto",
                                         "setembro", "outubro",  "novembro", "dezembro"};
    // The day is zero-padded to two digits, so day 7 becomes "07". The month indexes the name
    // array from 1.
    return QStringLiteral("%1 de %2 de %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(months[date.month() - 1]))
        .arg(date.year());
}

} // namespace arvo
