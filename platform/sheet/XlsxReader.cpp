// .xlsx: the package read with libzip; its small parts read with QXmlStreamReader, the sheet data
// and the shared strings with our faster XmlScanner.

#include "platform/sheet/SheetReaders.h"
#include "platform/sheet/XmlScanner.h"
#include "platform/sheet/ZipPackage.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <vector>

namespace arvo::sheetio {

namespace {

// Pairs a part name with its XML bytes.
struct Part
{
    QString name;
    QByteArray xml;
};

// One entry of a .rels part, stored under its Id. Keeping only the tail of the type URI lets
// callers compare against plain words such as "worksheet" or "styles".
struct Relationship
{
    QString type; ///< the last segment of the type URI: "worksheet", "sharedStrings" ...
    QString part; ///< the resolved part name
};

/// The relationships file of `sourcePart` ("" for the package itself).
QString relationshipsPart(const QString& sourcePart)
{
    // The .rels file sits in a "_rels" folder beside its source part. For example,
    // "xl/workbook.xml" gives folder "xl/" and "xl/_rels/workbook.xml.rels". An empty source gives
    // slash -1, no folder and "_rels/.rels".
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    return folder + QStringLiteral("_rels/") + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
}

// Matches on the local name only, so any prefix is ignored. An absent attribute gives an empty
// view: comparisons then fail, and toInt() gives 0.
QStringView attribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == localName)
            return a.value();
    }
    return {};
}

/// The r:id of a <sheet>: the "id" attribute in the relationships namespace.
QString relationshipId(const QXmlStreamReader& xml)
{
    // Any namespaced "id" is accepted; the namespace URI itself is not compared. The plain,
    // unprefixed "id" is passed over.
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

// read() drives the whole parse. It finds the workbook, chooses one sheet, and then fills
// m_strings and m_dateStyles before readWorksheet() indexes into them. The package is held by
// reference, so it must outlive the Reader.
class Reader
{
public:
    Reader(const QString& path, const ZipPackage& zip) : m_path(path), m_zip(zip) {}

    Result<Sheet> read();

private:
    /// The part's bytes; an Error when it is missing (and `required`) or damaged.
    std::optional<Error> load(const QString& name, QByteArray* out, bool required);
    std::optional<Error> xmlError(const QXmlStreamReader& xml, const QString& part) const;
    std::optional<Error> scanError(const XmlScanner& xml, const QString& part) const;
    Result<QHash<QString, Relationship>> relationships(const QString& sourcePart);
    std::optional<Error> readSharedStrings(const QString& part);
    std::optional<Error> readStyles(const QString& part);
    std::optional<Error> readWorksheet(const QString& part, Sheet& sheet);
    /// The text of an <si> or <is>: its <t>, and the <t> of its rich-text runs, without the
    /// phonetic runs (<rPh>).
    QString richText(XmlScanner& xml);

    QString m_path;
    // Referenced, not owned: readXlsx() builds the Reader as a temporary inside the caller's
    // lifetime of the package.
    const ZipPackage& m_zip;
    // Shared strings in <si> order, so a cell of type "s" with value 3 reads entry 3.
    std::vector<QString> m_strings;
    // One flag per <xf> in cellXfs, indexed by a cell's "s" attribute; true when that style's
    // number format is a date.
    std::vector<bool> m_dateStyles;
    // Set from workbookPr. When true, date serials from number cells are shifted by 1462.
    bool m_date1904 = false;
};

// An optional part that is missing yields no error and leaves out untouched, so the caller parses
// whatever out held, here always an empty array.
std::optional<Error> Reader::load(const QString& name, QByteArray* out, bool required)
{
    QString detail;
    switch (m_zip.read(name, out, &detail)) {
    case ZipPackage::Read::Ok: return std::nullopt;
    case ZipPackage::Read::Missing:
        if (!required)
            return std::nullopt;
        return damaged(m_path, QStringLiteral("a parte %1 não existe").arg(name));
    case ZipPackage::Read::Damaged: return damaged(m_path, detail);
    }
    return std::nullopt;
}

// Reports the part name, QXmlStreamReader's line number and its message together.
std::optional<Error> Reader::xmlError(const QXmlStreamReader& xml, const QString& part) const
{
    if (!xml.hasError())
        return std::nullopt;
    return damaged(m_path, QStringLiteral("%1, linha %2: %3")
                               .arg(part)
                               .arg(xml.lineNumber())
                               .arg(xml.errorString()));
}

Result<QHash<QString, Relationship>> Reader::relationships(const QString& sourcePart)
{
    QHash<QString, Relationship> rels;
    const QString name = relationshipsPart(sourcePart);
    QByteArray bytes;
    if (auto e = load(name, &bytes, false))
        return *e;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        if (attribute(xml, u"TargetMode") == u"External")
            continue;
        const QString type = attribute(xml, u"Type").toString();
        rels.insert(attribute(xml, u"Id").toString(),
                    Relationship{type.mid(type.lastIndexOf(u'/') + 1),
                                 resolvePartName(sourcePart, attribute(xml, u"Target").toString())});
    }
    if (auto e = xmlError(xml, name))
        return *e;
    return rels;
}

std::optional<Error> Reader::scanError(const XmlScanner& xml, const QString& part) const
{
    if (!xml.failed())
        return std::nullopt;
    return damaged(m_path, QStringLiteral("%1: %2").arg(part, xml.errorString()));
}

// Called right after the Start of an <si> or <is>, so depth starts at 1 for that element. A <t>
// outside phonetics is consumed whole by elementText(), which leaves depth unchanged. For example,
// <si><r><t>a</t></r><rPh><t>x</t></rPh></si> takes r to depth 2 and collects "a"; r ends at 1;
// rPh goes to 2 with phonetic 1. Its <t> then only counts depth (3, back to 2); rPh ends at 1; si
// ends at 0, returning "a".
QString Reader::richText(XmlScanner& xml)
{
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0) {
        switch (xml.next()) {
        case XmlScanner::Token::Start:
            if (xml.name() == "rPh") {
                ++phonetic;
                ++depth;
            } else if (xml.name() == "t" && phonetic == 0) {
                text += xml.elementText();
            } else {
                ++depth;
            }
            break;
        case XmlScanner::Token::End:
            --depth;
            if (xml.name() == "rPh")
                --phonetic;
            break;
        case XmlScanner::Token::Text: break;
        case XmlScanner::Token::Done:
        case XmlScanner::Token::Invalid: return text;
        }
    }
    return text;
}

// Every <si> appends exactly one entry, so positions match the indices that cells use. The
// uniqueCount hint is used only between 1 and 9,999,999, which caps the up-front reservation. An
// Invalid token stops the loop and is reported by scanError().
std::optional<Error> Reader::readSharedStrings(const QString& part)
{
    QByteArray bytes;
    if (auto e = load(part, &bytes, true))
        return e;
    XmlScanner xml(bytes);
    for (auto token = xml.next(); token != XmlScanner::Token::Done; token = xml.next()) {
        if (token == XmlScanner::Token::Invalid)
            break;
        if (token != XmlScanner::Token::Start)
            continue;
        if (xml.name() == "sst") {
            bool ok = false;
            const qint64 count = xml.attribute("uniqueCount").toLongLong(&ok);
            if (ok && count > 0 && count < 10'000'000)
                m_strings.reserve(size_t(count));
        } else if (xml.name() == "si") {
            m_strings.push_back(richText(xml));
        }
    }
    return scanError(xml, part);
}

// Custom <numFmt> codes are collected by id first, so they must come before cellXfs in document
// order. The inCellXfs flag keeps the <xf> entries of cellStyleXfs out of m_dateStyles. A built-in
// id has no code here, so isDateFormat gets an empty string and decides from the id. A missing
// numFmtId reads as 0.
std::optional<Error> Reader::readStyles(const QString& part)
{
    QByteArray bytes;
    if (auto e = load(part, &bytes, true))
        return e;
    QHash<int, QString> codes;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            codes.insert(attribute(xml, u"numFmtId").toInt(),
                         attribute(xml, u"formatCode").toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = attribute(xml, u"numFmtId").toInt();
            m_dateStyles.push_back(isDateFormat(id, codes.value(id)));
        }
    }
    return xmlError(xml, part);
}

/// "BC12" -> column 55, row 12; false when it is no cell reference.
bool parseReference(QByteArrayView ref, int* row, int* column)
{
    int c = 0;
    int r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')) && c <= 16384; ++i)
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= 1048576; ++i)
        r = r * 10 + (ref[i] - '0');
    if (i != ref.size() || c <= 0 || r <= 0 || c > 16384 || r > 1048576)
        return false;
    *row = r;
    *column = c;
    return true;
}

// row follows the <row> elements, and column is reset there, so a reference-less first cell lands
// in column 1.
std::optional<Error> Reader::readWorksheet(const QString& part, Sheet& sheet)
{
    QByteArray bytes;
    if (auto e = load(part, &bytes, true))
        return e;
    XmlScanner xml(bytes);
    int row = 0;
    int column = 0;
    using Token = XmlScanner::Token;
    for (auto token = xml.next(); token != Token::Done; token = xml.next()) {
        if (token == Token::Invalid)
            break;
        if (token != Token::Start)
            continue;
        if (xml.name() == "row") {
            const int r = xml.attribute("r").toInt();
            // A <row> without a usable "r" takes the row after the previous one.
            row = r > 0 ? r : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != "c")
            continue;

        // Writers may leave out the reference: the cell then follows the previous one.
        const QByteArrayView type = xml.attribute("t");
        const int style = xml.attribute("s").toInt();
        // A valid reference also overrides the row taken from <row>.
        if (!parseReference(xml.attribute("r"), &row, &column))
            column += 1;
        // A cell met before any <row> goes to row 1.
        if (row == 0)
            row = 1;

        bool hasValue = false;
        bool hasFormula = false;
        QString inlineText;
        bool hasInline = false;
        QString valueText;
        // Each child is consumed whole by elementText(), skipElement() or richText(), so the only
        // End seen here is the cell's own. A self-closing <c/> ends at once through the scanner's
        // pending End.
        for (int depth = 1; depth > 0;) {
            const Token t = xml.next();
            if (t == Token::Done || t == Token::Invalid)
                return scanError(xml, part).value_or(damaged(m_path, part + QStringLiteral(": fim inesperado")));
            if (t == Token::End) {
                --depth;
                continue;
            }
            if (t != Token::Start)
                continue;
            if (xml.name() == "v") {
                valueText = xml.elementText();
                // An empty <v/> is how some writers leave a formula's result out.
                hasValue = !valueText.isEmpty() || type == "str";
            } else if (xml.name() == "f") {
                hasFormula = true;
                xml.skipElement();
            } else if (xml.name() == "is") {
                inlineText = richText(xml);
                hasInline = true;
            } else {
                xml.skipElement();
            }
        }

        Sheet::Cell cell;
        // For inline strings, <is> wins over <v>, and a cell with neither is skipped.
        if (type == "inlineStr") {
            if (!hasInline && !hasValue)
                continue;
            cell.kind = Sheet::Kind::Text;
            cell.text = hasInline ? inlineText : valueText;
        } else if (!hasValue) {
            if (!hasFormula)
                continue; // a formatted empty cell
            cell.kind = Sheet::Kind::Unreadable;
        } else if (type == "s") {
            bool ok = false;
            const qint64 index = valueText.toLongLong(&ok);
            // Any unparsable or out-of-range index fails the whole read. The message quotes at
            // most 20 characters of the value.
            if (!ok || index < 0 || index >= qint64(m_strings.size()))
                return damaged(m_path, QStringLiteral("%1: a célula da linha %2, coluna %3 aponta "
                                                      "para o texto %4, que não existe")
                                           .arg(part)
                                           .arg(row)
                                           .arg(column)
                                           .arg(valueText.left(20)));
            cell.kind = Sheet::Kind::Text;
            cell.text = m_strings[size_t(index)];
        } else if (type == "str" || type == "e") {
            cell.kind = Sheet::Kind::Text;
            cell.text = valueText;
        } else if (type == "d") {
            bool ok = false;
            const double serial = serialFromIsoText(valueText, &ok);
            cell.kind = ok ? Sheet::Kind::Date : Sheet::Kind::Text;
            cell.number = serial;
            cell.text = valueText;
        } else {
            // "n", "b" or none: a number, a date when its style shows one.
            bool ok = false;
            // The C locale makes "." the decimal point whatever the system locale. Booleans
            // "0"/"1" parse as numbers.
            cell.number = QLocale::c().toDouble(valueText.trimmed(), &ok);
            if (!ok)
                return damaged(m_path, QStringLiteral("%1: a célula da linha %2, coluna %3 tem o "
                                                      "número \"%4\"")
                                           .arg(part)
                                           .arg(row)
                                           .arg(column)
                                           .arg(valueText.left(40)));
            // Only untyped or "n" cells consult the style. A style index beyond m_dateStyles,
            // including when there is no styles part, leaves the value a Number.
            const bool isDate = (type.isEmpty() || type == "n") && style >= 0 &&
                                size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)];
            cell.kind = isDate ? Sheet::Kind::Date : Sheet::Kind::Number;
            // 1904-based serials are moved onto the 1900-based count, which runs 1462 days ahead.
            if (isDate && m_date1904)
                cell.number += 1462;
        }
        sheet.set(row, column, std::move(cell));
    }
    return scanError(xml, part);
}

// Order matters: the package rels lead to the workbook, the workbook rels resolve the sheets, and
// shared strings and styles must be read before the worksheet that indexes them.
Result<Sheet> Reader::read()
{
    // The workbook is the package's main document.
    auto root = relationships(QString());
    if (!root)
        return root.error();
    QString workbookPart;
    for (const Relationship& rel : std::as_const(*root)) {
        if (rel.type == QLatin1String("officeDocument"))
            workbookPart = rel.part;
    }
    // Used when the package rels are absent or name no officeDocument.
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!m_zip.contains(workbookPart))
        return notASpreadsheet(m_path, QStringLiteral("o pacote não tem pasta de trabalho"));
    // A workbook part ending in .bin marks the binary format, which this reader does not parse.
    if (workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        return unsupportedFormat(m_path, QStringLiteral("formato binário do Excel (.xlsb)"));

    QByteArray bytes;
    if (auto e = load(workbookPart, &bytes, true))
        return *e;
    auto rels = relationships(workbookPart);
    if (!rels)
        return rels.error();

    QStringList names;
    QStringList parts;
    QList<bool> hidden;
    int active = 0;
    {
        QXmlStreamReader xml(bytes);
        // Only the first start element is checked, and it must be <workbook>.
        bool rootSeen = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (!rootSeen) {
                rootSeen = true;
                if (xml.name() != u"workbook")
                    return notASpreadsheet(m_path, QStringLiteral("o documento principal é %1")
                                                       .arg(xml.name().toString()));
            }
            if (xml.name() == u"workbookPr") {
                const QStringView v = attribute(xml, u"date1904");
                // Both "1" and "true" count as the 1904 date system.
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"workbookView") {
                const QStringView v = attribute(xml, u"activeTab");
                if (!v.isEmpty())
                    active = v.toInt();
            } else if (xml.name() == u"sheet") {
                // An unknown or missing r:id yields an empty Relationship. Its type is not
                // "worksheet", so the sheet is marked hidden.
                const Relationship rel = rels->value(relationshipId(xml));
                const QStringView state = attribute(xml, u"state");
                names << attribute(xml, u"name").toString();
                parts << rel.part;
                // A chart sheet holds no cells: never the one to read.
                hidden << (state == u"hidden" || state == u"veryHidden" ||
                           rel.type != QLatin1String("worksheet"));
            }
        }
        if (auto e = xmlError(xml, workbookPart))
            return *e;
    }
    if (names.isEmpty())
        return damaged(m_path, QStringLiteral("a pasta de trabalho não tem planilhas"));
    // A negative result means no sheet is eligible.
    const int index = sheetToRead(active, hidden);
    if (index < 0)
        return damaged(m_path, QStringLiteral("todas as planilhas estão ocultas"));

    // Both parts are loaded as required, so a relationship pointing at a missing part fails the
    // read. Their order does not matter, since each fills its own member.
    for (const Relationship& rel : std::as_const(*rels)) {
        if (rel.type == QLatin1String("sharedStrings")) {
            if (auto e = readSharedStrings(rel.part))
                return *e;
        } else if (rel.type == QLatin1String("styles")) {
            if (auto e = readStyles(rel.part))
                return *e;
        }
    }
    Sheet sheet;
    // names and parts are appended together for each <sheet>, so the same index selects both.
    sheet.setName(names[index]);
    sheet.setSheetNames(names);
    if (auto e = readWorksheet(parts[index], sheet))
        return *e;
    return sheet;
}

} // namespace

Result<Sheet> readXlsx(const QString& path, const ZipPackage& zip)
{
    return Reader(path, zip).read();
}

} // namespace arvo::sheetio
