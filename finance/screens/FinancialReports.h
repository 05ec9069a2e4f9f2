#pragma once

#include "finance/FinanceReports.h"
#include "platform/report/Report.h"

#include <QStringList>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace arvo {

/// "Relatório - Conta Corrente - 001 - BANCO - Período: …" or, without account, "Relatório -
/// Contas Corrente - Período: …".
QString statementTitle(const QDate& from, const QDate& to, const QString& conta,
                       const QString& accountName);
/// The statement as a printed report: "Saldo Anterior" in the header, "Total Geral" at the end.
report::Report statementReport(const AccountStatement& statement, const QString& title);
/// The statement as a workbook (title, headings in row 3, one row per movement; a debit's
/// description completed with the remark of the payable it paid) and its audit row.
Status exportStatement(Db& db, const QString& path, const AccountStatement& statement,
                       const QString& title, const QString& user);

/// The figures of the summary as lines of text: section, label, receivable, share, payable,
/// share, position.
QList<QStringList> summaryFigures(const ManagementSummary& s);
/// Ageing lines: band, receivable, payable.
QList<QStringList> ageingFigures(const ManagementSummary& s);
/// "Caixa" and "Bancos" lines.
QStringList cashFigures(const ManagementSummary& s);
/// Charts of the summary (caller owns them).
QChart* ageingChart(const ManagementSummary& s);
QChart* positionsChart(const ManagementSummary& s);
report::Report summaryReport(const ManagementSummary& s);

QStringList monthNames();
report::Report chartAccountsReport(const QList<ChartLine>& lines, int month);

} // namespace arvo
