#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QMap>
#include <QString>

namespace arvo {

/// What undoing an import run did (or, in a dry run, would do), per table.
struct UndoOutcome
{
    int run = 0;
    QMap<QString, int> removed;  ///< rows of the run taken away
    QMap<QString, int> restored; ///< rows put back as they were before the run
    bool retornoRestored = false; ///< retorno still held the run's lines and got the earlier ones
};

/// Undoes the import run `id` ("Desfazer Importação") in one transaction: removes the ledger
/// credits and charges and the receivables it wrote, puts back the receivables it replaced or
/// settled as they were, puts back retorno when it still holds the run's lines, keeps the run's
/// audit rows and appends one "E" audit row; the run is marked undone. Refused, with a message
/// naming what depends on the run, when a later import (not undone) used the same rows or the
/// same installments, a payment run paid producers after its credits, or any row it left was
/// changed or removed since. Nothing is changed on a refusal or a failure. With `dryRun`
/// everything is done and then rolled back.
Result<UndoOutcome> undoImport(Db& db, int id, const QString& user, bool dryRun = false,
                               const Progress& progress = {});

} // namespace arvo
