#pragma once

#include "finance/PayablesQuery.h"
#include "platform/report/Report.h"

#include <QString>

namespace arvo {

/// What "Relatório" prints: the consulted documents or, with a payment range, the payments.
struct PayablesReportRequest
{
    PayableFilter filter;
    QString accountName; ///< the management account's name when the filter uses one
};

/// The title of the report the request prints.
QString payablesTitle(const PayablesReportRequest& request);

/// The report over rows of the list statement.
report::ReportDef payablesReport(const PayablesReportRequest& request);

/// Writes the rows to a workbook: the title in row 1, the report's headings in row 3.
Status exportPayables(const QString& path, const PayablesReportRequest& request, const Rows& rows);

} // namespace arvo
