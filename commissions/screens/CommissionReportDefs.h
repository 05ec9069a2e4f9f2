#pragma once

#include "commissions/CommissionReports.h"
#include "platform/report/Report.h"

namespace arvo {

// The layouts of the commission reports: the preview, the PDF and `arvo report` print these.

/// "Comissão do Call Center do Período de ..." over the run's ranking.
report::ReportDef callCenterRankingReport(const QDate& start, const QDate& end);
/// The ranking lines as report rows: nome, indiv (lives), pme (amount).
Rows callCenterRows(const QList<CallCenterLine>& lines);

/// "Relatório de Comissões do Período de ..." with the seller's and brokerage's shares.
report::ReportDef commissionGeneralReport(const CommissionListingFilter& f, const Rows& rows);
/// "Relatório de Comissões de Auto em ..." (RE, Consórcio, Vidas by the filter's line), with the
/// split between producer, tax, general manager and brokerage.
report::ReportDef autoReReport(const CommissionListingFilter& f, const Rows& rows, double txadm,
                               double comGA);

} // namespace arvo
