#pragma once

#include "commissions/StatementImport.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace arvo {

/// A statement line that matched no proposal, and the proposal it belongs to.
struct RematchRequest
{
    int run = 0;      ///< importacoes.codigo
    int line = 0;     ///< the line's sheet row (importacoes_linhas.linha)
    int proposal = 0; ///< seguros.codigo chosen by the user
    QString user;     ///< audit operator
    QDate today;      ///< ledger and audit date; the current date when invalid
    bool dryRun = false; ///< do everything, then roll it back
};

struct RematchOutcome
{
    int run = 0;
    int lines = 0;     ///< statement lines of the group written off
    QString marker;    ///< the group's new outcome
    int credits = 0;
    int charges = 0;
    int receivablesWritten = 0;
    int receivablesSettled = 0;
    double paid = 0;   ///< the group's paid amount
};

/// Writes off again the group of an unmatched statement line ("NÃO LOC.") with the proposal
/// chosen for it, exactly as the import would have had the line found that proposal: credit,
/// production charge and receivable, with the run's own layout, payment date, account and
/// charges. Everything is recorded in the same import run (rows written or changed with their
/// values before, the group's outcome and proposal, the run's counts) so undoing the run undoes
/// this too; one audit row names it. One transaction. Refused, with nothing written, when the
/// run does not exist or was undone, the line is not unmatched any more, the proposal does not
/// exist or is of another insurer or administrator than the statement's, or a later import
/// (not undone) took the same installment or rows.
Result<RematchOutcome> rematchImportLine(Db& db, const RematchRequest& request,
                                         const CommissionRules& rules = {});

} // namespace arvo
