#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arvo {

/// What an import did with one row of its sheet.
struct ImportRowOutcome
{
    int row = 0;      ///< the sheet's row number
    QString key;      ///< what the row is about (policy, proposal, CPF)
    bool done = false;
    QString reason;   ///< why the row was skipped, or what was done when worth saying
};

/// The outcome of a spreadsheet import: one entry per row read, done or skipped with its reason.
struct SheetImportRun
{
    QList<ImportRowOutcome> rows;
    bool dryRun = false; ///< everything ran, then nothing was kept

    int doneCount() const;
    int skippedCount() const;
    /// "Linha N (KEY): REASON" for each skipped row.
    QStringList skippedLines() const;

    void done(int row, const QString& key, const QString& note = {});
    void skip(int row, const QString& key, const QString& reason);
};

/// One row's writes inside an import's transaction: kept whole, or undone whole.
class RowSavepoint
{
public:
    explicit RowSavepoint(Db& db) : m_db(db) {}
    Status begin();
    Status keep();
    Status undo();

private:
    Db& m_db;
};

/// The status of a statement's result.
Status statusOf(const Result<qint64>& result);

} // namespace arvo
