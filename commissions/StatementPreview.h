#pragma once

#include "commissions/StatementLayout.h"
#include "platform/sheet/Sheet.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// One data row of a sample statement as the import would take it.
struct PreviewLine
{
    int sheetRow = 0;
    std::optional<StatementLine> line; ///< nothing when the row is skipped or refused
    QString problem;                   ///< why the import refuses the row; empty when it does not
};

/// What a layout makes of a sample file: its first rows as they are, the fields each data row
/// gives, and the refusal the import would give for the whole file.
struct StatementPreview
{
    QList<QStringList> cells;    ///< the sheet's first rows, from row 1, as text
    QMap<int, QString> fields;   ///< column -> the layout's field there ("Chave", "Base" ...)
    QList<PreviewLine> lines;    ///< the first data rows, from the layout's first row
    QString refusal;             ///< what the import says of the whole file; empty when it reads
    int lineCount = 0;           ///< the statement lines the import would store
};

/// Reads the sample sheet with the layout: up to `dataRows` data rows (and the rows above the
/// first one) and at most `maxColumns` columns shown. Writes nothing anywhere.
StatementPreview previewStatement(const Sheet& sheet, const StatementLayout& layout,
                                  const QString& fileName, int dataRows = 20, int maxColumns = 40);

} // namespace arvo
