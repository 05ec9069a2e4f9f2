#pragma once

#include "platform/report/Report.h"

namespace arvo {

/// "EXTRATO EMPRÉSTIMO": the person's name as heading, one line per loan row with "Data",
/// "Crédito", "Débito", "Saldo", the common page header.
report::ReportDef loanStatementReport(const QString& name);

/// The resignation notice "AVISO PREVIO DO EMPREGADO" for the fornecedores row `person`,
/// addressed to `company`; `admissao` is the admission date as the field shows it. The letter
/// is laid out as rows of text: use with noticeLines().
report::ReportDef resignationNoticeReport();
Rows resignationNoticeLines(const Row& person, const QString& company, const QString& admissao);

} // namespace arvo
