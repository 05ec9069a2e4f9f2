#pragma once

#include "cli/Commands.h"
#include "platform/report/Report.h"
#include "production/ProductionFilter.h"

#include <functional>

namespace arvo::cli {

// Pieces the production report commands share.

/// The filter options by name: insurer, product, seller, producer, supervisor, status,
/// administrator, branch, channel, origin.
QList<QCommandLineOption> nameFilterOptions(const QStringList& names);
/// --from / --to as a typed range ("01/03/2016"); both or neither. Missing ends stay empty.
Result<DateRange> rangeOption(CliContext& ctx);
/// --by: one of `allowed` (the first when absent).
Result<QString> byOption(CliContext& ctx, const QStringList& allowed);

/// --NAME as a range "DD/MM/YYYY:DD/MM/YYYY"; left as it is when the option is absent.
Status readRange(CliContext& ctx, const QString& name, QDate& from, QDate& to);

/// What every report starts with: its output checked writable, the range, --by, and then the
/// connection.
struct ReportStart
{
    ReportOutput out;
    DateRange range;
    QString by;
    std::optional<OpenDatabase> open;
};
Result<ReportStart> startReport(CliContext& ctx, const QStringList& by);

/// Writes the report: the PDF, or the workbook `writeXlsx` writes; prints the summary lines.
int writeReport(CliContext& ctx, const ReportOutput& out, const report::ReportDef& def,
                const Rows& rows, const std::function<Status(const QString&)>& writeXlsx);

} // namespace arvo::cli
