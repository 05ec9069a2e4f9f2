#pragma once

#include "platform/report/Report.h"
#include "production/AbcCurves.h"
#include "production/ProductionReports.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace arvo {

// The layouts of the production reports and ABC curves: what the preview, the PDF, the
// screens and `arvo report` all print.

report::ReportDef individualMapReport(const ProductionReport& r);
report::ReportDef individualSummaryReport(const ProductionReport& r);
report::ReportDef pmeMapReport(const ProductionReport& r);
report::ReportDef pmeSummaryReport(const ProductionReport& r);
/// With a bar chart of sales against goal per line.
report::ReportDef generalReport(const ProductionReport& r);
report::ReportDef autoListingReport(const ProductionReport& r);
report::ReportDef autoSummaryReport(const ProductionReport& r);

/// A ranking with each row's cumulative share and class, and the Pareto chart. `bySeller`
/// heads the name column "Produtor", otherwise "Repasse". Rows as withAbcClasses() gives them.
report::ReportDef abcRankingReport(const ProductionReport& r, bool bySeller, AbcCutoffs cutoffs);
/// The general ranking: one column per line of business, the class and the Pareto chart.
report::ReportDef generalAbcReport(const ProductionReport& r, AbcCutoffs cutoffs);

/// The charts the reports draw, for the screens' chart views. Caller owns them.
QChart* generalChart(const Rows& rows);
/// Bars of the largest `valueColumn`s (the rest summed in one bar), cumulative share and cut-offs.
QChart* abcChart(const Rows& rows, const QString& nameColumn, const QString& valueColumn,
                 AbcCutoffs cutoffs, const QString& axisTitle);

/// The report's summary line as text lines ("QTD: 4", "VLR VENDA: 4.000,00"), for the command
/// line.
QStringList summaryLines(const report::ReportDef& def, const Rows& rows);

/// The analytic maps in the spreadsheet look of the "adesao.xlsx" template: the title in row 1,
/// headings in row 6, one proposal per row from row 7 in the template's columns.
Status exportIndividualMap(const QString& path, const ProductionReport& r);
Status exportPmeMap(const QString& path, const ProductionReport& r);
/// The ranking in the "base.xlsx" look: "Produtor"/"Vendedor", "Valor", "Vidas" in row 1 and one
/// entry per row from row 2.
Status exportAbcRanking(const QString& path, const ProductionReport& r, bool bySeller);
/// Any other report: the title in row 1, its column headings in row 3 and the rows from row 4,
/// numbers as numbers and dates as dates.
Status exportReport(const QString& path, const report::ReportDef& def, const Rows& rows);

} // namespace arvo
