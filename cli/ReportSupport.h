#pragma once

#include "cli/Commands.h"
#include "core/InputHelpers.h"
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

/// --issued, --due and --paid into a document filter's three ranges.
template <typename Filter>
Status readDocumentRanges(CliContext& ctx, Filter& f)
{
    for (const auto& [name, from, to] :
         {std::tuple{QStringLiteral("issued"), &f.issuedFrom, &f.issuedTo},
          std::tuple{QStringLiteral("due"), &f.dueFrom, &f.dueTo},
          std::tuple{QStringLiteral("paid"), &f.paidFrom, &f.paidTo}})
        if (auto st = readRange(ctx, name, *from, *to); !st)
            return st;
    return {};
}

/// --option vencidas|a-vencer|em-aberto|geral of the document reports.
template <typename Option>
Result<Option> documentOption(CliContext& ctx)
{
    const QString o = ctx.option(QStringLiteral("option"));
    if (o == QLatin1String("vencidas"))
        return Option::Overdue;
    if (o == QLatin1String("a-vencer"))
        return Option::Due;
    if (o == QLatin1String("em-aberto"))
        return Option::Open;
    if (o == QLatin1String("geral"))
        return Option::All;
    return Error{QStringLiteral("Informe --option vencidas, a-vencer, em-aberto ou geral."), {}};
}

/// The five totals of a document consult, one per line, after the document count.
template <typename Totals>
void printDocumentTotals(CliContext& ctx, qsizetype documents, const Totals& t)
{
    ctx.out << "documentos: " << documents << "\n"
            << "vencidos: " << moneyForDisplay(t.overdue) << "\n"
            << "a vencer: " << moneyForDisplay(t.due) << "\n"
            << "em aberto: " << moneyForDisplay(t.open) << "\n"
            << "liquidados: " << moneyForDisplay(t.settled) << "\n"
            << "total: " << moneyForDisplay(t.total) << "\n";
}

/// The code of the one row `sql` (binding :n to the trimmed name) finds; `notFound` + name when
/// none, `ambiguous` + name when several.
Result<qint64> codeByName(Db& db, const QString& sql, const QString& name, const QString& notFound,
                          const QString& ambiguous);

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
