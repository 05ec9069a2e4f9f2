#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// What a cost-centre panel lists: the allocations of one payable or one cash movement.
struct CostCentreHost
{
    QString documento;
    QString tipo;                       ///< "P" money out, "R" money in
    std::optional<qint64> favorecido;   ///< payables: the creditor; the cash book lists by date
    QDate data;                         ///< the payment or movement date
    QString historico;                  ///< text of the new allocations
    QString auditName;                  ///< name that follows " - Pagto " in the audit row
};

/// The allocations of `host`, in insertion order.
Result<Rows> listAllocations(Db& db, const CostCentreHost& host);

/// "Inserir": one allocation of `amount` (reais) to the transport company `sigla`, with its
/// audit row, in one transaction. Returns the new row's code.
Result<qint64> insertAllocation(Db& db, const CostCentreHost& host, const QString& sigla,
                                double amount, const QString& user);

/// Double click: removes allocation `codigo` and writes its audit row with `reason`, in one
/// transaction. A row already gone is not an error.
Status deleteAllocation(Db& db, qint64 codigo, const QString& reason, const QString& user);

} // namespace arvo
