#pragma once

#include "platform/db/Db.h"
#include "platform/report/Report.h"

#include <QDateTime>

namespace arvo {

/// Relatório of the clients screen: the one-client card (natural or legal person, by the
/// length of the document) with the common page header and the "VELMOR" footer.
report::Report clienteReport(const Row& cliente,
                             const QDateTime& printedAt = QDateTime::currentDateTime());

} // namespace arvo
