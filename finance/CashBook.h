#pragma once

#include "core/Audit.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace arvo {

/// One row of the cash book `financeiro`: a credit (money in) or a debit (money out) on a bank
/// or cash account.
struct CashEntry
{
    QString conta;       ///< contascorrente.conta
    QDate data;
    QString doc;
    QString docorigem;
    QString historico;
    QString tipo;        ///< "C" credit or "D" debit
    double credito = 0;  ///< reais
    double debito = 0;   ///< reais
    QString planoconta;
    QString centrocusto;
    int empresa = 1;
};

/// Appends `entry` to the cash book, stamped with `user` and `stamp`, and returns its code.
/// Texts are fitted to their columns. Opens no transaction: callers that write more than this
/// row run it inside theirs, so the posting and what caused it are stored together or not at all.
Result<qint64> postCashEntry(Db& db, const CashEntry& entry, const QString& user,
                             const AuditStamp& stamp = AuditStamp::now());

} // namespace arvo
