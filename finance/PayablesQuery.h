#pragma once

#include "finance/ReceivablesQuery.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// The payables consult's four options.
enum class PayableOption {
    Overdue, ///< "V&encidas": open, due before today
    Due,     ///< "À Ve&ncer": open, due today or later
    Open,    ///< "Em Aberto"
    All      ///< "&Geral"
};

/// The consult's filters; an empty text, an invalid date or no value leaves a filter out.
struct PayableFilter
{
    PayableOption option = PayableOption::All;
    std::optional<qint64> fornecedor;
    QDate issuedFrom, issuedTo;
    QDate dueFrom, dueTo;
    QDate paidFrom, paidTo;
    QString tipo;    ///< "NF", or a list entry "NF - NOTA FISCAL"
    QString plconta; ///< management account: starts with
    // With "&Geral" only:
    QString doc;                 ///< starts with
    std::optional<double> valor; ///< equal to
    QString autorizacao;
    bool vale = false;
    QDate today; ///< invalid: the server's date
};

/// The list statement: nome, doc, emissao, vencto, valor, tipo, localcob, cod, atraso,
/// valoratraso, juros1, multa1, pgto, obs, valorpago, percjuros, multa, juros, desconto,
/// Autorizado, DataAutorizacao, AutorizadoPor, fornecedor. `today` must be valid.
BoundSql payablesListSql(const PayableFilter& filter);

/// The five totals, in reais.
struct PayableTotals
{
    double overdue = 0; ///< "Vencidos R$": values with late charges
    double due = 0;     ///< "À Vencer R$"
    double open = 0;    ///< "Em Aberto R$"
    double settled = 0; ///< "Liquidados R$": amounts paid
    double total = 0;   ///< "Total R$": values of every row
};

struct PayableConsult
{
    Rows rows;
    PayableTotals totals;
    QDate today;
};

/// Refreshes the late charges, then runs the consult: the rows and their totals.
Result<PayableConsult> consultPayables(Db& db, PayableFilter filter);

/// The totals of rows of the list statement, as of `today`.
PayableTotals payableTotals(const Rows& rows, const QDate& today);

/// Whether the rows are payments (a payment range with "&Geral").
bool listsPayments(const PayableFilter& filter);

} // namespace arvo
