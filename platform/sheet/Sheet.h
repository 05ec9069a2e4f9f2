#pragma once

#include "platform/db/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace arvo {

/// One sheet of a workbook read into memory. Rows and columns are numbered from 1, as the
/// statement layouts give them; reading outside the data gives an empty cell.
class Sheet
{
public:
    /// Unreadable: the cell holds a formula whose result the writer did not store; its value
    /// cannot be known without recalculating the workbook.
    enum class Kind { Empty, Text, Number, Date, Unreadable };

    struct Cell
    {
        Kind kind = Kind::Empty;
        QString text;      ///< the text as read (for numbers and dates: their text)
        double number = 0; ///< numbers; dates as their serial number (days since 30/12/1899)
    };

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    QString name() const { return m_name; }
    /// Every sheet of the workbook in tab order, the one read among them (one name for CSV).
    QStringList sheetNames() const { return m_sheetNames; }
    /// The workbook's sheets other than the one read.
    QStringList otherSheets() const;
    /// Whether any cell was read at all: tells an empty sheet from an empty cell.
    bool hasCells() const { return m_columns > 0; }

    Kind kind(int row, int column) const { return cell(row, column).kind; }
    bool isEmpty(int row, int column) const;
    /// The cell as text: empty text for an empty cell; a whole number without decimals
    /// ("12345678901"), other numbers with a decimal point; dates as dd/mm/yyyy.
    QString text(int row, int column) const;
    /// The cell as a number: 0 for an empty cell or a text that is not an amount; texts are
    /// read by amountFromText() ("1.234,56", "R$ 1.500", "1234.56").
    double number(int row, int column) const;
    /// The number rounded to the nearest integer.
    qint64 integer(int row, int column) const;
    /// A date cell, a serial number, or a text read by dateFromText(); nothing otherwise.
    std::optional<QDate> date(int row, int column) const;

    const Cell& cell(int row, int column) const;

    // Filled by the readers.
    void setName(const QString& name) { m_name = name; }
    void setSheetNames(const QStringList& names) { m_sheetNames = names; }
    void set(int row, int column, Cell cell);

private:
    QString m_name;
    QStringList m_sheetNames;
    std::vector<std::vector<Cell>> m_rows;
    int m_columns = 0;
};

/// Reads the active sheet of a workbook (the first visible one when the active sheet is hidden or
/// not given): .xlsx, .ods, the legacy .xls, or a CSV/TXT text, told apart by their content and
/// not by the file's extension. CSV cells are all kept as text. A file that cannot be read gives
/// an Error whose message names the file and says why: "danificado" (empty, truncated, broken),
/// "não é uma planilha" (any other kind of file) or "protegida por senha". Writes nothing to
/// standard output.
Result<Sheet> readSheet(const QString& path);

/// The serial day number of spreadsheets (1 = 31/12/1899) as a date.
QDate dateFromSerial(double serial);
double serialFromDate(const QDate& date);

} // namespace arvo
