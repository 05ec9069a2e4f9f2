// Legacy .xls (BIFF8) workbooks: the Workbook stream of the compound file, read record by record.
// Formula cells give the result the writer stored with them.

#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReaders.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace arvo::sheetio {

namespace {

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    Window1 = 0x003D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};

/// A record's data followed by the data of its CONTINUE records, read across their seams.
/// Running past the end sets `failed` and reads zeros.
class Segments
{
public:
    void add(QByteArrayView data) { m_parts.push_back(data); }
    bool failed() const { return m_failed; }

    quint8 u8()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
        if (m_part >= m_parts.size()) {
            m_failed = true;
            return 0;
        }
        return quint8(m_parts[m_part][m_pos++]);
    }
    quint16 u16()
    {
        const quint16 lo = u8();
        return quint16(lo | (u8() << 8));
    }
    quint32 u32()
    {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    void skip(quint32 n)
    {
        while (n-- > 0 && !m_failed)
            u8();
    }

    /// An XLUnicodeString's characters; a CONTINUE seam inside them starts with a new flags
    /// byte saying whether the rest is one or two bytes a character.
    QString chars(quint32 count, bool wide)
    {
        QString out;
        out.reserve(qsizetype(count));
        while (count > 0 && !m_failed) {
            if (m_part < m_parts.size() && m_pos >= m_parts[m_part].size() && m_pos > 0) {
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size()) {
                    m_failed = true;
                    break;
                }
                wide = (u8() & 0x01) != 0;
            }
            out += QChar(wide ? u16() : u8());
            --count;
        }
        return out;
    }

    /// XLUnicodeString (16-bit count) or, with `rich`, XLUnicodeRichExtendedString.
    QString string(bool extended)
    {
        const quint16 count = u16();
        const quint8 flags = u8();
        quint16 runs = 0;
        quint32 ext = 0;
        if (extended && (flags & 0x08))
            runs = u16();
        if (extended && (flags & 0x04))
            ext = u32();
        QString s = chars(count, (flags & 0x01) != 0);
        skip(4u * runs + ext);
        return s;
    }

private:
    std::vector<QByteArrayView> m_parts;
    size_t m_part = 0;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

struct RecordAt
{
    quint16 type = 0;
    QByteArrayView data;
    qsizetype next = 0;
};

class Reader
{
public:
    Reader(const QString& path, const QByteArray& stream) : m_path(path), m_stream(stream) {}
    Result<Sheet> read();

private:
    std::optional<RecordAt> record(qsizetype at) const;
    /// The record at `at` and the CONTINUE records after it; `next` gets the offset after them.
    Segments withContinues(const RecordAt& first, qsizetype* next) const;
    std::optional<Error> readSheet(qsizetype offset, Sheet& sheet);
    Sheet::Kind numberKind(quint16 xf) const;

    QString m_path;
    QByteArrayView m_stream;
    std::vector<QString> m_strings;
    QHash<int, QString> m_formats;
    std::vector<bool> m_dateXf;
    bool m_date1904 = false;
};

std::optional<RecordAt> Reader::record(qsizetype at) const
{
    if (at + 4 > m_stream.size())
        return std::nullopt;
    RecordAt r;
    r.type = qFromLittleEndian<quint16>(m_stream.data() + at);
    const quint16 length = qFromLittleEndian<quint16>(m_stream.data() + at + 2);
    if (at + 4 + length > m_stream.size())
        return std::nullopt;
    r.data = m_stream.sliced(at + 4, length);
    r.next = at + 4 + length;
    return r;
}

Segments Reader::withContinues(const RecordAt& first, qsizetype* next) const
{
    Segments s;
    s.add(first.data);
    qsizetype at = first.next;
    while (auto r = record(at)) {
        if (r->type != Continue)
            break;
        s.add(r->data);
        at = r->next;
    }
    *next = at;
    return s;
}

Sheet::Kind Reader::numberKind(quint16 xf) const
{
    return xf < m_dateXf.size() && m_dateXf[xf] ? Sheet::Kind::Date : Sheet::Kind::Number;
}

double rkValue(quint32 rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

double doubleAt(QByteArrayView d, qsizetype at)
{
    const quint64 bits = qFromLittleEndian<quint64>(d.data() + at);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

std::optional<Error> Reader::readSheet(qsizetype offset, Sheet& sheet)
{
    auto put = [&](quint16 row, quint16 col, Sheet::Cell cell) {
        if (cell.kind == Sheet::Kind::Date && m_date1904)
            cell.number += 1462;
        sheet.set(int(row) + 1, int(col) + 1, std::move(cell));
    };
    auto u16 = [](QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint16>(d.data() + at); };

    auto first = record(offset);
    if (!first || first->type != Bof)
        return damaged(m_path, QStringLiteral("a planilha não começa onde a pasta indica"));
    // A formula whose text result comes in the STRING record that follows it.
    int pendingRow = -1;
    int pendingColumn = 0;
    auto settlePending = [&](Sheet::Cell cell) {
        if (pendingRow >= 0)
            put(quint16(pendingRow), quint16(pendingColumn), std::move(cell));
        pendingRow = -1;
    };
    qsizetype at = first->next;
    while (true) {
        auto r = record(at);
        if (!r)
            return damaged(m_path, QStringLiteral("a planilha termina no meio de um registro"));
        at = r->next;
        const QByteArrayView d = r->data;
        if (r->type == Eof)
            break;
        // A text result that never came: the cell cannot be read.
        if (pendingRow >= 0 &&
            (r->type == Formula || r->type == Number || r->type == Label || r->type == LabelSst ||
             r->type == Rk || r->type == MulRk || r->type == BoolErr || r->type == RString))
            settlePending(Sheet::Cell{Sheet::Kind::Unreadable, {}, 0});
        switch (r->type) {
        case LabelSst: {
            if (d.size() < 10)
                return damaged(m_path, QStringLiteral("registro LABELSST curto"));
            const quint32 index = qFromLittleEndian<quint32>(d.data() + 6);
            if (index >= m_strings.size())
                return damaged(m_path, QStringLiteral("texto %1 fora da tabela de textos").arg(index));
            put(u16(d, 0), u16(d, 2), Sheet::Cell{Sheet::Kind::Text, m_strings[index], 0});
            break;
        }
        case Label:
        case RString: {
            if (d.size() < 9)
                return damaged(m_path, QStringLiteral("registro LABEL curto"));
            qsizetype next = 0;
            Segments s = withContinues(*r, &next);
            at = next;
            s.skip(6);
            const QString text = s.string(false);
            if (s.failed())
                return damaged(m_path, QStringLiteral("registro LABEL incompleto"));
            put(u16(d, 0), u16(d, 2), Sheet::Cell{Sheet::Kind::Text, text, 0});
            break;
        }
        case Number:
            if (d.size() < 14)
                return damaged(m_path, QStringLiteral("registro NUMBER curto"));
            put(u16(d, 0), u16(d, 2), Sheet::Cell{numberKind(u16(d, 4)), {}, doubleAt(d, 6)});
            break;
        case Rk:
            if (d.size() < 10)
                return damaged(m_path, QStringLiteral("registro RK curto"));
            put(u16(d, 0), u16(d, 2),
                Sheet::Cell{numberKind(u16(d, 4)), {}, rkValue(qFromLittleEndian<quint32>(d.data() + 6))});
            break;
        case MulRk: {
            if (d.size() < 6)
                return damaged(m_path, QStringLiteral("registro MULRK curto"));
            const quint16 row = u16(d, 0);
            quint16 col = u16(d, 2);
            for (qsizetype p = 4; p + 6 <= d.size() - 2; p += 6, ++col)
                put(row, col, Sheet::Cell{numberKind(u16(d, p)), {},
                                          rkValue(qFromLittleEndian<quint32>(d.data() + p + 2))});
            break;
        }
        case BoolErr:
            if (d.size() < 8)
                return damaged(m_path, QStringLiteral("registro BOOLERR curto"));
            if (d[7])
                put(u16(d, 0), u16(d, 2), Sheet::Cell{Sheet::Kind::Text, errorText(quint8(d[6])), 0});
            else
                put(u16(d, 0), u16(d, 2), Sheet::Cell{Sheet::Kind::Number, {}, double(quint8(d[6]))});
            break;
        case Formula: {
            if (d.size() < 20)
                return damaged(m_path, QStringLiteral("registro FORMULA curto"));
            const quint16 row = u16(d, 0);
            const quint16 col = u16(d, 2);
            if (u16(d, 12) != 0xFFFF) {
                put(row, col, Sheet::Cell{numberKind(u16(d, 4)), {}, doubleAt(d, 6)});
                break;
            }
            switch (quint8(d[6])) {
            case 0:
                pendingRow = row;
                pendingColumn = col;
                break;
            case 1: put(row, col, Sheet::Cell{Sheet::Kind::Number, {}, double(quint8(d[8]))}); break;
            case 2: put(row, col, Sheet::Cell{Sheet::Kind::Text, errorText(quint8(d[8])), 0}); break;
            default: break; // an empty text result
            }
            break;
        }
        case String: {
            qsizetype next = 0;
            Segments s = withContinues(*r, &next);
            at = next;
            const QString text = s.string(false);
            if (s.failed())
                return damaged(m_path, QStringLiteral("registro STRING incompleto"));
            settlePending(Sheet::Cell{Sheet::Kind::Text, text, 0});
            break;
        }
        default: break;
        }
    }
    settlePending(Sheet::Cell{Sheet::Kind::Unreadable, {}, 0});
    return std::nullopt;
}

Result<Sheet> Reader::read()
{
    auto first = record(0);
    if (!first || first->type != Bof || first->data.size() < 4)
        return damaged(m_path, QStringLiteral("o fluxo Workbook não começa por BOF"));
    if (qFromLittleEndian<quint16>(first->data.data()) != 0x0600)
        return unsupportedFormat(m_path, QStringLiteral("formato do Excel 95 ou anterior"));

    struct SheetEntry
    {
        QString name;
        quint32 offset = 0;
        bool hidden = false;
    };
    std::vector<SheetEntry> sheets;
    int active = 0;
    std::vector<quint16> xfFormats;
    qsizetype at = first->next;
    while (true) {
        auto r = record(at);
        if (!r)
            return damaged(m_path, QStringLiteral("a pasta termina no meio de um registro"));
        at = r->next;
        const QByteArrayView d = r->data;
        if (r->type == Eof)
            break;
        switch (r->type) {
        case FilePass: return passwordProtected(m_path, QStringLiteral("registro FILEPASS"));
        case DateMode: m_date1904 = d.size() >= 2 && d[0] == 1; break;
        case Window1:
            if (d.size() >= 12)
                active = qFromLittleEndian<quint16>(d.data() + 10);
            break;
        case BoundSheet: {
            if (d.size() < 8)
                return damaged(m_path, QStringLiteral("registro BOUNDSHEET curto"));
            Segments s;
            s.add(d.sliced(6));
            const quint8 count = s.u8();
            const quint8 flags = s.u8();
            SheetEntry e;
            e.name = s.chars(count, (flags & 0x01) != 0);
            e.offset = qFromLittleEndian<quint32>(d.data());
            // Hidden, very hidden, or not a worksheet (charts, macros).
            e.hidden = (quint8(d[4]) & 0x03) != 0 || quint8(d[5]) != 0;
            sheets.push_back(e);
            break;
        }
        case Format: {
            Segments s;
            s.add(d);
            const quint16 id = s.u16();
            m_formats.insert(id, s.string(false));
            break;
        }
        case Xf:
            if (d.size() >= 4)
                xfFormats.push_back(qFromLittleEndian<quint16>(d.data() + 2));
            break;
        case Sst: {
            qsizetype next = 0;
            Segments s = withContinues(*r, &next);
            at = next;
            s.u32();
            const quint32 unique = s.u32();
            m_strings.reserve(std::min<quint32>(unique, 1'000'000));
            for (quint32 i = 0; i < unique && !s.failed(); ++i)
                m_strings.push_back(s.string(true));
            if (s.failed())
                return damaged(m_path, QStringLiteral("tabela de textos incompleta"));
            break;
        }
        default: break;
        }
    }
    for (quint16 id : xfFormats)
        m_dateXf.push_back(isDateFormat(id, m_formats.value(id)));

    QStringList names;
    QList<bool> hidden;
    for (const SheetEntry& e : sheets) {
        names << e.name;
        hidden << e.hidden;
    }
    if (names.isEmpty())
        return damaged(m_path, QStringLiteral("a pasta de trabalho não tem planilhas"));
    const int index = sheetToRead(active, hidden);
    if (index < 0)
        return damaged(m_path, QStringLiteral("todas as planilhas estão ocultas"));
    Sheet sheet;
    sheet.setName(names[index]);
    sheet.setSheetNames(names);
    if (auto e = readSheet(qsizetype(sheets[size_t(index)].offset), sheet))
        return *e;
    return sheet;
}

} // namespace

Result<Sheet> readXls(const QString& path, const QByteArray& data)
{
    CompoundFile file;
    if (auto e = file.parse(data))
        return damaged(path, *e);
    const QStringList streams = file.streams();
    auto has = [&](const char* name) {
        return streams.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    // An Office package saved with a password is an encrypted stream inside this container.
    if (has("EncryptedPackage") || has("EncryptionInfo"))
        return passwordProtected(path, QStringLiteral("pacote criptografado"));
    QByteArray workbook;
    if (has("Workbook")) {
        if (auto e = file.stream(QStringLiteral("Workbook"), &workbook))
            return damaged(path, *e);
    } else if (has("Book")) {
        if (auto e = file.stream(QStringLiteral("Book"), &workbook))
            return damaged(path, *e);
    } else {
        return notASpreadsheet(path, QStringLiteral("o contêiner OLE2 não tem pasta de trabalho"));
    }
    return Reader(path, workbook).read();
}

} // namespace arvo::sheetio
