/*
 * Reads parts out of a zip package through libzip and resolves relationship targets to part names.
 * open stores the archive handle in a unique_ptr whose deleter discards it; contains and read both
 * use that handle, so they need a successful open first. read inflates a part in 64 KiB chunks
 * until libzip reports its end, and turns each library failure into Damaged with libzip's message.
 * resolvePartName works on strings only and never touches the archive.
 */
#include "platform/sheet/ZipPackage.h"

#include <QFile>
#include <QStringList>

#include <zip.h>

namespace arvo {

void ZipPackage::Closer::operator()(zip* z) const
{
    // zip_discard frees the handle without writing anything back, which fits an archive opened
    // read-only.
    zip_discard(z);
}

ZipPackage::Open ZipPackage::open(const QString& path, QString* detail)
{
    int code = 0;
    const QByteArray file = QFile::encodeName(path);
    // ZIP_CHECKCONS asks libzip for extra consistency checks at open, so more kinds of damage are
    // reported here as Damaged.
    zip* z = zip_open(file.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        *detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        // Only ZIP_ER_NOZIP becomes NotAZip; every other libzip code, a missing file included, is
        // reported as Damaged.
        return code == ZIP_ER_NOZIP ? Open::NotAZip : Open::Damaged;
    }
    m_zip.reset(z);
    return Open::Ok;
}

bool ZipPackage::contains(const QString& name) const
{
    return zip_name_locate(m_zip.get(), name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

ZipPackage::Read ZipPackage::read(const QString& name, QByteArray* out, QString* detail) const
{
    const zip_int64_t index = zip_name_locate(m_zip.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return Read::Missing;
    zip_stat_t st;
    if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *detail = name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip.get()));
        return Read::Damaged;
    }
    zip_file_t* f = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
    if (!f) {
        *detail = name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip.get()));
        return Read::Damaged;
    }
    // The stated size is only a hint for the buffer: a part is read to its real end.
    out->clear();
    // The reservation is capped at 512 MiB (512 << 20 bytes), so a size field stating more does
    // not reserve it all at once; the loop still appends past the cap.
    out->reserve(qsizetype(std::min<zip_uint64_t>(st.size, 512u << 20)));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            *detail = name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(f));
            zip_fclose(f);
            return Read::Damaged;
        }
        // zip_fread returns 0 at the end of the entry; negative results were handled just above.
        if (n == 0)
            break;
        out->append(buffer, qsizetype(n));
    }
    // A failure on close also yields Damaged, even after every byte was appended, so out can hold
    // data when the result is not Ok.
    if (zip_fclose(f) != 0) {
        *detail = name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip.get()));
        return Read::Damaged;
    }
    return Read::Ok;
}

QString resolvePartName(const QString& sourcePart, const QString& target)
{
    QString t = target;
    t.replace(u'\\', u'/');
    QStringList parts;
    // A leading '/' starts from the package root with no parts; otherwise the source part's file
    // name is dropped to get its folder. Example: "xl/workbook.xml" with "worksheets/sheet1.xml"
    // gives "xl/worksheets/sheet1.xml". SkipEmptyParts collapses doubled slashes.
    if (!t.startsWith(u'/')) {
        parts = sourcePart.split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            parts.removeLast();
    }
    for (const QString& piece : t.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        // '..' at the root is ignored: "xl/workbook.xml" with "../../a.xml" gives "a.xml".
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << piece;
    }
    return parts.join(u'/');
}

} // namespace arvo
