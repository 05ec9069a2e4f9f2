// OpenDocument spreadsheets: content.xml streamed with QXmlStreamReader; the active sheet from
// settings.xml; hidden sheets told by their table style.

#include "platform/sheet/SheetReaders.h"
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

/// The text of a <text:p>: spans and links flattened, <text:s> as blanks, tabs and line breaks.
QString paragraphText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters: text += xml.text(); break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == u"s") {
                const int n = attribute(xml, u"c").toInt();
                text += QString(std::max(1, n), u' ');
            } else if (xml.name() == u"tab") {
                text += u'\t';
            } else if (xml.name() == u"line-break") {
                text += u'\n';
            } else if (xml.name() == u"annotation") {
                xml.skipCurrentElement();
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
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
    QSet<QString> hiddenStyles;
    QString styleName;
    QStringList names;
    std::optional<Sheet> chosen;
    std::optional<Sheet> firstVisible;
    std::optional<Sheet> current;
    bool spreadsheet = false;
    int row = 0;
    int column = 0;
    int rowRepeat = 1;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"table-row") {
                row += rowRepeat;
            } else if (xml.name() == u"table" && current) {
                if (current->name() == active)
                    chosen = std::move(current);
                else if (!firstVisible)
                    firstVisible = std::move(current);
                current.reset();
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"spreadsheet") {
            spreadsheet = true;
        } else if (name == u"style") {
            styleName = attribute(xml, u"name").toString();
        } else if (name == u"table-properties") {
            if (attribute(xml, u"display") == u"false")
                hiddenStyles.insert(styleName);
        } else if (name == u"table") {
            const QString tableName = attribute(xml, u"name").toString();
            names << tableName;
            const bool hidden = hiddenStyles.contains(attribute(xml, u"style-name").toString());
            if (hidden || chosen || (firstVisible && !active.isEmpty() && tableName != active) ||
                (firstVisible && active.isEmpty())) {
                xml.skipCurrentElement();
                continue;
            }
            current.emplace();
            current->setName(tableName);
            row = 1;
        } else if (name == u"table-row" && current) {
            rowRepeat = std::max(1, attribute(xml, u"number-rows-repeated").toInt());
            column = 1;
        } else if ((name == u"table-cell" || name == u"covered-table-cell") && current) {
            const int repeat = std::max(1, attribute(xml, u"number-columns-repeated").toInt());
            const QStringView type = attribute(xml, u"value-type");
            Sheet::Cell cell;
            bool ok = true;
            if (type == u"float" || type == u"percentage" || type == u"currency") {
                cell.kind = Sheet::Kind::Number;
                cell.number = QLocale::c().toDouble(attribute(xml, u"value"), &ok);
            } else if (type == u"date") {
                cell.kind = Sheet::Kind::Date;
                cell.number = serialFromIsoText(attribute(xml, u"date-value").toString(), &ok);
            } else if (type == u"boolean") {
                cell.kind = Sheet::Kind::Number;
                cell.number = attribute(xml, u"boolean-value") == u"true" ? 1 : 0;
            } else if (type == u"time") {
                cell.kind = Sheet::Kind::Text;
                cell.text = attribute(xml, u"time-value").toString();
            } else if (!type.isEmpty()) {
                cell.kind = Sheet::Kind::Text;
                cell.text = attribute(xml, u"string-value").toString();
            }
            if (!ok)
                return damaged(path, QStringLiteral("content.xml, linha %1: valor ilegível")
                                         .arg(xml.lineNumber()));
            // The shown paragraphs hold a text cell's value.
            QStringList paragraphs;
            while (!xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::EndElement &&
                    (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell"))
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"p")
                    paragraphs << paragraphText(xml);
                else
                    xml.skipCurrentElement();
            }
            if (cell.kind == Sheet::Kind::Text && cell.text.isEmpty())
                cell.text = paragraphs.join(u'\n');
            if (cell.kind != Sheet::Kind::Empty) {
                if (repeat > kMaxRepeatedContent || rowRepeat > kMaxRepeatedContent)
                    return damaged(path, QStringLiteral("content.xml, linha %1: repetição de %2 "
                                                        "células com conteúdo")
                                             .arg(xml.lineNumber())
                                             .arg(qint64(repeat) * rowRepeat));
                for (int r = 0; r < rowRepeat; ++r) {
                    for (int c = 0; c < repeat; ++c)
                        current->set(row + r, column + c, cell);
                }
            }
            column += repeat;
        }
    }
    if (xml.hasError())
        return damaged(path, QStringLiteral("content.xml, linha %1: %2")
                                 .arg(xml.lineNumber())
                                 .arg(xml.errorString()));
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
