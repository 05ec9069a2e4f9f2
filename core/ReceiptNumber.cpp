#include "core/ReceiptNumber.h"

namespace arvo {

Result<int> nextReceiptNumber(Db& db)
{
    auto done = db.exec(QStringLiteral("UPDATE parametros SET recibo = "
                                       "LAST_INSERT_ID(COALESCE(recibo, 0) + 1)"));
    if (!done)
        return done.error();
    if (*done == 0)
        return Error{QStringLiteral("Parâmetros não cadastrados."), QStringLiteral("parametros")};
    auto number = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!number)
        return number.error();
    return number->toInt();
}

} // namespace arvo
