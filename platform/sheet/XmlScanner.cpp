/*
 * A minimal pull tokenizer over an in-memory XML buffer that returns Start, End, Text, Done or
 * Invalid tokens. next() either slices raw text up to the next '<' or hands off to readTag().
 * readTag() skips processing instructions and comments, returns CDATA as text, rejects DTDs, and
 * parses tags and attributes into views over the buffer, dropping any prefix from names. m_depth
 * counts open elements, and a self-closing tag yields its Start and then, on the next call, an End
 * through m_pendingEnd. The first error is kept and every later call returns Invalid.
 * elementText() and skipElement() consume the rest of the current element by watching m_depth.
 */
#include "platform/sheet/XmlScanner.h"

#include <cstring>

namespace arvo {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// "r:id" gives "id". The last colon is used, so "a:b:c" gives "c".
QByteArrayView localName(QByteArrayView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

} // namespace

// Only the first failure is kept, with the byte offset where scanning stood.
XmlScanner::Token XmlScanner::fail(const char* why)
{
    if (m_error.isEmpty())
        m_error = QString::fromLatin1(why) + QStringLiteral(" (byte %1)").arg(m_pos);
    return Token::Invalid;
}

XmlScanner::Token XmlScanner::next()
{
    if (!m_error.isEmpty())
        return Token::Invalid;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        --m_depth;
        return Token::End;
    }
    const qsizetype n = m_data.size();
    // Running out of data counts as Done only when every element has closed.
    if (m_pos >= n)
        return m_depth == 0 ? Token::Done : fail("o documento termina com elementos abertos");
    if (m_data[m_pos] != '<') {
        const char* start = m_data.data() + m_pos;
        const void* lt = std::memchr(start, '<', size_t(n - m_pos));
        const qsizetype end = lt ? static_cast<const char*>(lt) - m_data.data() : n;
        // Raw text up to the next '<' or the end of the data; entities are not expanded here.
        m_text = m_data.sliced(m_pos, end - m_pos);
        m_pos = end;
        return Token::Text;
    }
    return readTag();
}

XmlScanner::Token XmlScanner::readTag()
{
    const qsizetype n = m_data.size();
    const QByteArrayView rest = m_data.sliced(m_pos);
    if (rest.startsWith("<?")) {
        const qsizetype end = m_data.indexOf("?>", m_pos);
        if (end < 0)
            return fail("instrução sem fim");
        m_pos = end + 2;
        return next();
    }
    if (rest.startsWith("<!--")) {
        const qsizetype end = m_data.indexOf("-->", m_pos);
        if (end < 0)
            return fail("comentário sem fim");
        m_pos = end + 3;
        return next();
    }
    if (rest.startsWith("<![CDATA[")) {
        const qsizetype end = m_data.indexOf("]]>", m_pos);
        if (end < 0)
            return fail("CDATA sem fim");
        // Handed out raw: decode() leaves text without "&" as it is.
        m_text = m_data.sliced(m_pos + 9, end - m_pos - 9);
        m_pos = end + 3;
        // decode() would expand an "&" that CDATA must keep literal, so such CDATA is refused.
        if (m_text.contains('&'))
            return fail("CDATA com \"&\" não é aceito");
        return Token::Text;
    }
    if (rest.startsWith("<!"))
        return fail("declaração de tipo de documento não é aceita");

    const bool closing = rest.size() > 1 && rest[1] == '/';
    qsizetype p = m_pos + (closing ? 2 : 1);
    const qsizetype nameStart = p;
    while (p < n && !isSpace(m_data[p]) && m_data[p] != '>' && m_data[p] != '/')
        ++p;
    if (p >= n || p == nameStart)
        return fail("marca incompleta");
    m_name = localName(m_data.sliced(nameStart, p - nameStart));
    if (closing) {
        while (p < n && isSpace(m_data[p]))
            ++p;
        if (p >= n || m_data[p] != '>')
            return fail("marca de fim incompleta");
        m_pos = p + 1;
        // An end tag with no open element drives depth below zero.
        if (--m_depth < 0)
            return fail("marca de fim sem início");
        return Token::End;
    }
    // Cleared per start tag, so attribute() always refers to the latest Start.
    m_attributes.clear();
    for (;;) {
        while (p < n && isSpace(m_data[p]))
            ++p;
        if (p >= n)
            return fail("marca incompleta");
        if (m_data[p] == '>') {
            m_pos = p + 1;
            ++m_depth;
            return Token::Start;
        }
        if (m_data[p] == '/') {
            if (p + 1 >= n || m_data[p + 1] != '>')
                return fail("marca incompleta");
            m_pos = p + 2;
            ++m_depth;
            // The End is deferred to the next call, so callers see the same Start/End pair as for
            // an open-and-close tag.
            m_pendingEnd = true;
            return Token::Start;
        }
        const qsizetype attrStart = p;
        while (p < n && m_data[p] != '=' && !isSpace(m_data[p]) && m_data[p] != '>')
            ++p;
        const QByteArrayView attrName = m_data.sliced(attrStart, p - attrStart);
        while (p < n && isSpace(m_data[p]))
            ++p;
        if (p >= n || m_data[p] != '=')
            return fail("atributo sem valor");
        ++p;
        while (p < n && isSpace(m_data[p]))
            ++p;
        if (p >= n || (m_data[p] != '"' && m_data[p] != '\''))
            return fail("atributo sem aspas");
        const char quote = m_data[p];
        const qsizetype valueStart = ++p;
        // The value runs to the matching quote, may contain '>' and is kept undecoded.
        const void* q = std::memchr(m_data.data() + p, quote, size_t(n - p));
        if (!q)
            return fail("atributo sem fim");
        p = static_cast<const char*>(q) - m_data.data();
        m_attributes.emplace_back(localName(attrName), m_data.sliced(valueStart, p - valueStart));
        ++p;
    }
}

// Linear search by local name; the first match wins, and an empty view means absent.
QByteArrayView XmlScanner::attribute(QByteArrayView name) const
{
    for (const auto& [key, value] : m_attributes) {
        if (key == name)
            return value;
    }
    return {};
}

// Call right after a Start: depth is then that element's level. Text of nested elements is
// gathered too. For example, with m_depth 3 after <t>, its </t> drops m_depth to 2, which is below
// 3, so it returns. A scan failure returns what was gathered so far.
QString XmlScanner::elementText()
{
    QString out;
    const int depth = m_depth;
    while (true) {
        switch (next()) {
        case Token::Text: out += text(); break;
        case Token::End:
            if (m_depth < depth)
                return out;
            break;
        case Token::Start: break;
        case Token::Done:
        case Token::Invalid: return out;
        }
    }
}

// Uses the same depth test as elementText(), discarding everything up to and including the
// element's End.
void XmlScanner::skipElement()
{
    const int depth = m_depth;
    while (true) {
        const Token t = next();
        if ((t == Token::End && m_depth < depth) || t == Token::Done || t == Token::Invalid)
            return;
    }
}

// Text without '&' is converted directly. Otherwise the five named entities and numeric references
// such as "&#65;" or "&#x41;" are expanded. Numeric codes of 0 or beyond 0x10FFFF are dropped,
// unknown entities are copied as written, and an '&' with no later ';' copies the rest unchanged.
QString XmlScanner::decode(QByteArrayView raw)
{
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            bytes += raw[i];
            continue;
        }
        const qsizetype semi = raw.indexOf(';', i);
        if (semi < 0) {
            bytes += raw.sliced(i);
            break;
        }
        const QByteArrayView entity = raw.sliced(i + 1, semi - i - 1);
        if (entity == "lt")
            bytes += '<';
        else if (entity == "gt")
            bytes += '>';
        else if (entity == "amp")
            bytes += '&';
        else if (entity == "quot")
            bytes += '"';
        else if (entity == "apos")
            bytes += '\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") || entity.startsWith("#X")
                                  ? entity.sliced(2).toUInt(&ok, 16)
                                  : entity.sliced(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = char32_t(code);
                bytes += QString::fromUcs4(&c, 1).toUtf8();
            }
        } else {
            bytes += raw.sliced(i, semi - i + 1);
        }
        i = semi;
    }
    return QString::fromUtf8(bytes);
}

} // namespace arvo
