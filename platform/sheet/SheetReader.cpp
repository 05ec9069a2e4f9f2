// readSheet(): tells the kind of file by its content and hands it to its reader.

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetReaders.h"
#include "platform/sheet/ZipPackage.h"

#include <QFile>

namespace arvo {

namespace {

using namespace sheetio;

Result<Sheet> readZip(const QString& path)
{
    ZipPackage zip;
    QString detail;
    switch (zip.open(path, &detail)) {
    case ZipPackage::Open::Ok: break;
    // It starts like a zip, so a missing directory means it was cut short.
    case ZipPackage::Open::NotAZip:
    case ZipPackage::Open::Damaged: return damaged(path, detail);
    }
    if (zip.contains(QStringLiteral("content.xml")) || zip.contains(QStringLiteral("mimetype"))) {
        QByteArray mimetype;
        if (zip.read(QStringLiteral("mimetype"), &mimetype, &detail) == ZipPackage::Read::Damaged)
            return damaged(path, detail);
        if (!mimetype.isEmpty() && !mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return notASpreadsheet(path, QString::fromLatin1(mimetype.left(80)));
        return readOds(path, zip);
    }
    if (zip.contains(QStringLiteral("[Content_Types].xml")))
        return readXlsx(path, zip);
    return notASpreadsheet(path, QStringLiteral("arquivo zip sem pasta de trabalho"));
}

/// Text a person or an export wrote: no NUL bytes and hardly any other control characters.
bool looksLikeText(const QByteArray& data)
{
    const qsizetype n = std::min<qsizetype>(data.size(), 65536);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0)
            return false;
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            ++controls;
    }
    return controls * 100 <= n;
}

} // namespace

Result<Sheet> readSheet(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return Error{QStringLiteral("Arquivo não encontrado: %1").arg(path), {}};
    if (!f.open(QIODevice::ReadOnly))
        return damaged(path, f.errorString());
    const QByteArray data = f.readAll();
    f.close();
    if (data.isEmpty())
        return damaged(path, QStringLiteral("o arquivo está vazio"));
    if (data.startsWith(QByteArray("\xD0\xCF\x11\xE0", 4)))
        return readXls(path, data);
    if (data.startsWith("PK"))
        return readZip(path);
    if (!looksLikeText(data))
        return notASpreadsheet(path, QStringLiteral("conteúdo binário desconhecido"));
    const QByteArray head = data.left(256).trimmed();
    if (head.startsWith("<") || head.startsWith("\xEF\xBB\xBF<") || head.startsWith("{\\rtf"))
        return notASpreadsheet(path, QStringLiteral("documento HTML, XML ou RTF"));
    return readCsv(path, data);
}

} // namespace arvo
