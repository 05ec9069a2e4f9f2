#pragma once

#include "commissions/StatementImport.h"
#include "core/Progress.h"
#include "platform/db/Db.h"

namespace arvo {

struct StatementAnalysisOutcome
{
    int lines = 0;
    int notFound = 0;  ///< lines that match no proposal of the insurer
    int divergent = 0; ///< lines whose base differs from the proposal's commissioned value
};

/// Reads an insurer's statement with its layout into retorno to compare it with the proposals:
/// every line gets obs "OK" and vlrcomissionado = the commissioned value of the insurer's
/// proposal whose proposta or contrato is the key (0 when none matches). Nothing is credited
/// and no receivable is touched. Uses request.filePath, layout, insurer and paymentDate. The
/// file is read and checked before retorno is emptied; a bad file leaves retorno as it was.
/// Takes the same lock as the import, so it never empties retorno under another seat's import.
Result<StatementAnalysisOutcome> analyseStatement(Db& db, const StatementImportRequest& request,
                                                  const Progress& progress = {});

} // namespace arvo
