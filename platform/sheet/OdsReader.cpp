// OpenDocument spreadsheets: content.xml read with our XmlScanner; the active sheet from
// settings.xml; hidden sheets told by their table style.

#include "platform/sheet/SheetReaders.h"
#include "platform/sheet/XmlScanner.h"
#include "platform/sheet/ZipPackage.h"

#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

namespace arvo::sheetio {

namespace {

// Runs of empty rows or cells a writer repeats to the end of the sheet are only counted.
constexpr int kMaxRepeatedContent = 1000;

QStringView attribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == localName)
            return a.value();
    }
    return {};
}

/// The text of a <text:p>: spans and links flattened, <text:s> as blanks, tabs and line breaks;
/// notes left out.
QString paragraphText(XmlScanner& xml)
{
    QString text;
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::Text: text += xml.text(); break;
        case XmlScanner::Token::Start:
            if (xml.name() == "s") {
                text += QString(std::max(1, xml.attribute("c").toInt()), u' ');
            } else if (xml.name() == "tab") {
                text += u'\t';
            } else if (xml.name() == "line-break") {
                text += u'\n';
            } else if (xml.name() == "annotation") {
                xml.skipElement();
                break;
            }
            ++depth;
            break;
        case XmlScanner::Token::End: --depth; break;
        case XmlScanner::Token::Done:
        case XmlScanner::Token::Invalid: return text;
        }
    }
    return text;
}

/// The active table named in settings.xml; empty when none is.
QString activeTable(const QByteArray& settings)
{
    QXmlStreamReader xml(settings);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"config-item" &&
            attribute(xml, u"name") == u"ActiveTable")
            return xml.readElementText();
    }
    return {};
}

} // namespace

Result<Sheet> readOds(const QString& path, const ZipPackage& zip)
{
    QByteArray manifest;
    QString detail;
    if (zip.read(QStringLiteral("META-INF/manifest.xml"), &manifest, &detail) ==
        ZipPackage::Read::Damaged)
        return damaged(path, detail);
    if (manifest.contains("encryption-data"))
        return passwordProtected(path, QStringLiteral("conteúdo criptografado"));

    QByteArray settings;
    if (zip.read(QStringLiteral("settings.xml"), &settings, &detail) == ZipPackage::Read::Damaged)
        return damaged(path, detail);
    const QString active = activeTable(settings);

    QByteArray content;
    switch (zip.read(QStringLiteral("content.xml"), &content, &detail)) {
    case ZipPackage::Read::Ok: break;
    case ZipPackage::Read::Missing:
        return notASpreadsheet(path, QStringLiteral("o pacote não tem content.xml"));
    case ZipPackage::Read::Damaged: return damaged(path, detail);
    }

    // Every table is walked for its name; the cells of the visible ones are kept until the
    // active one is known (the first visible one stands in when there is no active one).
    QSet<QByteArray> hiddenStyles;
    QByteArray styleName;
    QStringList names;
    std::optional<Sheet> chosen;
    std::optional<Sheet> firstVisible;
    std::optional<Sheet> current;
    bool spreadsheet = false;
    int row = 0;
    int column = 0;
    int rowRepeat = 1;
    using Token = XmlScanner::Token;
    XmlScanner xml(content);
    for (auto token = xml.next(); token != Token::Done && token != Token::Invalid; token = xml.next()) {
        if (token == Token::End) {
            if (xml.name() == "table-row") {
                row += rowRepeat;
            } else if (xml.name() == "table" && current) {
                if (current->name() == active)
                    chosen = std::move(current);
                else if (!firstVisible)
                    firstVisible = std::move(current);
                current.reset();
            }
            continue;
        }
        if (token != Token::Start)
            continue;
        const QByteArrayView name = xml.name();
        if (name == "spreadsheet") {
            spreadsheet = true;
        } else if (name == "style") {
            styleName = xml.attribute("name").toByteArray();
        } else if (name == "table-properties") {
            if (xml.attribute("display") == "false")
                hiddenStyles.insert(styleName);
        } else if (name == "table") {
            const QString tableName = XmlScanner::decode(xml.attribute("name"));
            names << tableName;
            const bool hidden = hiddenStyles.contains(xml.attribute("style-name").toByteArray());
            if (hidden || chosen || (firstVisible && (active.isEmpty() || tableName != active))) {
                xml.skipElement();
                continue;
            }
            current.emplace();
            current->setName(tableName);
            row = 1;
        } else if (name == "table-row" && current) {
            rowRepeat = std::max(1, xml.attribute("number-rows-repeated").toInt());
            column = 1;
        } else if ((name == "table-cell" || name == "covered-table-cell") && current) {
            const int repeat = std::max(1, xml.attribute("number-columns-repeated").toInt());
            const QByteArrayView type = xml.attribute("value-type");
            Sheet::Cell cell;
            bool ok = true;
            if (type == "float" || type == "percentage" || type == "currency") {
                cell.kind = Sheet::Kind::Number;
                cell.number = QLocale::c().toDouble(QString::fromLatin1(xml.attribute("value")), &ok);
            } else if (type == "date") {
                cell.kind = Sheet::Kind::Date;
                cell.number = serialFromIsoText(QString::fromLatin1(xml.attribute("date-value")), &ok);
            } else if (type == "boolean") {
                cell.kind = Sheet::Kind::Number;
                cell.number = xml.attribute("boolean-value") == "true" ? 1 : 0;
            } else if (type == "time") {
                cell.kind = Sheet::Kind::Text;
                cell.text = QString::fromLatin1(xml.attribute("time-value"));
            } else if (!type.isEmpty()) {
                cell.kind = Sheet::Kind::Text;
                cell.text = XmlScanner::decode(xml.attribute("string-value"));
            }
            if (!ok)
                return damaged(path, QStringLiteral("content.xml, byte %1: valor ilegível").arg(xml.offset()));
            // The shown paragraphs hold a text cell's value.
            QStringList paragraphs;
            for (int depth = 1; depth > 0;) {
                const Token t = xml.next();
                if (t == Token::Done || t == Token::Invalid)
                    break;
                if (t == Token::End)
                    --depth;
                else if (t == Token::Start && xml.name() == "p")
                    paragraphs << paragraphText(xml);
                else if (t == Token::Start)
                    xml.skipElement();
            }
            if (cell.kind == Sheet::Kind::Text && cell.text.isEmpty())
                cell.text = paragraphs.join(u'\n');
            if (cell.kind != Sheet::Kind::Empty) {
                if (repeat > kMaxRepeatedContent || rowRepeat > kMaxRepeatedContent)
                    return damaged(path, QStringLiteral("content.xml, byte %1: repetição de %2 "
                                                        "células com conteúdo")
                                             .arg(xml.offset())
                                             .arg(qint64(repeat) * rowRepeat));
                for (int r = 0; r < rowRepeat; ++r) {
                    for (int c = 0; c < repeat; ++c)
                        current->set(row + r, column + c, cell);
                }
            }
            column += repeat;
        }
    }
    if (xml.failed())
        return damaged(path, QStringLiteral("content.xml: %1").arg(xml.errorString()));
    if (!spreadsheet)
        return notASpreadsheet(path, QStringLiteral("documento OpenDocument sem planilha"));
    if (!chosen)
        chosen = std::move(firstVisible);
    if (!chosen) {
        if (names.isEmpty())
            return damaged(path, QStringLiteral("a pasta de trabalho não tem planilhas"));
        return damaged(path, QStringLiteral("todas as planilhas estão ocultas"));
    }
    chosen->setSheetNames(names);
    return std::move(*chosen);
}

} // namespace arvo::sheetio
