#pragma once

#include <QString>

namespace arvo {

/// Text bound as a LIKE pattern matches itself: "%", "_" and "\" are escaped.
inline QString likeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace arvo
