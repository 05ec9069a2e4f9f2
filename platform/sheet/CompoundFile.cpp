/*
 * Reads a compound file held in memory. parse copies the bytes, checks the header, gathers the
 * sector table from the header list and the DIFAT chain, reads the directory chain into entries
 * and, when the header declares one, loads the mini table and the mini stream from the root entry.
 * streams and stream walk the root's child tree and read a stream through the regular or the mini
 * chain, chosen by comparing its size with the header's cutoff. parse must succeed before streams
 * or stream are used, since they read the tables it fills.
 */
#include "platform/sheet/CompoundFile.h"

#include <QtEndian>

namespace arvo {

namespace {

// kEndOfChain ends a chain in a sector table; kNoEntry marks an absent left, right or child link
// in the directory tree.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;

// Reads a little-endian integer at a byte offset; each caller first checks that the offset lies
// inside d.
quint16 u16(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

quint32 u32(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

} // namespace

// Follows table links from start, checking each index before it is looked up; a chain holding more
// than limit or table.size() sectors is reported as a loop, so a sector that links to itself ends
// with an error.
std::optional<QString> CompoundFile::chain(const std::vector<quint32>& table, quint32 start,
                                           size_t limit, std::vector<quint32>* out) const
{
    out->clear();
    for (quint32 s = start; s != kEndOfChain; s = table[s]) {
        if (s >= table.size())
            return QStringLiteral("setor %1 fora da tabela").arg(s);
        if (out->size() > limit || out->size() > table.size())
            return QStringLiteral("cadeia de setores em laço a partir do setor %1").arg(start);
        out->push_back(s);
    }
    return std::nullopt;
}

std::optional<QString> CompoundFile::parse(const QByteArray& data)
{
    m_data = data;
    // At least the full 512-byte header and the signature are required.
    if (data.size() < 512 || !data.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return QStringLiteral("cabeçalho incompleto");
    const quint16 shift = u16(data, 30);
    const quint16 miniShift = u16(data, 32);
    // Only 512- or 4096-byte sectors and 64-byte mini sectors are accepted.
    if ((shift != 9 && shift != 12) || miniShift != 6)
        return QStringLiteral("tamanho de setor inválido");
    m_sectorSize = 1u << shift;
    m_miniSectorSize = 1u << miniShift;
    const quint32 fatSectors = u32(data, 44);
    const quint32 firstDir = u32(data, 48);
    m_miniCutoff = u32(data, 56);
    const quint32 firstMiniFat = u32(data, 60);
    const quint32 miniFatSectors = u32(data, 64);
    quint32 difatSector = u32(data, 68);
    const quint32 difatSectors = u32(data, 72);
    // Rounded up, so a 1500-byte file with 512-byte sectors counts 3 sectors; larger header counts
    // are rejected before any loop relies on them.
    const quint64 sectorCount = (quint64(data.size()) + m_sectorSize - 1) / m_sectorSize;
    if (fatSectors > sectorCount || miniFatSectors > sectorCount || difatSectors > sectorCount)
        return QStringLiteral("contagem de setores maior que o arquivo");

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(data, 76 + 4 * i));
    // Each DIFAT sector holds perSector table sector numbers followed by the next DIFAT sector's
    // number; n caps the walk at the header's DIFAT count.
    for (quint32 n = 0; fatList.size() < fatSectors; ++n) {
        if (n >= difatSectors || difatSector >= sectorCount)
            return QStringLiteral("tabela de setores incompleta");
        // The header fills the first sector slot, so sector s starts at (s + 1) sectors; with
        // 512-byte sectors, sector 0 starts at 512.
        const qsizetype at = (qsizetype(difatSector) + 1) * m_sectorSize;
        if (at + m_sectorSize > data.size())
            return QStringLiteral("tabela de setores além do fim do arquivo");
        // With 512-byte sectors, 127 numbers precede the link.
        const quint32 perSector = m_sectorSize / 4 - 1;
        for (quint32 i = 0; i < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(data, at + 4 * i));
        difatSector = u32(data, at + 4 * perSector);
    }
    m_fat.clear();
    for (quint32 s : fatList) {
        const qsizetype at = (qsizetype(s) + 1) * m_sectorSize;
        if (s >= sectorCount || at + m_sectorSize > data.size())
            return QStringLiteral("setor da tabela além do fim do arquivo");
        for (quint32 i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(u32(data, at + 4 * i));
    }

    QByteArray dir;
    if (auto e = readChain(firstDir, 0, &dir))
        return e;
    m_entries.clear();
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        Entry e;
        // The stored length counts bytes including the terminating null and is capped at the
        // 64-byte name field; 12 bytes give 5 characters.
        const quint16 nameBytes = std::min<quint16>(u16(dir, at + 64), 64);
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at),
                                    std::max(0, nameBytes / 2 - 1));
        e.type = quint8(dir.at(at + 66));
        e.left = u32(dir, at + 68);
        e.right = u32(dir, at + 72);
        e.child = u32(dir, at + 76);
        e.start = u32(dir, at + 116);
        e.size = u32(dir, at + 120);
        // Only files with 4096-byte sectors use the size's high 32 bits.
        if (m_sectorSize == 4096)
            e.size |= quint64(u32(dir, at + 124)) << 32;
        m_entries.push_back(e);
    }
    // Entry 0 must be the root storage, whose data is the mini stream.
    if (m_entries.empty() || m_entries[0].type != 5)
        return QStringLiteral("sem diretório raiz");

    // Small streams live in the mini stream, which is the root entry's own data.
    m_miniFat.clear();
    m_miniStream.clear();
    if (miniFatSectors > 0 && firstMiniFat != kEndOfChain) {
        QByteArray miniFat;
        if (auto e = readChain(firstMiniFat, 0, &miniFat))
            return e;
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat.push_back(u32(miniFat, at));
        // The mini stream is read through the regular table and cut to the root entry's size.
        if (auto e = readChain(m_entries[0].start, m_entries[0].size, &m_miniStream))
            return e;
    }
    return std::nullopt;
}

std::optional<QString> CompoundFile::readChain(quint32 start, quint64 size, QByteArray* out) const
{
    std::vector<quint32> sectors;
    // The limit is one more than the number of sectors the data can hold.
    if (auto e = chain(m_fat, start, size_t(m_data.size() / m_sectorSize + 1), &sectors))
        return e;
    out->clear();
    out->reserve(qsizetype(sectors.size() * m_sectorSize));
    for (quint32 s : sectors) {
        const qsizetype at = (qsizetype(s) + 1) * m_sectorSize;
        // The last sector of a file may be cut short by writers that do not pad it.
        if (at >= m_data.size())
            return QStringLiteral("setor %1 além do fim do arquivo").arg(s);
        out->append(m_data.constData() + at, std::min<qsizetype>(m_sectorSize, m_data.size() - at));
    }
    // A size of 0 keeps the whole chain, as for the directory and the mini table.
    if (size > 0) {
        if (quint64(out->size()) < size)
            return QStringLiteral("fluxo menor que o tamanho declarado");
        out->truncate(qsizetype(size));
    }
    return std::nullopt;
}

std::optional<QString> CompoundFile::readMiniChain(quint32 start, quint64 size, QByteArray* out) const
{
    std::vector<quint32> sectors;
    if (auto e = chain(m_miniFat, start, size_t(m_miniStream.size() / m_miniSectorSize + 1), &sectors))
        return e;
    out->clear();
    for (quint32 s : sectors) {
        // Mini sectors are numbered from 0 inside the mini stream, with no header offset.
        const qsizetype at = qsizetype(s) * m_miniSectorSize;
        if (at + m_miniSectorSize > m_miniStream.size())
            return QStringLiteral("setor pequeno %1 além do fluxo").arg(s);
        out->append(m_miniStream.constData() + at, m_miniSectorSize);
    }
    // Unlike readChain, a size of 0 here yields empty output.
    if (quint64(out->size()) < size)
        return QStringLiteral("fluxo menor que o tamanho declarado");
    out->truncate(qsizetype(size));
    return std::nullopt;
}

void CompoundFile::collectChildren(quint32 id, std::vector<quint32>* out, int depth) const
{
    // The children of a storage form a red-black tree through left/right.
    if (id == kNoEntry || id >= m_entries.size() || depth > 64 || out->size() > m_entries.size())
        return;
    out->push_back(id);
    collectChildren(m_entries[id].left, out, depth + 1);
    collectChildren(m_entries[id].right, out, depth + 1);
}

QStringList CompoundFile::streams() const
{
    std::vector<quint32> ids;
    // Only the root's direct children are listed, storages included, since no type is filtered
    // here.
    if (!m_entries.empty())
        collectChildren(m_entries[0].child, &ids, 0);
    QStringList names;
    for (quint32 id : ids)
        names << m_entries[id].name;
    return names;
}

std::optional<QString> CompoundFile::stream(const QString& name, QByteArray* out) const
{
    std::vector<quint32> ids;
    if (!m_entries.empty())
        collectChildren(m_entries[0].child, &ids, 0);
    for (quint32 id : ids) {
        const Entry& e = m_entries[id];
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // With a 4096 cutoff, a 4095-byte stream is read from mini sectors and a 4096-byte one
        // from regular sectors.
        if (e.size < m_miniCutoff)
            return readMiniChain(e.start, e.size, out);
        return readChain(e.start, e.size, out);
    }
    return QStringLiteral("o fluxo %1 não existe").arg(name);
}

} // namespace arvo
