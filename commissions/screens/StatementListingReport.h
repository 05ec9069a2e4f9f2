#pragma once

#include "platform/report/Report.h"

namespace arvo {

/// The landscape listing of "Relatório" (statement lines not found, or divergent after an
/// analysis) under `title`, with the standard page header and a closing line of totals.
report::ReportDef statementListingReport(const QString& title);

} // namespace arvo
