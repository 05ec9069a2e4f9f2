#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace arvo {

/// A movement typed on the cash-book screen.
struct CashMovement
{
    QString conta;
    QDate data;
    QString doc;
    QString docorigem;
    QString historico;
    QString planoconta;
    bool entrada = true;  ///< "Entrada" (credit) or "Saida" (debit)
    double valor = 0;     ///< reais
    QString contraPartida; ///< counter account of a transfer; empty for a plain movement
};

/// The cash-book list: movements between two dates, optionally of one account and with a
/// description containing a text, ordered by date, type, document and code.
struct CashBookFilter
{
    QDate start;
    QDate end;
    QString conta;
    QString historico;
};

Result<Rows> listCashBook(Db& db, const CashBookFilter& filter);

/// Every distinct description already used, for the description list.
Result<QStringList> cashHistories(Db& db);

/// The document number a transfer gets when none is typed: "ddMMyy hhmmss".
QString generatedDocNumber(const QDateTime& moment);

/// The message a transfer without a document number gets.
QString transferNeedsDocMessage();

/// Gravar, new: the movement's row and its audit row; with a counter account also the mirror
/// row (opposite direction) and its audit row, all in one transaction. A transfer without a
/// document number is refused. Returns the code of the movement's own row.
Result<qint64> recordMovement(Db& db, const CashMovement& movement, const QString& user);

/// Gravar, change: rewrites movement `codigo` (the counter account's row is not touched) with
/// its audit row, in one transaction.
Status changeMovement(Db& db, qint64 codigo, const CashMovement& movement, const QString& user);

/// Excluir: removes movement `codigo` with an audit row carrying `reason`, in one transaction.
/// The mirror row of a transfer stays.
Status deleteMovement(Db& db, qint64 codigo, const QString& reason, const QString& user);

} // namespace arvo
