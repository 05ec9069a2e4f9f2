#pragma once

#include "commissions/CommissionReconciliation.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace arvo {

/// "Conciliação de Comissões - MM/AAAA", with the insurer when one is chosen.
QString reconciliationTitle(const QDate& month, const QString& insurer = {});

/// One row per line of the reconciliation: seguradora, situacao, doc, parc, vencto, esperado,
/// recebido, diferenca, importacao, linha, producao.
Rows reconciliationRows(const Reconciliation& rec);

/// Expected against received per insurer, one pair of bars each. Caller owns the chart.
QChart* reconciliationChart(const Reconciliation& rec);

/// The report: the lines by insurer with each insurer's totals, the office's totals and the
/// insurers whose statement is missing, then the chart.
report::ReportDef reconciliationReport(const QString& title, const Reconciliation& rec);

/// The same in a workbook: the title in row 1, headings in row 3, the lines from row 4, then
/// the totals per insurer and the missing statements.
Status exportReconciliation(const QString& path, const QString& title, const Reconciliation& rec);

} // namespace arvo
