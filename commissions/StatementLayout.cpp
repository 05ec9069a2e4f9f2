/*
 * Defines the column map of each supported statement source and reads a spreadsheet into statement
 * lines with one of them. layoutById starts from a default StatementLayout and sets only the
 * fields that source needs. readStatement walks the rows from the layout's first row while the key
 * cell holds text, cleans the key and checks the installment, base, paid, date and name cells. The
 * first cell that does not fit returns an Error naming its row and column, so a file is either
 * read whole or refused. readStatementFile opens the file and passes only its name on for the
 * messages, and layoutRate picks a proposal's rate within the layout's installment limit.
 */
#include "commissions/StatementLayout.h"

#include "platform/sheet/TextValues.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

#include <algorithm>

namespace arvo {

// Only the Hapvida case reads `pme`, which moves its key column from 16 to 8. Custom gets no
// overrides: it returns the defaults with only `id` set.
StatementLayout layoutById(LayoutId id, bool pme)
{
    StatementLayout l;
    l.id = id;
    switch (id) {
    case LayoutId::Qualicorp:
        l.name = QStringLiteral("QUALICORP");
        l.auditName = QStringLiteral("QUALICORP");
        l.firstRow = 2;
        l.keyColumn = 2;
        l.dateColumn = 3;
        l.nameColumn = 12;
        l.baseColumns = {16};
        l.paidColumn = 20;
        l.installmentColumn = 22;
        l.skipZeroBase = true;
        l.groupByKeyOnly = true;
        l.match = ProposalMatch::AdministratorProposal;
        l.receivableKey = ReceivableKey::Doc;
        // Rates apply to installment 1 only, so layoutRate gives nothing for installment 2 and
        // above under either type.
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 1;
        l.positiveRateOnly = false;
        break;
    case LayoutId::Affix:
        l.name = QStringLiteral("AFFIX");
        l.auditName = QStringLiteral("AFFIX");
        l.firstRow = 2;
        l.keyColumn = 6;
        l.dateColumn = 9;
        l.installmentColumn = 11;
        l.baseColumns = {14};
        l.paidColumn = 17;
        l.skipZeroBase = true;
        l.groupByKeyOnly = true;
        l.match = ProposalMatch::AdministratorProposal;
        l.receivableKey = ReceivableKey::Doc;
        // Fixed rates by insurer, kept in code: the proposal's rates are never used.
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 0;
        l.positiveRateOnly = false;
        break;
    case LayoutId::Unihosp:
        l.name = QStringLiteral("UNIHOSP");
        l.auditName = QStringLiteral("UniHosp");
        l.firstRow = 10;
        l.keyColumn = 2;
        l.installmentColumn = 6;
        l.dateColumn = 9;
        l.baseColumns = {14};
        l.paidColumn = 15;
        // A key that starts with "ODC" keeps 10 characters from the 4th and is then trimmed. For
        // example, "ODC1234567890X" becomes "1234567890", while a key without the prefix is kept
        // as read.
        l.keyPrefix = QStringLiteral("ODC");
        l.keyStart = 4;
        l.keyLength = 10;
        l.keyTrim = true;
        // Copied into the obs of every line this layout reads.
        l.lineMarker = QStringLiteral("OK");
        l.match = ProposalMatch::InsurerContract;
        l.mode = ReceivableMode::Settle;
        l.receivableKey = ReceivableKey::Nf;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 4;
        break;
    case LayoutId::HumanaNew:
        l.name = QStringLiteral("HUMANA");
        l.auditName = QStringLiteral("Humana");
        l.firstRow = 2;
        l.keyColumn = 1;
        l.nameColumn = 2;
        l.installmentColumn = 8;
        l.dateColumn = 10;
        l.baseColumns = {12};
        l.paidColumn = 13;
        l.keyTrim = true;
        l.receivableKey = ReceivableKey::NfForPmeElseDoc;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 5;
        l.positiveRateOnly = false;
        break;
    case LayoutId::HumanaOld:
        l.name = QStringLiteral("HUMANA ANTIGO");
        l.auditName = QStringLiteral("Humana");
        l.firstRow = 2;
        l.keyColumn = 10;
        l.nameColumn = 14;
        l.dateColumn = 19;
        l.installmentColumn = 22;
        l.baseColumns = {25};
        l.paidColumn = 28;
        l.keyTrim = true;
        l.receivableKey = ReceivableKey::NfForPmeElseDoc;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 5;
        l.positiveRateOnly = false;
        break;
    case LayoutId::Geap:
        l.name = QStringLiteral("GEAP");
        l.auditName = QStringLiteral("Geap");
        l.firstRow = 24;
        l.keyColumn = 5;
        l.nameColumn = 2;
        // The line's base is the sum of both columns, and a bad value in either one refuses the
        // file.
        l.baseColumns = {13, 16};
        l.dateColumn = 14;
        l.installmentColumn = 19;
        l.paidColumn = 22;
        l.keyTrim = true;
        l.match = ProposalMatch::InsurerContract;
        l.creditCheckByInsurer = false;
        l.receivableKey = ReceivableKey::Nf;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 2;
        l.positiveRateOnly = false;
        break;
    case LayoutId::SulAmerica:
        l.name = QStringLiteral("SUL AMERICA");
        l.auditName = QStringLiteral("SulAmerica");
        l.firstRow = 2;
        l.keyColumn = 25;
        l.dateColumn = 1;
        l.nameColumn = 6;
        l.installmentColumn = 8;
        l.baseColumns = {10};
        l.paidColumn = 11;
        l.keyTrim = true;
        l.receivableKey = ReceivableKey::NfForPmeElseDoc;
        break;
    case LayoutId::Hapvida:
        l.name = QStringLiteral("HAPVIDA");
        l.auditName = QStringLiteral("Hapvida");
        l.firstRow = 2;
        l.keyColumn = pme ? 8 : 16;
        l.dateColumn = 11;
        l.baseColumns = {12};
        l.paidColumn = 15;
        l.installmentColumn = 18;
        l.onlyPaidLines = true;
        // Not read by readStatement; the lines keep their full key here.
        l.groupKeyLength = 12;
        l.match = ProposalMatch::InsurerPrefix;
        l.receivableKey = ReceivableKey::DocOrNf;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 4;
        break;
    case LayoutId::Medplan:
        l.name = QStringLiteral("MEDPLAN");
        l.auditName = QStringLiteral("MEDPLAN");
        l.firstRow = 2;
        l.keyColumn = 10;
        l.nameColumn = 14;
        l.dateColumn = 19;
        l.installmentColumn = 22;
        l.baseColumns = {25};
        l.paidColumn = 28;
        // When the key starts with the layout's prefix, cleanKey keeps up to 20 characters from
        // the 3rd and trims them.
        l.keyStart = 3;
        l.keyLength = 20;
        l.keyTrim = true;
        l.mode = ReceivableMode::Settle;
        l.receivableKey = ReceivableKey::Doc;
        // The rate limit differs by type: tipo "01" is rated through installment 4, any other tipo
        // through installment 3.
        l.lastRatedInstallmentPme = 4;
        l.lastRatedInstallment = 3;
        l.positiveRateOnly = false;
        break;
    case LayoutId::MultiInsurer:
        l.name = QStringLiteral("ADMS");
        l.auditName = QStringLiteral("Adms");
        l.firstRow = 6;
        l.keyColumn = 4;
        l.dateColumn = 9;
        // A text date must then be a whole dd/MM/yyyy, yyyy-MM-dd or yyyy/MM/dd value, not just
        // the first ten characters read loosely.
        l.wholeDateText = true;
        l.installmentColumn = 16;
        l.baseColumns = {17};
        l.paidColumn = 23;
        // The key is the text before the first space, and a key cell with no space is skipped
        // rather than refused.
        l.keyBeforeBlank = true;
        l.match = ProposalMatch::AnyInsurerProposal;
        l.mode = ReceivableMode::Settle;
        l.receivableKey = ReceivableKey::Doc;
        l.lastRatedInstallmentPme = l.lastRatedInstallment = 3;
        break;
    case LayoutId::Custom:
        break;
    }
    return l;
}

StatementLayout multiInsurerLayout()
{
    return layoutById(LayoutId::MultiInsurer);
}

// Returns rates[n-1] for installment n only when n is 1 to 6 and no greater than the layout's last
// rated installment for the type, with tipo "01" using the Pme limit. For example, Medplan with
// tipo "02" and n = 4 has a limit of 3, so the result is nullopt; with tipo "01" the result is
// rates[3]. A zero rate is returned as 0 unless positiveRateOnly is set.
std::optional<double> layoutRate(const StatementLayout& layout, const QString& tipo,
                                 const double (&rates)[6], int n)
{
    const int last = tipo == QLatin1String("01") ? layout.lastRatedInstallmentPme
                                                 : layout.lastRatedInstallment;
    // The check against 6 keeps the index inside the array even when a layout's limit is set
    // higher.
    if (n < 1 || n > 6 || n > last)
        return std::nullopt;
    if (layout.positiveRateOnly && rates[n - 1] <= 0)
        return std::nullopt;
    return rates[n - 1];
}

namespace {

// retorno.apolice is 20 characters wide: a longer key would be cut and could match another
// proposal, so it is refused instead.
constexpr int kKeyWidth = 20;
// No statement line moves a billion reais; anything beyond is a misread column.
constexpr double kAmountLimit = 1e9;
// The highest installment number a line may carry.
constexpr int kLastInstallment = 999;
// Statement dates outside these years are misread numbers, not dates.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2100;

/// " Outras planilhas da pasta: "A", "B"." when the workbook has sheets besides the one read.
QString otherSheetsText(const Sheet& sheet)
{
    const QStringList others = sheet.otherSheets();
    if (others.isEmpty())
        return {};
    return QStringLiteral(" Outras planilhas da pasta: \"%1\".").arg(others.join(QStringLiteral("\", \"")));
}

// A formula cell whose result was not saved gets its own message asking for the file to be saved
// again. Any other cell is quoted in the message, up to 40 characters after whitespace is
// collapsed, or reported as empty.
Error notInLayout(const Sheet& sheet, const QString& fileName, const StatementLayout& layout,
                  int row, int column, const QString& what)
{
    // One substitution each: the file name and the cell text may hold "%".
    if (sheet.kind(row, column) == Sheet::Kind::Unreadable)
        return Error{QStringLiteral("O arquivo %1 não pôde ser lido: na planilha \"%2\", a célula da "
                                    "linha %3, coluna %4 tem uma fórmula cujo resultado não foi "
                                    "gravado no arquivo. Abra-o numa planilha eletrônica, salve-o "
                                    "e importe de novo.")
                         .arg(fileName, sheet.name(), QString::number(row), QString::number(column)),
                     {}};
    const QString text = sheet.text(row, column).simplified().left(40);
    const QString found = text.isEmpty() ? QStringLiteral("mas está vazia")
                                         : QStringLiteral("mas contém \"%1\"").arg(text);
    return Error{QStringLiteral("O arquivo %1 não está no layout %2: na planilha \"%3\", linha %4, "
                                "coluna %5 deveria conter %6, %7. Nada foi importado.")
                         .arg(fileName, layout.auditName, sheet.name(), QString::number(row),
                              QString::number(column), what, found) +
                     otherSheetsText(sheet),
                 {}};
}

/// A cell read as an amount or installment: 0 when empty, a number, or nothing when the cell
/// holds something else (a date, a word, an infinite or absurd number).
std::optional<double> numberCell(const Sheet& sheet, int row, int column)
{
    // A column of 0 or less means the layout has no such column, and the value reads as 0.
    if (column <= 0)
        return 0.0;
    // Number and text cells go on to be parsed. Date and unreadable cells are refused.
    switch (sheet.kind(row, column)) {
    case Sheet::Kind::Empty:
        return 0.0;
    case Sheet::Kind::Number:
        break;
    case Sheet::Kind::Date:
    case Sheet::Kind::Unreadable:
        return std::nullopt;
    case Sheet::Kind::Text:
        break;
    }
    double v = 0;
    if (sheet.kind(row, column) == Sheet::Kind::Number) {
        v = sheet.number(row, column);
    } else {
        const QString t = sheet.text(row, column).trimmed();
        // Text made only of spaces counts as an empty cell.
        if (t.isEmpty())
            return 0.0;
        // Text that amountFromText cannot read refuses the line.
        const auto amount = amountFromText(t);
        if (!amount)
            return std::nullopt;
        v = *amount;
    }
    // NaN, infinities and magnitudes of 1e9 or more are refused, whether they came from a number
    // cell or from text.
    if (!std::isfinite(v) || std::fabs(v) >= kAmountLimit)
        return std::nullopt;
    return v;
}

/// The line's date; an empty cell is no date, anything unreadable is an error (nullopt).
std::optional<std::optional<QDate>> dateCell(const Sheet& sheet, int row, int column, bool whole)
{
    // There are three results: no outer value means an error, an empty inner value means no date,
    // and a filled inner value is the date. A missing column or an empty cell gives "no date".
    if (column <= 0)
        return std::optional<QDate>();
    const Sheet::Kind kind = sheet.kind(row, column);
    if (kind == Sheet::Kind::Empty)
        return std::optional<QDate>();
    std::optional<QDate> date;
    if (kind == Sheet::Kind::Text) {
        const QString t = sheet.text(row, column).trimmed();
        if (t.isEmpty())
            return std::optional<QDate>();
        if (whole) {
            // The first format that parses wins.
            for (const char* format : {"dd/MM/yyyy", "yyyy-MM-dd", "yyyy/MM/dd"}) {
                const QDate d = QDate::fromString(t, QString::fromLatin1(format));
                if (d.isValid()) {
                    date = d;
                    break;
                }
            }
        } else {
            // Only the first ten characters are parsed, so text after the date, such as a time, is
            // ignored.
            date = dateFromText(t.left(10));
        }
    } else {
        date = sheet.date(row, column);
    }
    // The year bounds apply to real date cells as well as to text.
    if (!date || date->year() < kFirstYear || date->year() > kLastYear)
        return std::nullopt;
    return std::optional<QDate>(*date);
}

/// Whether a key cell holds a date, or an amount, rather than a proposal or contract number:
/// the sign that the file is in another layout.
bool looksLikeDateOrAmount(const Sheet& sheet, int row, int column, const QString& key)
{
    const Sheet::Kind kind = sheet.kind(row, column);
    if (kind == Sheet::Kind::Date)
        return true;
    // A negative or fractional number is taken for an amount, while a whole non-negative number
    // passes as a key. For example, 123456 passes and 12.5 does not.
    if (kind == Sheet::Kind::Number) {
        const double v = sheet.number(row, column);
        return v < 0 || std::floor(v) != v;
    }
    static const QRegularExpression pattern(QStringLiteral(
        // dd/mm/yyyy, yyyy-mm-dd, and what is left of a date cut by a layout ("/04/2024")
        "^(\\d{1,2}/\\d{1,2}/\\d{2,4}|\\d{4}-\\d{1,2}-\\d{1,2}|[/-]\\d{1,2}[/-]\\d{4}|\\d{1,2}/\\d{4})"
        "(\\D.*)?$|"
        // amounts: a sign, "R$", or cents after a comma ("1.234,56", "12,50", "-300")
        "^-\\d|^\\+\\d|^R\\$|^\\d{1,3}(\\.\\d{3})*,\\d{1,2}$|^\\d+,\\d{2}$|^\\d{1,3}(,\\d{3})+\\.\\d{2}$"));
    // Both the raw cell and the cleaned key are tested, because a layout's cut can leave only a
    // piece of a date, such as "/04/2024".
    return pattern.match(sheet.text(row, column).trimmed()).hasMatch() ||
           pattern.match(key.trimmed()).hasMatch();
}

// Sets *skip only for a keyBeforeBlank layout whose cell has no space.
QString cleanKey(const StatementLayout& layout, const QString& raw, bool* skip)
{
    *skip = false;
    QString key = raw;
    if (layout.keyBeforeBlank) {
        const int blank = key.indexOf(QLatin1Char(' '));
        if (blank < 0) {
            *skip = true;
            return {};
        }
        key = key.left(blank);
    }
    // A key without the prefix is returned uncut and untrimmed, even when keyTrim is set.
    if (!key.startsWith(layout.keyPrefix))
        return key;
    // keyStart is 1-based and clamped to at least 1, and a keyLength of 0 or less takes the rest
    // of the key.
    key = key.mid(std::max(layout.keyStart, 1) - 1, layout.keyLength > 0 ? layout.keyLength : -1);
    return layout.keyTrim ? key.trimmed() : key;
}

} // namespace

Result<QList<StatementLine>> readStatement(const Sheet& sheet, const StatementLayout& layout,
                                           const QString& fileName)
{
    QList<StatementLine> lines;
    int row = layout.firstRow;
    // The loop stops at the first readable row whose key cell is empty. An unreadable key cell
    // keeps the loop going so that the error can be reported.
    for (; !sheet.text(row, layout.keyColumn).isEmpty() ||
           sheet.kind(row, layout.keyColumn) == Sheet::Kind::Unreadable;
         ++row) {
        if (sheet.kind(row, layout.keyColumn) == Sheet::Kind::Unreadable)
            return notInLayout(sheet, fileName, layout, row, layout.keyColumn, QStringLiteral("a chave"));
        StatementLine line;
        line.sheetRow = row;
        bool skip = false;
        const QString rawKey = sheet.text(row, layout.keyColumn);
        line.key = cleanKey(layout, rawKey, &skip);
        // A skipped row is dropped without any of its other cells being checked.
        if (skip)
            continue;
        // Every line is checked before anything is written: one bad line refuses the file.
        if (line.key.trimmed().isEmpty() ||
            looksLikeDateOrAmount(sheet, row, layout.keyColumn, line.key))
            return notInLayout(sheet, fileName, layout, row, layout.keyColumn,
                               QStringLiteral("o número da proposta ou do contrato"));
        // The width is checked after cleaning, so a long raw cell that the layout cuts down still
        // passes.
        if (line.key.size() > kKeyWidth)
            return notInLayout(sheet, fileName, layout, row, layout.keyColumn,
                               QStringLiteral("um número de proposta de até %1 caracteres")
                                   .arg(kKeyWidth));

        const auto installment = numberCell(sheet, row, layout.installmentColumn);
        // The installment must be a whole number from 0 to 999; an empty cell reads as 0, and 2.5
        // is refused.
        if (!installment || *installment < 0 || *installment > kLastInstallment ||
            std::floor(*installment) != *installment)
            return notInLayout(sheet, fileName, layout, row, layout.installmentColumn,
                               QStringLiteral("o número da parcela (de 0 a %1)")
                                   .arg(kLastInstallment));
        line.installment = int(*installment);
        for (int c : layout.baseColumns) {
            const auto base = numberCell(sheet, row, c);
            if (!base)
                return notInLayout(sheet, fileName, layout, row, c, QStringLiteral("o valor base"));
            line.base += *base;
        }
        const auto paid = numberCell(sheet, row, layout.paidColumn);
        if (!paid)
            return notInLayout(sheet, fileName, layout, row, layout.paidColumn,
                               QStringLiteral("o valor pago"));
        line.paid = *paid;
        const auto date = dateCell(sheet, row, layout.dateColumn, layout.wholeDateText);
        if (!date)
            return notInLayout(sheet, fileName, layout, row, layout.dateColumn,
                               QStringLiteral("uma data"));
        line.date = *date;
        if (layout.nameColumn > 0) {
            if (sheet.kind(row, layout.nameColumn) == Sheet::Kind::Unreadable)
                return notInLayout(sheet, fileName, layout, row, layout.nameColumn,
                                   QStringLiteral("o nome"));
            // Names are cut to 50 characters.
            line.name = sheet.text(row, layout.nameColumn).left(50);
        }
        line.obs = layout.lineMarker;

        // Lines that carry nothing to write off for these sources.
        if (layout.onlyPaidLines && line.paid <= 0)
            continue;
        if (layout.skipZeroBase && line.base == 0)
            continue;
        lines << line;
    }
    // Tell a sheet with nothing in it from a statement whose first key cell is empty.
    if (row == layout.firstRow && !sheet.hasCells())
        return Error{QStringLiteral("O arquivo %1 não tem linhas no layout %2: nenhuma célula foi "
                                    "lida da planilha \"%3\".")
                             .arg(fileName, layout.auditName, sheet.name()) +
                         otherSheetsText(sheet),
                     {}};
    if (row == layout.firstRow)
        return Error{QStringLiteral("O arquivo %1 não tem linhas no layout %2: na planilha \"%3\", a "
                                    "coluna %4 da linha %5 está vazia.")
                             .arg(fileName, layout.auditName, sheet.name())
                             .arg(layout.keyColumn)
                             .arg(layout.firstRow) +
                         otherSheetsText(sheet),
                     {}};
    return lines;
}

// A failure to open the file returns readSheet's own error unchanged.
Result<QList<StatementLine>> readStatementFile(const QString& path, const StatementLayout& layout)
{
    auto sheet = readSheet(path);
    if (!sheet)
        return sheet.error();
    return readStatement(*sheet, layout, QFileInfo(path).fileName());
}

} // namespace arvo
