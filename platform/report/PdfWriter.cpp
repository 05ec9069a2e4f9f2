/*
 * Writes a PDF 1.4 file directly, object by object. Text and lines are given in device pixels at
 * the page resolution, and TrueType fonts are embedded as subsets. Fonts are registered with
 * addFont and chosen with setFont; drawText and drawLine then draw on the current page, which
 * newPage and finish close into a compressed content stream and a page object. Text is shaped from
 * cached glyphs and measured pair kerning, or else through QTextLayout, and every glyph drawn is
 * recorded with its width and meaning. finish writes the fonts, objects 1 to 4, the
 * cross-reference table and the trailer.
 */
#include "platform/report/PdfWriter.h"

#include "platform/report/Report.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace arvo::report {

namespace {

// ---------------------------------------------------------------------------------------------
// Output helpers

/// A number with at most three decimals, as PDF content wants it ("12.5", "-3", "0.125").
void appendNumber(QByteArray& out, double value)
{
    // Non-finite values are written as 0. Values are rounded to thousandths and trailing zeros
    // dropped: 12.5 gives 12500, so "12.5"; -0.1254 gives -125, so "-0.125". A small negative that
    // rounds to 0 prints as "0", with no sign.
    if (!std::isfinite(value))
        value = 0;
    long long scaled = std::llround(value * 1000.0);
    char buf[40];
    int n = 0;
    if (scaled < 0) {
        buf[n++] = '-';
        scaled = -scaled;
    }
    long long whole = scaled / 1000;
    const int fraction = int(scaled % 1000);
    char digits[24];
    int d = 0;
    do {
        digits[d++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (d > 0)
        buf[n++] = digits[--d];
    if (fraction != 0) {
        buf[n++] = '.';
        buf[n++] = char('0' + fraction / 100);
        if (fraction % 100 != 0) {
            buf[n++] = char('0' + fraction / 10 % 10);
            if (fraction % 10 != 0)
                buf[n++] = char('0' + fraction % 10);
        }
    }
    out.append(buf, n);
}

void appendHex4(QByteArray& out, quint32 value)
{
    // Writes the low 16 bits as four upper-case hex digits, so 0x41 gives "0041"; higher bits are
    // ignored.
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                       hex[value & 15]};
    out.append(b, 4);
}

/// A text string of the document information: UTF-16BE with its byte-order mark, in hex.
QByteArray textString(const QString& text)
{
    // Each UTF-16 code unit becomes four hex digits, so a character outside the BMP goes in as its
    // surrogate pair: "Aé" gives <FEFF004100E9>.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

/// Deflated for a FlateDecode stream (qCompress puts the length in front of a zlib stream).
QByteArray deflated(const QByteArray& data)
{
    return qCompress(data, 3).mid(4);
}

quint16 be16(const QByteArray& b, qsizetype at)
{
    // Reading past the end yields 0 instead of failing, so a truncated table reads as zeros.
    return at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}

quint32 be32(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

void set32(QByteArray& b, qsizetype at, quint32 v)
{
    // Precondition: at + 4 must not exceed the size of b.
    qToBigEndian(v, b.data() + at);
}

quint32 tableChecksum(const QByteArray& data)
{
    // Adds the big-endian 32-bit words, wrapping around, and pads a tail of one to three bytes
    // with zeros. A 5-byte table adds its first word plus its fifth byte placed in the top byte.
    quint32 sum = 0;
    const qsizetype full = data.size() / 4 * 4;
    for (qsizetype i = 0; i < full; i += 4)
        sum += qFromBigEndian<quint32>(data.constData() + i);
    if (full < data.size()) {
        char last[4] = {0, 0, 0, 0};
        std::copy(data.constData() + full, data.constData() + data.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------
// TrueType program of an embedded font: the font's own tables, with the outlines of the glyphs
// the document does not use left out. Glyph numbers stay as they are (CIDToGIDMap /Identity).

struct FontProgram
{
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
    int numGlyphs = 0;
    bool longLoca = false;

    bool load(const QRawFont& raw)
    {
        head = raw.fontTable("head");
        hhea = raw.fontTable("hhea");
        maxp = raw.fontTable("maxp");
        hmtx = raw.fontTable("hmtx");
        loca = raw.fontTable("loca");
        glyf = raw.fontTable("glyf");
        cvt = raw.fontTable("cvt ");
        fpgm = raw.fontTable("fpgm");
        prep = raw.fontTable("prep");
        // The size checks cover the offsets read later: head up to byte 54, hhea up to 36, and
        // maxp up to 6.
        if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() ||
            glyf.isEmpty())
            return false;
        // maxp holds numGlyphs at offset 4, and head's indexToLocFormat at offset 50 is 1 for
        // 32-bit loca entries. Loading fails unless loca has numGlyphs + 1 entries of that width.
        numGlyphs = be16(maxp, 4);
        longLoca = be16(head, 50) == 1;
        return numGlyphs > 0 && loca.size() >= (numGlyphs + 1) * (longLoca ? 4 : 2);
    }

    // Kept at 16 or more so the width scale in writeFont never divides by zero.
    int unitsPerEm() const { return std::max<int>(16, be16(head, 18)); }

    // Short loca entries store half the byte offset, so entry 100 means byte 200 of glyf.
    qsizetype glyphStart(int g) const { return longLoca ? be32(loca, g * 4) : be16(loca, g * 2) * 2; }

    QByteArray glyphData(int g) const
    {
        if (g < 0 || g >= numGlyphs)
            return {};
        const qsizetype from = glyphStart(g), to = glyphStart(g + 1);
        // An empty glyph (its start equal to the next one's) or an offset past the end of glyf
        // gives no data.
        if (to <= from || to > glyf.size())
            return {};
        return glyf.mid(from, to - from);
    }

    /// The glyphs a composite glyph is made of.
    QList<int> components(const QByteArray& data) const
    {
        QList<int> out;
        // A negative contour count marks a composite glyph; its component records start after the
        // 10-byte glyph header.
        if (data.size() < 10 || qint16(be16(data, 0)) >= 0)
            return out;
        qsizetype at = 10;
        for (;;) {
            if (at + 4 > data.size())
                break;
            const quint16 flags = be16(data, at);
            out.append(be16(data, at + 2));
            at += 4;
            at += (flags & 0x0001) ? 4 : 2;   // arguments are words / bytes
            if (flags & 0x0008)
                at += 2;                      // a scale
            else if (flags & 0x0040)
                at += 4;                      // an x and y scale
            else if (flags & 0x0080)
                at += 8;                      // a two by two matrix
            if (!(flags & 0x0020))            // more components
                break;
        }
        return out;
    }

    QByteArray subset(const std::vector<quint8>& used) const
    {
        // keep becomes the used glyphs plus every glyph they are composed of, starting from glyph
        // 0. An accented glyph built from a base and an accent keeps all three. A glyph already
        // kept is not expanded again, so components that refer back to each other still end.
        std::vector<quint8> keep(size_t(numGlyphs), 0);
        QList<int> pending{0}; // .notdef always
        for (int g = 0; g < numGlyphs && g < int(used.size()); ++g)
            if (used[size_t(g)])
                pending.append(g);
        while (!pending.isEmpty()) {
            const int g = pending.takeLast();
            if (g < 0 || g >= numGlyphs || keep[size_t(g)])
                continue;
            keep[size_t(g)] = 1;
            pending += components(glyphData(g));
        }
        QByteArray newGlyf, newLoca;
        // Every glyph keeps a loca entry, so glyph numbers are unchanged. A dropped glyph gets
        // zero length because its start equals the next glyph's. Offsets are always 32-bit, as the
        // head change below declares, and each kept glyph is padded to four bytes.
        for (int g = 0; g < numGlyphs; ++g) {
            put32(newLoca, quint32(newGlyf.size()));
            if (!keep[size_t(g)])
                continue;
            newGlyf += glyphData(g);
            while (newGlyf.size() % 4 != 0)
                newGlyf += '\0';
        }
        put32(newLoca, quint32(newGlyf.size()));
        // Metrics of the glyphs left out are zeroed too: the widths the PDF uses are its own.
        QByteArray newHmtx = hmtx;
        // hhea's numberOfHMetrics: that many 4-byte entries come first, then 2-byte side bearings.
        // With 100 long entries, glyph 120 sits at 400 + 40 = 440.
        const int longMetrics = be16(hhea, 34);
        for (int g = 0; g < numGlyphs; ++g) {
            if (keep[size_t(g)])
                continue;
            const qsizetype at = g < longMetrics ? g * 4 : longMetrics * 4 + (g - longMetrics) * 2;
            const qsizetype bytes = g < longMetrics ? 4 : 2;
            if (at + bytes <= newHmtx.size())
                std::fill(newHmtx.begin() + at, newHmtx.begin() + at + bytes, '\0');
        }
        QByteArray newHead = head;
        set32(newHead, 8, 0);                               // checkSumAdjustment, set below
        newHead[50] = 0;                                    // indexToLocFormat: long offsets
        newHead[51] = 1;

        struct Table { const char* tag; QByteArray data; };
        QList<Table> tables;
        auto add = [&](const char* tag, const QByteArray& data) {
            if (!data.isEmpty())
                tables.append({tag, data});
        };
        // In the order of their tags, as the table directory wants them.
        add("cvt ", cvt);
        add("fpgm", fpgm);
        add("glyf", newGlyf);
        add("head", newHead);
        add("hhea", hhea);
        add("hmtx", newHmtx);
        add("loca", newLoca);
        add("maxp", maxp);
        add("prep", prep);
        const int count = int(tables.size());
        // power is the largest power of two not above count, and log2 is its exponent. Nine tables
        // give 8 and 3, so the header holds 128, 3 and 144 - 128 = 16.
        int power = 1, log2 = 0;
        while (power * 2 <= count) {
            power *= 2;
            ++log2;
        }
        QByteArray out;
        put32(out, 0x00010000);
        put16(out, quint16(count));
        put16(out, quint16(power * 16));
        put16(out, quint16(log2));
        put16(out, quint16(count * 16 - power * 16));
        // Table data begins after the 12-byte header and one 16-byte directory entry per table;
        // each table starts on a four-byte boundary.
        quint32 offset = quint32(12 + 16 * count);
        qsizetype headAt = -1;
        for (const Table& t : tables) {
            out.append(t.tag, 4);
            put32(out, tableChecksum(t.data));
            put32(out, offset);
            put32(out, quint32(t.data.size()));
            if (qstrcmp(t.tag, "head") == 0)
                headAt = offset;
            offset += quint32((t.data.size() + 3) / 4 * 4);
        }
        for (const Table& t : tables) {
            out += t.data;
            while (out.size() % 4 != 0)
                out += '\0';
        }
        // headAt is the head table's offset within the output, and byte 8 of head is still zero
        // here. checkSumAdjustment is therefore computed from the checksum of the whole font, as
        // the TrueType format defines it.
        if (headAt >= 0)
            set32(out, headAt + 8, 0xB1B0AFBA - tableChecksum(out));
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Fonts of the document

struct PdfFont
{
    // One embedded font for one face at every size. Its glyph numbers, widths and meanings feed
    // the W array, the ToUnicode map and the subset in writeFont.
    QRawFont raw;
    QString key;
    FontProgram program;
    int firstObject = 0;          ///< Type0 font; then CIDFont, descriptor, program, ToUnicode
    std::vector<float> widths;    ///< by glyph, in thousandths of the em; NaN when unused
    QHash<quint32, QString> text; ///< the characters each used glyph stands for

    // A glyph counts as used once use() has given it a width; glyphs past the vector, or with NaN,
    // do not.
    bool used(quint32 glyph) const { return glyph < widths.size() && !std::isnan(widths[glyph]); }

    /// `advance` is in device pixels at font size `size`. A glyph drawn for two characters
    /// (a blank and a no-break space) reads back as the lower one.
    void use(quint32 glyph, double advance, double size, const QString& meaning)
    {
        // For a glyph already recorded, only its meaning can change, and only toward a single
        // character. A single lower character replaces the stored one: U+0020 wins over U+00A0. A
        // stored ligature meaning yields to any single character.
        if (used(glyph)) {
            QString& known = text[glyph];
            if (known != meaning && meaning.size() == 1 && (known.size() != 1 || meaning < known))
                known = meaning;
            return;
        }
        if (glyph >= widths.size())
            widths.resize(size_t(glyph) + 1, std::numeric_limits<float>::quiet_NaN());
        // Widths are stored in thousandths of the em: a 20 px advance at size 40 px stores 500.
        widths[glyph] = float(advance * 1000.0 / size);
        text.insert(glyph, meaning);
    }
};

QString fontKey(const QRawFont& raw)
{
    // One embedded font serves every size of the face.
    return raw.familyName() + u'|' + raw.styleName() + u'|' + QString::number(raw.weight()) + u'|' +
           QString::number(int(raw.style()));
}

// The six-letter tag is the index in base 26 with the last letter lowest: index 0 gives "AAAAAA",
// 27 gives "AAAABB". Family "My Face", style Bold becomes "MyFace-Bold", because only ASCII
// letters, digits and "-" are kept.
QByteArray postScriptName(const QRawFont& raw, int index)
{
    QString name = raw.familyName();
    const QString style = raw.styleName();
    if (!style.isEmpty() && style != QLatin1String("Book") && style != QLatin1String("Regular"))
        name += u'-' + style;
    QByteArray clean;
    for (const QChar c : name)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-'))
            clean += char(c.unicode());
    if (clean.isEmpty())
        clean = "Font";
    // A subset font's name starts with six capital letters and "+".
    QByteArray tag(6, 'A');
    for (int i = 5, v = index; i >= 0 && v > 0; --i, v /= 26)
        tag[i] = char('A' + v % 26);
    return tag + '+' + clean;
}

// ---------------------------------------------------------------------------------------------
// Shaping. Latin text with common punctuation is shaped from the font's character map, advances
// and the kerning of each pair of characters as Qt's shaper gives it (measured once per pair);
// anything else goes through QTextLayout, as QPainter would draw it.

constexpr char16_t kSimpleLimit = 0x20C1; // up to the currency signs
// A hundredth of a pixel: below it a glyph is taken to follow on the previous one (widths of
// one face at two sizes differ by such rounding).
constexpr double kNegligible = 0.01;
// NaN marks a pair not measured yet; infinity marks a pair the shaper turns into something other
// than two glyphs.
constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
constexpr float kNotPairwise = std::numeric_limits<float>::infinity();

/// Latin letters, dashes, quotes, bullets, ellipsis, primes, angle quotes and currency signs:
/// characters the shaper only kerns (the soft hyphen it hides; the fraction slash it shapes).
bool simpleChar(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x250 && c != 0xAD) ||
           (c >= 0x2010 && c <= 0x2026) || (c >= 0x2030 && c <= 0x203A) ||
           (c >= 0x20A0 && c < kSimpleLimit);
}

// One glyph placed in a line, with its coordinates in device pixels.
struct Placed
{
    int font = -1; ///< index into the document's fonts
    quint32 glyph = 0;
    double x = 0; ///< from the start of the line
    double y = 0; ///< from the baseline, down
    double size = 0; ///< font size in device pixels
};

struct Shaped
{
    bool ok = true;
    double width = 0;  ///< natural width, blanks at the end included as the painter counts them
    double ascent = 0;
    double height = 0; ///< ascent + descent
    QList<Placed> glyphs;
};

// A font registered by addFont, with caches filled lazily while text is drawn.
struct Face
{
    QFont font;     ///< resolved for the device
    QRawFont raw;
    int pdfFont = -1;
    double size = 0; ///< pixels
    double ascent = 0, height = 0;
    // Indexed by UTF-16 code unit below kSimpleLimit and filled by glyphFor. Glyph 0 means the
    // face has no single glyph for that character.
    std::array<quint32, kSimpleLimit> glyphOf{};
    std::array<float, kSimpleLimit> advanceOf{};
    std::array<bool, kSimpleLimit> known{};
    std::array<bool, kSimpleLimit> told{}; ///< the character's glyph is marked used in the PDF font
    // 256 x 256 entries indexed by a * 256 + b.
    std::vector<float> kern; ///< pairs of characters below 0x100, kUnknown until measured
    QHash<quint32, float> kernWide;
    // Complex shaping is cached per text, failures included, so the same string is never shaped
    // twice.
    QHash<QString, Shaped> complex;
};

} // namespace

struct PdfDocument::Private
{
    QFile file;
    qint64 written = 0;
    bool ioFailed = false;
    bool unsupported = false;
    QSizeF pagePoints;
    int resolution = 300;
    QImage device; ///< fonts are resolved for this: the resolution of the pages
    QString title, creator;

    // The size of this vector is the next free object number. Objects 1 to 4 (catalog, page tree,
    // resources, information) are written last by finish, but their numbers are fixed so pages can
    // refer to them early.
    std::vector<qint64> offsets{0, 0, 0, 0, 0}; ///< by object number; 1-4 are fixed
    QList<int> pageObjects;
    QByteArray page;
    bool inPage = false, inText = false;
    int textFont = -1; ///< font selected in the content, -1 unknown
    double textSize = 0;
    double lineWidth = 1;

    QList<PdfFont> fonts;
    QList<Face> faces;
    int face = -1;
    Shaped scratch; ///< the simple shaping of the text being drawn

    int reserve(int count)
    {
        // Returns the first of count new object numbers; their offsets are filled in when they are
        // written.
        const int first = int(offsets.size());
        offsets.resize(offsets.size() + size_t(count), 0);
        return first;
    }

    void write(const QByteArray& bytes)
    {
        // After the first failed write nothing more is written. finish reports the failure.
        if (ioFailed)
            return;
        if (file.write(bytes) != bytes.size())
            ioFailed = true;
        written += bytes.size();
    }

    void beginObject(int number)
    {
        // This byte position is what the cross-reference table records for the object.
        offsets[size_t(number)] = written;
        write(QByteArray::number(number) + " 0 obj\n");
    }

    void writeObject(int number, const QByteArray& body)
    {
        beginObject(number);
        write(body);
        write("\nendobj\n");
    }

    void writeStream(int number, const QByteArray& dictionary, const QByteArray& data)
    {
        // /Length is the length of the compressed bytes, the ones actually written.
        const QByteArray packed = deflated(data);
        beginObject(number);
        write("<< " + dictionary + " /Filter /FlateDecode /Length " +
              QByteArray::number(packed.size()) + " >>\nstream\n");
        write(packed);
        write("\nendstream\nendobj\n");
    }

    int fontFor(const QRawFont& raw)
    {
        // Faces with the same key share one PdfFont. If a face's tables cannot be loaded, the
        // whole document becomes unsupported and -1 is returned.
        const QString key = fontKey(raw);
        for (int i = 0; i < fonts.size(); ++i)
            if (fonts[i].key == key)
                return i;
        PdfFont f;
        f.raw = raw;
        f.key = key;
        if (!f.program.load(raw)) {
            unsupported = true;
            return -1;
        }
        f.firstObject = reserve(5);
        fonts.append(std::move(f));
        return int(fonts.size() - 1);
    }

    // -- shaping

    bool glyphFor(Face& f, char16_t c)
    {
        // Each character is looked up once per face. A character without exactly one glyph caches
        // glyph 0 and a zero advance.
        if (!f.known[c]) {
            const QChar ch(c);
            quint32 glyph = 0;
            int count = 1;
            if (!f.raw.glyphIndexesForChars(&ch, 1, &glyph, &count) || count != 1)
                glyph = 0;
            QPointF advance;
            if (glyph != 0)
                f.raw.advancesForGlyphIndexes(&glyph, &advance, 1);
            f.glyphOf[c] = glyph;
            f.advanceOf[c] = float(advance.x());
            f.known[c] = true;
        }
        return f.glyphOf[c] != 0;
    }

    /// The kerning between two characters as the shaper applies it, or kNotPairwise when the
    /// pair becomes something else (a ligature).
    float pairKern(Face& f, char16_t a, char16_t b)
    {
        float* slot = nullptr;
        // Pairs of two characters below 0x100 use the flat table; other pairs use the hash, keyed
        // a << 16 | b.
        if (a < 0x100 && b < 0x100) {
            slot = &f.kern[size_t(a) * 0x100 + b];
            if (!std::isnan(*slot))
                return *slot;
        } else if (auto it = f.kernWide.constFind((quint32(a) << 16) | b); it != f.kernWide.cend()) {
            return *it;
        }
        float value = kNotPairwise;
        const QChar chars[2] = {QChar(a), QChar(b)};
        const QString pair(chars, 2);
        // The pair is laid out on the page device. The kerning is the second glyph's x minus the
        // first glyph's x and advance: for "AV", with A 30 wide and V at x 28, it is -2. Anything
        // but the same two glyphs on one baseline in one run gives kNotPairwise.
        QTextLayout layout(pair, f.font, &device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = line.isValid() ? layout.glyphRuns() : QList<QGlyphRun>();
        if (runs.size() == 1) {
            const QList<quint32> ids = runs.first().glyphIndexes();
            const QList<QPointF> at = runs.first().positions();
            if (ids.size() == 2 && ids[0] == f.glyphOf[a] && ids[1] == f.glyphOf[b] &&
                at[0].y() == at[1].y())
                value = float(at[1].x() - at[0].x() - f.advanceOf[a]);
        }
        if (slot)
            *slot = value;
        else
            f.kernWide.insert((quint32(a) << 16) | b, value);
        return value;
    }

    /// Characters of `text` one by one in Latin text: false when it needs the full shaper.
    bool shapeSimple(Face& f, const QString& text, Shaped& out)
    {
        const qsizetype n = text.size();
        // out is the reused scratch, so it is resized to the text and every entry overwritten. A
        // false return leaves it partly filled, and the caller then ignores it.
        out.glyphs.resize(n);
        double x = 0;
        char16_t previous = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            // Stops at the first character outside the simple set or without a glyph, and at any
            // pair that does not stay two glyphs.
            if (!simpleChar(c) || !glyphFor(f, c))
                return false;
            if (i > 0) {
                const float k = pairKern(f, previous, c);
                if (k == kNotPairwise)
                    return false;
                x += k;
            }
            out.glyphs[i] = {f.pdfFont, f.glyphOf[c], x, 0, f.size};
            x += f.advanceOf[c];
            previous = c;
        }
        out.width = x;
        out.ascent = f.ascent;
        out.height = f.height;
        return true;
    }

    /// Glyph runs of QTextLayout, with the characters each glyph stands for found from the
    /// fonts' character maps (the public API gives no clusters).
    Shaped shapeComplex(Face& f, const QString& text)
    {
        Shaped out;
        // ok stays false until the very end, so every early return reports failure.
        out.ok = false;
        QTextLayout layout(text, f.font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // A single unwrapped line must hold the whole text.
        if (!line.isValid() || line.textLength() < text.size())
            return out;
        QList<QGlyphRun> runs = layout.glyphRuns();
        // Runs are sorted by the x of their first glyph, so glyphs follow the text order.
        // Right-to-left runs are refused below.
        std::sort(runs.begin(), runs.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
            const QList<QPointF> pa = a.positions(), pb = b.positions();
            return (pa.isEmpty() ? 0 : pa.first().x()) < (pb.isEmpty() ? 0 : pb.first().x());
        });
        struct Drawn { int font; QRawFont raw; quint32 glyph; QPointF at; };
        QList<Drawn> items;
        for (const QGlyphRun& run : runs) {
            if (run.isRightToLeft() || run.glyphIndexes().contains(0u))
                return out; // right to left, or a character no font has
            // A run may come from a fallback font; it gets a PdfFont of its own.
            const int font = fontFor(run.rawFont());
            if (font < 0)
                return out;
            const QList<quint32> ids = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < ids.size(); ++i)
                items.append({font, run.rawFont(), ids[i], at[i]});
        }
        // The text is taken as code points, so a surrogate pair counts as one character.
        const QList<uint> chars = text.toUcs4();
        auto glyphOfChar = [](const QRawFont& raw, uint cp) -> quint32 {
            const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            const QList<quint32> g = raw.glyphIndexesForString(s);
            return g.size() == 1 ? g.first() : 0;
        };
        qsizetype next = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (next >= chars.size())
                return out;
            qsizetype take = 0;
            // A glyph is one character when its font maps that character to it. Otherwise it is a
            // ligature of 2 to 4 characters, ending where the next glyph's character begins. In
            // "office" with an "ffi" glyph, k=2 reaches "i", which does not map to the next glyph
            // ("c"); k=3 reaches "c", which does, so take is 3.
            if (glyphOfChar(items[i].raw, chars[next]) == items[i].glyph) {
                take = 1;
            } else {
                // A ligature: it ends where the next glyph's character starts.
                for (qsizetype k = 2; k <= 4 && next + k <= chars.size(); ++k) {
                    const bool last = i + 1 == items.size();
                    if ((last && next + k == chars.size()) ||
                        (!last && next + k < chars.size() &&
                         glyphOfChar(items[i + 1].raw, chars[next + k]) == items[i + 1].glyph)) {
                        take = k;
                        break;
                    }
                }
                if (take == 0)
                    return out;
            }
            QString meaning;
            for (qsizetype k = 0; k < take; ++k) {
                const char32_t cp = chars[next + k];
                meaning += QString::fromUcs4(&cp, 1);
            }
            next += take;
            quint32 glyph = items[i].glyph;
            QPointF advance;
            items[i].raw.advancesForGlyphIndexes(&glyph, &advance, 1);
            const double size = items[i].raw.pixelSize();
            // The glyph's own advance and its characters are recorded, so a ligature maps back to
            // all its characters in the ToUnicode map.
            fonts[items[i].font].use(glyph, advance.x(), size, meaning);
            // Layout positions are measured from the top of the line, so the ascent is subtracted
            // to give y relative to the baseline.
            out.glyphs.append({items[i].font, glyph, items[i].at.x(), items[i].at.y() - line.ascent(),
                               size});
        }
        // Every character must belong to a glyph, or the shaping is refused.
        if (next != chars.size())
            return out;
        out.ok = true;
        out.width = line.naturalTextWidth();
        out.ascent = line.ascent();
        out.height = line.ascent() + line.descent();
        return out;
    }

    // -- content

    void beginText()
    {
        if (!inText) {
            page += "BT\n";
            inText = true;
        }
    }

    void endText()
    {
        if (inText) {
            page += "ET\n";
            inText = false;
        }
    }

    void selectFont(int font, double size)
    {
        // No Tf is written when the font and size are unchanged; textFont -1 forces the next
        // selection.
        if (textFont == font && textSize == size)
            return;
        page += "/F";
        // Resource names /F1, /F2 and so on are the font index plus one, as finish lists them.
        page += QByteArray::number(font + 1);
        page += ' ';
        appendNumber(page, size);
        page += " Tf\n";
        textFont = font;
        textSize = size;
    }

    /// Glyphs from `from` to `to` (one font, one baseline) at their own positions: one text
    /// matrix, and a kerning number wherever a glyph does not follow on the previous one.
    void emitRun(const QList<Placed>& glyphs, qsizetype from, qsizetype to, double x, double y)
    {
        // Precondition: all glyphs from `from` to `to` share font, size and y.
        const PdfFont& font = fonts[glyphs[from].font];
        const double size = glyphs[from].size;
        selectFont(glyphs[from].font, size);
        // A full matrix per text: upright glyphs in the page's downward coordinates. Absolute
        // positions repeat from row to row, so they compress better than relative moves.
        page += "1 0 0 -1 ";
        appendNumber(page, x + glyphs[from].x);
        page += ' ';
        appendNumber(page, y + glyphs[from].y);
        page += " Tm";
        // What the glyph's width in the font leaves to move.
        auto stepBefore = [&](qsizetype i) {
            // Nonzero only where a glyph does not sit where the previous glyph's width leaves the
            // pen. A glyph at 30 after one at 10 with width 500 at size 40 gives 30 - 10 - 20 = 0.
            return glyphs[i].x - glyphs[i - 1].x - font.widths[glyphs[i - 1].glyph] * size / 1000.0;
        };
        bool kerned = false;
        for (qsizetype i = from + 1; i < to && !kerned; ++i)
            kerned = std::abs(stepBefore(i)) > kNegligible;
        // A plain Tj string when no step is noticeable; otherwise a TJ array with adjustments
        // between the hex strings.
        page += kerned ? "[<" : "<";
        for (qsizetype i = from; i < to; ++i) {
            if (kerned && i > from) {
                const double step = stepBefore(i);
                if (std::abs(step) > kNegligible) {
                    page += '>';
                    // TJ numbers are thousandths of the font size, subtracted from the position,
                    // hence the sign: a step of +0.4 px at size 40 writes -10.
                    appendNumber(page, -step * 1000.0 / size);
                    page += '<';
                }
            }
            appendHex4(page, glyphs[i].glyph);
        }
        page += kerned ? ">]TJ\n" : ">Tj\n";
    }

    void clip(const QRectF& r)
    {
        // Saves the graphics state first; drawText restores it with Q after the clipped text.
        page += "q ";
        appendNumber(page, r.x());
        page += ' ';
        appendNumber(page, r.y());
        page += ' ';
        appendNumber(page, r.width());
        page += ' ';
        appendNumber(page, r.height());
        page += " re W n\n";
    }

    void endPage()
    {
        if (!inPage)
            return;
        endText();
        // Two numbers are reserved: the contents stream and then the page object that points to
        // it.
        const int contents = reserve(2);
        writeStream(contents, {}, page);
        const int object = contents + 1;
        QByteArray body = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        appendNumber(body, pagePoints.width());
        body += ' ';
        appendNumber(body, pagePoints.height());
        body += "] /Resources 3 0 R /Contents " + QByteArray::number(contents) + " 0 R >>";
        writeObject(object, body);
        pageObjects.append(object);
        // Text state (inText) was closed by endText above; the buffer is kept for the next page.
        page.truncate(0); // keeps the buffer for the next page
        inPage = false;
    }

    void writeFont(int index)
    {
        PdfFont& f = fonts[index];
        const QByteArray name = postScriptName(f.raw, index);
        const int type0 = f.firstObject, cid = type0 + 1, descriptor = type0 + 2,
                  program = type0 + 3, toUnicode = type0 + 4;
        // Converts font units to thousandths of the em: with 2048 units per em, a value of 2048
        // writes 1000.
        const double unit = 1000.0 / f.program.unitsPerEm();

        // The W array groups consecutive used glyphs: used glyphs 3, 4, 5 and 9 give "[3 [w3 w4
        // w5] 9 [w9]]". Unused glyphs take /DW 0.
        QByteArray widths = "[";
        quint32 runEnd = 0;
        bool open = false;
        for (quint32 glyph = 0; glyph < f.widths.size(); ++glyph) {
            if (!f.used(glyph))
                continue;
            if (!open || glyph != runEnd) {
                if (open)
                    widths += "] ";
                widths += QByteArray::number(glyph) + " [";
                open = true;
            } else {
                widths += ' ';
            }
            appendNumber(widths, f.widths[glyph]);
            runEnd = glyph + 1;
        }
        if (open)
            widths += ']';
        widths += ']';

        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // One bfchar entry per used glyph that has a meaning, mapping it to its UTF-16 characters.
        QList<QByteArray> entries;
        for (quint32 glyph = 0; glyph < f.widths.size(); ++glyph) {
            const QString meaning = f.used(glyph) ? f.text.value(glyph) : QString();
            if (meaning.isEmpty())
                continue;
            QByteArray e = "<";
            appendHex4(e, glyph);
            e += "> <";
            for (const QChar c : meaning)
                appendHex4(e, c.unicode());
            e += ">\n";
            entries.append(e);
        }
        // Entries are written in blocks of at most 100, the most one bfchar block may hold.
        for (qsizetype i = 0; i < entries.size(); i += 100) {
            const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
            cmap += QByteArray::number(n) + " beginbfchar\n";
            for (qsizetype k = i; k < i + n; ++k)
                cmap += entries[k];
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

        const FontProgram& p = f.program;
        auto em = [&](qint16 v) {
            QByteArray out;
            appendNumber(out, v * unit);
            return out;
        };
        writeObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                               " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
                               " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
        writeObject(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             " /FontDescriptor " + QByteArray::number(descriptor) +
                             " 0 R /CIDToGIDMap /Identity /DW 0 /W " + widths + " >>");
        writeObject(descriptor,
                    "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" +
                        em(qint16(be16(p.head, 36))) + ' ' + em(qint16(be16(p.head, 38))) + ' ' +
                        em(qint16(be16(p.head, 40))) + ' ' + em(qint16(be16(p.head, 42))) +
                        "] /ItalicAngle 0 /Ascent " + em(qint16(be16(p.hhea, 4))) + " /Descent " +
                        em(qint16(be16(p.hhea, 6))) + " /CapHeight " + em(qint16(be16(p.hhea, 4))) +
                        " /StemV 80 /FontFile2 " + QByteArray::number(program) + " 0 R >>");
        // The subset keeps exactly the glyphs with widths, plus glyph 0 and the components of any
        // composite among them.
        std::vector<quint8> keep(f.widths.size());
        for (quint32 glyph = 0; glyph < f.widths.size(); ++glyph)
            keep[glyph] = f.used(glyph) ? 1 : 0;
        const QByteArray ttf = p.subset(keep);
        writeStream(program, "/Length1 " + QByteArray::number(ttf.size()), ttf);
        writeStream(toUnicode, {}, cmap);
    }
};

// Fonts and metrics are resolved on a 1 x 1 image at the page resolution, so every size is in
// device pixels. 300 dpi gives round(300 / 0.0254) = 11811 dots per metre. A file that cannot be
// opened only sets ioFailed; finish reports it.
PdfDocument::PdfDocument(const QString& path, const QSizeF& pagePoints, int resolution)
    : d(std::make_unique<Private>())
{
    d->pagePoints = pagePoints;
    d->resolution = resolution;
    d->device = QImage(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(resolution / 0.0254);
    d->device.setDotsPerMeterX(dotsPerMeter);
    d->device.setDotsPerMeterY(dotsPerMeter);
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        d->ioFailed = true;
    // The version line, followed by a comment line of high bytes so tools treat the file as
    // binary.
    d->write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::setTitle(const QString& title)
{
    d->title = title;
}

void PdfDocument::setCreator(const QString& creator)
{
    d->creator = creator;
}

// Returns an index into faces to pass to setFont. If the face's font could not be embedded,
// pdfFont is -1, and drawText with it draws nothing.
int PdfDocument::addFont(const QFont& font)
{
    Face f;
    f.font = QFont(font, &d->device);
    f.raw = QRawFont::fromFont(f.font);
    f.size = f.raw.pixelSize();
    f.pdfFont = d->fontFor(f.raw);
    const QFontMetricsF metrics(f.font, &d->device);
    f.ascent = metrics.ascent();
    // Centred on ascent plus descent, as QPainter::drawText() centres a line.
    f.height = metrics.ascent() + metrics.descent();
    // Every pair starts as unmeasured: 65536 entries per face.
    f.kern.assign(0x100 * 0x100, kUnknown);
    d->faces.append(std::move(f));
    return int(d->faces.size() - 1);
}

void PdfDocument::setFont(int handle)
{
    d->face = handle;
}

// Closes any open page, then starts the content with a transform from device pixels to points with
// y flipped. At 300 dpi that is 0.24 and -0.24, moved down by the page height so device (0,0) is
// the top left corner. The line width is written again because graphics state does not carry over
// between pages.
void PdfDocument::newPage()
{
    d->endPage();
    d->inPage = true;
    d->textFont = -1;
    // Device pixels, y downwards, as the painter's device has them.
    appendNumber(d->page, 72.0 / d->resolution);
    d->page += " 0 0 ";
    appendNumber(d->page, -72.0 / d->resolution);
    d->page += " 0 ";
    appendNumber(d->page, d->pagePoints.height());
    d->page += " cm\n2 J 2 j ";
    appendNumber(d->page, d->lineWidth);
    d->page += " w\n";
}

void PdfDocument::setLineWidth(double width)
{
    // Kept for later pages. On an open page the text object is closed first, since path state is
    // set outside text objects.
    d->lineWidth = width;
    if (d->inPage) {
        d->endText();
        appendNumber(d->page, width);
        d->page += " w\n";
    }
}

void PdfDocument::drawLine(const QPointF& from, const QPointF& to)
{
    // Drawing opens a first page on demand.
    if (!d->inPage)
        newPage();
    d->endText();
    QByteArray& p = d->page;
    appendNumber(p, from.x());
    p += ' ';
    appendNumber(p, from.y());
    p += " m ";
    appendNumber(p, to.x());
    p += ' ';
    appendNumber(p, to.y());
    p += " l S\n";
}

void PdfDocument::drawText(const QRectF& rect, Align align, const QString& original)
{
    if (!d->inPage)
        newPage();
    // Nothing is drawn for empty text, when no face is chosen, or once the document is
    // unsupported.
    if (original.isEmpty() || d->face < 0 || d->unsupported)
        return;
    Face& face = d->faces[d->face];
    if (face.pdfFont < 0)
        return;
    // A single line: line breaks and tabs read as blanks (copied only when there are some).
    const auto breaks = [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; };
    QString blanked;
    if (std::any_of(original.cbegin(), original.cend(), breaks)) {
        blanked = original;
        std::replace_if(blanked.begin(), blanked.end(), breaks, QChar(u' '));
    }
    const QString& text = blanked.isNull() ? original : blanked;

    Shaped& simple = d->scratch;
    const Shaped* shaped = &simple;
    // On the simple path each character's glyph is recorded in the PdfFont only the first time the
    // face draws that character.
    if (d->shapeSimple(face, text, simple)) {
        PdfFont& font = d->fonts[face.pdfFont];
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (!face.told[c]) {
                face.told[c] = true;
                font.use(simple.glyphs[i].glyph, face.advanceOf[c], face.size, QString(text.at(i)));
            }
        }
    } else {
        // A complex result that failed makes the whole document unsupported, and this text is
        // dropped.
        auto it = face.complex.find(text);
        if (it == face.complex.end())
            it = face.complex.insert(text, d->shapeComplex(face, text));
        if (!it->ok) {
            d->unsupported = true;
            return;
        }
        shaped = &*it;
    }
    if (shaped->glyphs.isEmpty())
        return;

    // In a rect 100 wide, a text 60 wide starts at 40 for Right and at 20 for Center. Vertically,
    // ascent plus descent is centred: a height of 30 in a rect 50 high starts 10 down.
    double xoff = 0;
    if (align == Align::Right)
        xoff = rect.width() - shaped->width;
    else if (align == Align::Center)
        xoff = (rect.width() - shaped->width) / 2;
    const double yoff = (rect.height() - shaped->height) / 2;
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, shaped->width, shaped->height);
    // A clip is written only when the text would leave the rect. The q ... Q pair around it also
    // discards the font selection, hence textFont -1.
    const bool clipped = !rect.contains(bounds);
    if (clipped) {
        d->endText();
        d->clip(rect);
        d->textFont = -1;
    }
    d->beginText();
    // The painter places a line on a grid of 1/64 pixel; so does this.
    auto grid = [](double v) { return std::floor(v * 64.0 + 0.5) / 64.0; };
    const double x = grid(rect.x() + xoff), baseline = grid(rect.y() + yoff + shaped->ascent);
    const QList<Placed>& glyphs = shaped->glyphs;
    qsizetype from = 0;
    // A new run starts wherever the font, size or baseline offset changes; each run becomes one Tj
    // or TJ.
    for (qsizetype i = 1; i <= glyphs.size(); ++i) {
        if (i == glyphs.size() || glyphs[i].font != glyphs[from].font ||
            glyphs[i].size != glyphs[from].size || glyphs[i].y != glyphs[from].y) {
            d->emitRun(glyphs, from, i, x, baseline);
            from = i;
        }
    }
    if (clipped) {
        d->endText();
        d->page += "Q\n";
        d->textFont = -1;
    }
}

bool PdfDocument::supported() const
{
    return !d->unsupported;
}

Status PdfDocument::finish()
{
    // A document with nothing drawn still gets one empty page.
    if (d->pageObjects.isEmpty() && !d->inPage)
        newPage();
    d->endPage();
    // Fonts are written last because their widths and glyph sets are complete only once all text
    // is drawn.
    for (int i = 0; i < d->fonts.size(); ++i)
        d->writeFont(i);
    QByteArray fonts;
    for (int i = 0; i < d->fonts.size(); ++i)
        fonts += "/F" + QByteArray::number(i + 1) + ' ' + QByteArray::number(d->fonts[i].firstObject) +
                 " 0 R ";
    d->writeObject(3, "<< /Font << " + fonts + ">> /ProcSet [/PDF /Text] >>");
    QByteArray kids;
    for (int page : std::as_const(d->pageObjects))
        kids += QByteArray::number(page) + " 0 R ";
    d->writeObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          QByteArray::number(d->pageObjects.size()) + " >>");
    d->writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const QByteArray stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    d->writeObject(4, "<< /Title " + textString(d->title) + " /Creator " + textString(d->creator) +
                          " /CreationDate (D:" + stamp + "Z) >>");
    // The table lists object 0 as the head of the free list, then every object's 10-digit byte
    // offset in number order.
    const qint64 xref = d->written;
    QByteArray table = "xref\n0 " + QByteArray::number(d->offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < d->offsets.size(); ++i)
        table += QByteArray::number(d->offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(d->offsets.size()) +
             " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    d->write(table);
    d->file.close();
    // Any failure to open or write the file shows up here, after the file is closed.
    if (d->ioFailed)
        return Error{QStringLiteral("Não foi possível gravar o arquivo %1.").arg(d->file.fileName()), {}};
    return {};
}

} // namespace arvo::report
