#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace arvo {

/// A small pull scanner for the large machine-written XML parts of workbooks (sheet data,
/// shared strings), several times faster than QXmlStreamReader on them. It reads UTF-8 elements,
/// attributes, character data, CDATA and the predefined and numeric entities; it skips comments
/// and processing instructions, refuses document type declarations, and reports a document that
/// ends inside a tag or with elements still open. Names are local names (prefixes dropped).
class XmlScanner
{
public:
    enum class Token { Start, End, Text, Done, Invalid };

    explicit XmlScanner(QByteArrayView xml) : m_data(xml) {}

    Token next();
    /// The local name of the current Start or End.
    QByteArrayView name() const { return m_name; }
    /// The raw value of an attribute of the current Start (entities not decoded); empty when absent.
    QByteArrayView attribute(QByteArrayView localName) const;
    /// The current Text, entities decoded.
    QString text() const { return decode(m_text); }
    /// After a Start: the text of the element and of the elements inside it, up to its End.
    QString elementText();
    /// After a Start: everything up to and including its End.
    void skipElement();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    /// Where the scanner stands, in bytes from the start.
    qsizetype offset() const { return m_pos; }

    static QString decode(QByteArrayView raw);

private:
    Token fail(const char* why);
    Token readTag();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_pendingEnd = false;
    QByteArrayView m_name;
    QByteArrayView m_text;
    std::vector<std::pair<QByteArrayView, QByteArrayView>> m_attributes;
    QString m_error;
};

} // namespace arvo
