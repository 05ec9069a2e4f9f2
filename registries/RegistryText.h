#pragma once

#include <QString>

namespace arvo {

/// `text` cut to `width` characters, as a column of that width holds it.
inline QString fit(const QString& text, int width)
{
    return text.left(width);
}

/// A LIKE pattern that finds `text` anywhere, as typed: "%" + text + "%".
inline QString likeAnywhere(const QString& text)
{
    return u'%' + text + u'%';
}

} // namespace arvo
