/*
 * Shows how a layout reads a sample sheet, without writing anything. It labels the columns the
 * layout uses and copies the top rows as text. It then runs readStatement over the whole sheet for
 * the line count or refusal. Finally it runs readStatement again on a one-row copy of each data
 * row, so each row shows its own result or problem.
 */
#include "commissions/StatementPreview.h"

#include <algorithm>

namespace arvo {

StatementPreview previewStatement(const Sheet& sheet, const StatementLayout& layout,
                                  const QString& fileName, int dataRows, int maxColumns)
{
    StatementPreview out;
    // A column of 0 or less is an unused field. Fields sharing a column are joined: key and name
    // both in column 3 give "Chave + Nome".
    const auto add = [&out](int column, const QString& field) {
        if (column <= 0)
            return;
        QString& text = out.fields[column];
        text = text.isEmpty() ? field : text + QStringLiteral(" + ") + field;
    };
    add(layout.keyColumn, QStringLiteral("Chave"));
    add(layout.installmentColumn, QStringLiteral("Parcela"));
    add(layout.dateColumn, QStringLiteral("Data"));
    for (int c : layout.baseColumns)
        add(c, QStringLiteral("Base"));
    add(layout.paidColumn, QStringLiteral("Pago"));
    add(layout.nameColumn, QStringLiteral("Nome"));

    // firstRow is clamped to 1. With firstRow 5 and dataRows 20, rows 1 to 24 are taken, or fewer
    // if the sheet is shorter.
    const int lastRow = std::min(sheet.rowCount(), std::max(layout.firstRow, 1) + dataRows - 1);
    const int columns = std::min(sheet.columnCount(), maxColumns);
    for (int r = 1; r <= lastRow; ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c)
            row << sheet.text(r, c);
        out.cells << row;
    }

    const auto whole = readStatement(sheet, layout, fileName);
    if (whole)
        out.lineCount = int(whole->size());
    else
        out.refusal = whole.error().text();

    // Each data row read on its own, as the only row of a sheet: what that row gives, or why
    // the import refuses it, whatever the rows around it hold.
    for (int r = std::max(layout.firstRow, 1); r <= lastRow; ++r) {
        // Stops at the first row whose key is empty. A key cell that is Unreadable is still read,
        // so its problem is shown.
        if (sheet.text(r, layout.keyColumn).isEmpty() &&
            sheet.kind(r, layout.keyColumn) != Sheet::Kind::Unreadable)
            break;
        // The copy holds only row r at its own row number, with the original's name and sheet
        // names, so messages cite the real row.
        Sheet one;
        one.setName(sheet.name());
        one.setSheetNames(sheet.sheetNames());
        for (int c = 1; c <= sheet.columnCount(); ++c)
            one.set(r, c, sheet.cell(r, c));
        StatementLayout single = layout;
        single.firstRow = r;
        PreviewLine line;
        line.sheetRow = r;
        const auto read = readStatement(one, single, fileName);
        // A read that succeeds with no lines leaves both line and problem empty: the import skips
        // that row.
        if (!read)
            line.problem = read.error().text();
        else if (!read->isEmpty())
            line.line = read->first();
        out.lines << line;
    }
    return out;
}

} // namespace arvo
