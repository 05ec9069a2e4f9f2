#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace arvo {

/// The streams of an OLE2 compound file (the container of legacy .xls workbooks and of
/// password-encrypted Office packages), held in memory. Every sector chain is bounds- and
/// loop-checked: a broken file gives an error, never a crash.
class CompoundFile
{
public:
    /// Parses the container; the reason when it is broken.
    std::optional<QString> parse(const QByteArray& data);

    /// The names of the streams directly under the root storage.
    QStringList streams() const;
    /// A root stream's bytes by name (case-insensitive); the reason when its chain is broken.
    std::optional<QString> stream(const QString& name, QByteArray* out) const;

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
        quint32 left = 0xFFFFFFFF;
        quint32 right = 0xFFFFFFFF;
        quint32 child = 0xFFFFFFFF;
    };

    std::optional<QString> chain(const std::vector<quint32>& table, quint32 start, size_t limit,
                                 std::vector<quint32>* out) const;
    std::optional<QString> readChain(quint32 start, quint64 size, QByteArray* out) const;
    std::optional<QString> readMiniChain(quint32 start, quint64 size, QByteArray* out) const;
    void collectChildren(quint32 id, std::vector<quint32>* out, int depth) const;

    QByteArray m_data;
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
};

} // namespace arvo
