#pragma once

#include "finance/ReceivablesQuery.h"
#include "platform/report/Report.h"

#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace arvo {

/// What "Relatório" prints: the consulted documents, one line each, or ("Agrupar/Seguradora")
/// one line per insurer.
struct ReceivablesReportRequest
{
    ReceivableFilter filter;
    QString administratorName;       ///< shown in the title when the filter uses it
    std::optional<double> taxPercent; ///< "Imposto (%)": adds the tax lines to the summary
    bool grouped = false;
};

/// "Documentos à Receber - Vencidos" ... by option, " - " and the administrator when chosen.
QString receivablesTitle(const ReceivablesReportRequest& request);
/// "Relatório de Inadimplência por Seguradora" ... by option, with the due range and the
/// administrator when used.
QString receivablesGroupedTitle(const ReceivablesReportRequest& request);

/// The report over rows of the list statement (with the proposal's names) or, grouped, over
/// the rows of receivablesByInsurer().
report::ReportDef receivablesReport(const ReceivablesReportRequest& request);

/// The report ready to print: runs the query and binds its rows.
Result<report::Report> buildReceivablesReport(Db& db, const ReceivablesReportRequest& request);

/// The summary line's totals, as the report prints them (the tax lines with a rate).
QString receivablesSummary(const Rows& rows, std::optional<double> taxPercent);

/// Writes the consulted rows (list statement rows with the proposal's names) to a workbook:
/// the title in row 1, the twelve headings in row 3, one document per row from row 4.
Status exportReceivables(const QString& path, const QString& title, const Rows& rows);

/// The "Gráfico" page's chart: "Total Geral" green, "Total Pago" blue and "Total à Receber"
/// red, each with its share of the total. Caller owns the chart.
QChart* receivablesChart(const PeriodTotals& totals, const QDate& from, const QDate& to);

} // namespace arvo
