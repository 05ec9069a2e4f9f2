/*
 * Posts one cash-book row. It fits texts to their column widths, stamps the row with the operator
 * and the date and time of `stamp`, and reads back the code the database generated for it.
 */
#include "finance/CashBook.h"

namespace arvo {

namespace {

// Empty text is stored as null, and other text is cut to `width`.
QVariant text(const QString& value, int width)
{
    return value.isEmpty() ? QVariant() : QVariant(value.left(width));
}

} // namespace

Result<qint64> postCashEntry(Db& db, const CashEntry& e, const QString& user,
                             const AuditStamp& stamp)
{
    auto done = db.exec(
        QStringLiteral("INSERT INTO financeiro (conta, data, doc, docorigem, historico, tipo, "
                       "credito, debito, planoconta, centrocusto, empresa, Operador, "
                       "Data_Operacao, Hora_Operacao) VALUES (:conta, :data, :doc, :origem, :hist, "
                       ":tipo, :cred, :deb, :plano, :centro, :empresa, :op, :today, :time)"),
        {{QStringLiteral("conta"), text(e.conta, 5)},
         {QStringLiteral("data"), e.data},
         {QStringLiteral("doc"), text(e.doc, 15)},
         {QStringLiteral("origem"), text(e.docorigem, 15)},
         {QStringLiteral("hist"), text(e.historico, 80)},
         {QStringLiteral("tipo"), e.tipo.left(1)},
         {QStringLiteral("cred"), e.credito},
         {QStringLiteral("deb"), e.debito},
         {QStringLiteral("plano"), text(e.planoconta, 8)},
         {QStringLiteral("centro"), text(e.centrocusto, 10)},
         {QStringLiteral("empresa"), e.empresa},
         {QStringLiteral("op"), user.left(30)},
         {QStringLiteral("today"), stamp.date},
         {QStringLiteral("time"), stamp.time}});
    if (!done)
        return done.error();
    // LAST_INSERT_ID() belongs to the connection, so it returns this insert's code as long as
    // nothing else inserts on the same connection in between.
    auto id = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!id)
        return id.error();
    return id->toLongLong();
}

} // namespace arvo
