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
    /// A row read and waiting to be written with its chunk: its place in `rows`, which
    /// markDone or markSkipped settles.
    qsizetype pending(int row, const QString& key);
    void markDone(qsizetype at, const QString& note);
    void markSkipped(qsizetype at, const QString& reason);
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

/// Sheet rows an import reads, then writes, a chunk at a time: a few statements per chunk
/// instead of several per row.
inline constexpr int kImportChunkRows = 250;

/// Writes items [from, to) of an import under one savepoint: `write(from, to)` returns an Error
/// when any of its statements fails, and the savepoint then undoes the whole chunk, which is
/// written again one item at a time, so only the items that fail are skipped, each with
/// `failed(i, error)`, and every other one is kept whole. Whatever `write` learns (keys created,
/// codes looked up) it must keep only when it succeeds. A failure of the savepoint itself ends
/// the run.
template <typename Write, typename Failed>
Status writeChunk(Db& db, qsizetype from, qsizetype to, Write& write, Failed& failed)
{
    RowSavepoint scope(db);
    if (auto st = scope.begin(); !st)
        return st;
    const Status written = write(from, to);
    if (written)
        return scope.keep();
    if (auto st = scope.undo(); !st)
        return st;
    if (to - from == 1) {
        failed(from, written.error());
        return {};
    }
    for (qsizetype i = from; i < to; ++i) {
        if (auto st = writeChunk(db, i, i + 1, write, failed); !st)
            return st;
    }
    return {};
}

} // namespace arvo
