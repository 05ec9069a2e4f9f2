#pragma once

#include "platform/report/Report.h"

#include <QDate>

namespace arvo {

/// The producers' detail statement (landscape): the ledger rows of paymentDetail(), one group
/// per producer with the producer's bank data above and the totals and "Valor a Receber:"
/// below; every producer starts on a new page. Title "Data do Pagamento: " + date.
report::ReportDef paymentDetailReport(const QDate& paymentDate);

/// The summary (portrait) of paymentSummaryByInsurer(): one group per producer ("Corretor:"),
/// one line per insurer, then "Total Geral:" and "Total à Pagar:".
report::ReportDef paymentSummaryReport(const QString& title);

} // namespace arvo
