#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;

namespace arvo {

/// The parts of a zip package (.xlsx, .ods), looked up by name without regard to case.
class ZipPackage
{
public:
    enum class Open { Ok, NotAZip, Damaged };
    enum class Read { Ok, Missing, Damaged };

    /// Opens `path`; `detail` gets the library's reason when it fails.
    Open open(const QString& path, QString* detail);

    bool contains(const QString& name) const;
    /// The whole part `name` into `out`; Damaged when the part cannot be inflated (truncated,
    /// bad checksum, encrypted zip entry).
    Read read(const QString& name, QByteArray* out, QString* detail) const;

private:
    struct Closer
    {
        void operator()(zip* z) const;
    };
    std::unique_ptr<zip, Closer> m_zip;
};

/// The part a relationship points at: an absolute target ("/xl/worksheets/sheet1.xml") is taken
/// from the package root, a relative one from the folder of the part that holds the
/// relationship (`sourcePart`, e.g. "xl/workbook.xml"); "." and ".." are resolved.
QString resolvePartName(const QString& sourcePart, const QString& target);

} // namespace arvo
