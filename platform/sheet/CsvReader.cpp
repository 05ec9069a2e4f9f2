// CSV and TXT statements: every cell kept as text.

#include "platform/sheet/SheetReaders.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace arvo::sheetio {

namespace {

/// Windows-1252's characters for the bytes 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QString fromCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *d++ = QChar(u >= 0x80 && u < 0xA0 ? kCp1252[u - 0x80] : char16_t(u));
    }
    return out;
}

/// UTF-8 (with or without its mark) when the bytes are valid UTF-8, else Windows-1252, the
/// usual encoding of Brazilian exports.
QString decode(const QByteArray& data)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

/// The separator of the header line: the most frequent of ";", tab and "," outside quotes
/// (";" wins a tie, as Brazilian exports use it with "," decimals). Title lines above the
/// header, which hold none of them, are passed over.
QChar guessSeparator(QStringView text)
{
    int semicolons = 0;
    int tabs = 0;
    int commas = 0;
    bool quoted = false;
    int lines = 0;
    for (QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\n') {
            if (semicolons + tabs + commas > 0 || ++lines >= 20)
                break;
        } else if (c == u';') {
            ++semicolons;
        } else if (c == u'\t') {
            ++tabs;
        } else if (c == u',') {
            ++commas;
        }
    }
    if (semicolons >= tabs && semicolons >= commas && semicolons > 0)
        return u';';
    if (tabs >= commas && tabs > 0)
        return u'\t';
    return u',';
}

} // namespace

Result<Sheet> readCsv(const QString& path, const QByteArray& data)
{
    const QString text = decode(data);
    const QChar separator = guessSeparator(text);
    Sheet sheet;
    sheet.setName(QFileInfo(path).completeBaseName());
    sheet.setSheetNames({sheet.name()});

    int row = 1;
    int column = 1;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    auto endField = [&] {
        if (!field.isEmpty() || wasQuoted)
            sheet.set(row, column, Sheet::Cell{Sheet::Kind::Text, field, 0});
        field.clear();
        wasQuoted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            endField();
            ++column;
        } else if (c == u'\n' || c == u'\r') {
            endField();
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            ++row;
            column = 1;
        } else {
            field += c;
        }
    }
    if (quoted)
        return damaged(path, QStringLiteral("aspas abertas na linha %1 não foram fechadas").arg(row));
    endField();
    return sheet;
}

} // namespace arvo::sheetio
