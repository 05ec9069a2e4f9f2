#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

namespace arvo {

/// One movement of an account statement with the account's balance after it.
struct AccountLine
{
    qint64 codigo = 0;
    QDate data;
    QString historico;
    QString doc;
    QString docorigem;
    QString conta;
    double credito = 0;
    double debito = 0;
    double saldo = 0;
};

struct AccountStatement
{
    QString conta;          ///< empty: every account
    double opening = 0;     ///< "Saldo Anterior" (the sum of every account's without an account)
    QList<AccountLine> lines;
    double totalCredit = 0;
    double totalDebit = 0;
};

/// Balance of each account (or of `conta` alone) at the start of month `month` of `year` from
/// its yearly balance row (a missing row counts as 0), plus the movements dated `from` to
/// `through` (none when `through` < `from`). Money in cents.
Result<QHash<QString, qint64>> accountBalances(Db& db, int year, int month, const QDate& from,
                                               const QDate& through, const QString& conta = {});

/// The statement of `from`..`to`: the opening balance at `from` and every movement of the period
/// in the order date, type, document, key, each with the running balance of its own account.
/// Computed in memory: the cash book is only read.
Result<AccountStatement> accountStatement(Db& db, const QDate& from, const QDate& to,
                                          const QString& conta = {});

/// The twelve lateness bands "30" … "330", "331".
inline constexpr int kAgeingBands = 12;
QString ageingBandLabel(int band); // band 0..11

/// One side (receivables or payables) of the management summary, in cents.
struct SummarySide
{
    qint64 overdue = 0;  ///< "Vencidas"
    qint64 dueToday = 0; ///< "Vencendo"
    qint64 ahead = 0;    ///< "À Vencer"
    std::array<qint64, kAgeingBands> bands{};
    qint64 total() const { return overdue + dueToday + ahead; }
};

struct ManagementSummary
{
    QDate today;
    SummarySide receivable;
    SummarySide payable;
    qint64 cash = 0;  ///< "Caixa": account CX
    qint64 banks = 0; ///< "Bancos": every other account
};

/// The management summary at `today` (the server's date when invalid). Read-only: nothing shared
/// is rebuilt, so any number of seats may open it at once.
Result<ManagementSummary> managementSummary(Db& db, QDate today = {});

/// Days late to band index: (0,30] -> 0, (30,60] -> 1, … above 330 -> 11.
int ageingBand(int daysLate);

/// "#,##0.00" with Brazilian separators for a positive amount, "0.00" otherwise.
QString summaryMoney(qint64 cents);
/// `part` as a percentage of `total` with two decimals ("35.00"), "0.00" when total is not positive.
QString summaryShare(qint64 part, qint64 total);
/// Money with its sign ("-270,00"): positions may be negative.
QString signedMoney(qint64 cents);

/// One line of the chart-of-accounts report for a month.
struct ChartLine
{
    QString codigo;
    QString descricao;
    double previous = 0; ///< "Saldo Anterior"
    double credit = 0;   ///< "Entrada R$"
    double debit = 0;    ///< "Saída R$"
    double current = 0;  ///< "Saldo Atual"
};

/// Every chart account in code order for month 1..12; empty balances count as 0.
Result<QList<ChartLine>> chartReport(Db& db, int month);

/// A phone as listed: spaces removed; 11 digits "(98)98765-4321", 10 digits "(98)3221-1234";
/// any other length as stored.
QString formatPhone(const QString& phone);

} // namespace arvo
