/*
 * Records what a spreadsheet import did with each row, and wraps one row's or one chunk's writes
 * in a SQL savepoint named import_row. Rows are appended either settled at once by done or skip,
 * or reserved by pending and settled later through the returned index with markDone or
 * markSkipped.
 */
#include "production/SheetImport.h"

namespace arvo {

int SheetImportRun::doneCount() const
{
    int n = 0;
    for (const ImportRowOutcome& r : rows)
        n += r.done ? 1 : 0;
    return n;
}

int SheetImportRun::skippedCount() const
{
    // Every entry that is not done counts, so a pending row not yet settled is counted as skipped:
    // 10 entries with 7 done give 3.
    return int(rows.size()) - doneCount();
}

QStringList SheetImportRun::skippedLines() const
{
    QStringList lines;
    for (const ImportRowOutcome& r : rows) {
        if (!r.done)
            lines << QStringLiteral("Linha %1 (%2): %3").arg(QString::number(r.row), r.key, r.reason);
    }
    return lines;
}

void SheetImportRun::done(int row, const QString& key, const QString& note)
{
    rows.append({row, key, true, note});
}

void SheetImportRun::skip(int row, const QString& key, const QString& reason)
{
    rows.append({row, key, false, reason});
}

qsizetype SheetImportRun::pending(int row, const QString& key)
{
    rows.append({row, key, false, {}});
    // The new entry's index after the append; markDone and markSkipped reach it through this
    // value.
    return rows.size() - 1;
}

void SheetImportRun::markDone(qsizetype at, const QString& note)
{
    rows[at].done = true;
    rows[at].reason = note;
}

void SheetImportRun::markSkipped(qsizetype at, const QString& reason)
{
    rows[at].done = false;
    rows[at].reason = reason;
}

Status statusOf(const Result<qint64>& result)
{
    if (!result)
        return result.error();
    return {};
}

Status RowSavepoint::begin()
{
    return statusOf(m_db.exec(QStringLiteral("SAVEPOINT import_row")));
}

Status RowSavepoint::keep()
{
    return statusOf(m_db.exec(QStringLiteral("RELEASE SAVEPOINT import_row")));
}

Status RowSavepoint::undo()
{
    return statusOf(m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT import_row")));
}

} // namespace arvo
