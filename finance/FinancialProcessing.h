#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <utility>

namespace arvo {

/// One account's totals of the processed month.
struct AccountMonthTotals
{
    QString conta;
    QString descricao;
    double credit = 0; ///< reais in
    double debit = 0;  ///< reais out
};

struct MonthProcessingResult
{
    QList<AccountMonthTotals> accounts; ///< every account, by code
    int chartCodesWritten = 0;          ///< chart accounts given non-zero totals (with the chart)
};

/// The message a run without month or year gets.
QString processingNeedsMonthMessage();

/// Checks month and year as typed: month 1 to 12, year of four digits. An Error for the user
/// otherwise, before anything is read.
Result<std::pair<int, int>> parseProcessingMonth(const QString& month, const QString& year);

/// The monthly financial processing: month `month` of `year` of every account's yearly
/// balance row (created when missing) and, with `withChart`, of the chart of accounts, become
/// the month's credit and debit sums of the cash book. A chart code's sums count for the code
/// and once for each shorter ancestor in the chart. Totals are computed from the movements and
/// set, never added, in one transaction under a server lock, so running it again (or on two
/// seats at once) gives the same rows.
Result<MonthProcessingResult> processMonth(Db& db, int month, int year, bool withChart,
                                           const Progress& progress = {});

} // namespace arvo
