#include "registries/NameFilter.h"

namespace arvo {

namespace {

const QString& discarded()
{
    static const QString set = QStringLiteral(
        "0123456789'\"<>!@#$%¨&*()_-+={}[]?;:,.|/"
        "çÇ~^´`âÂàÀãÃéÉêÊèÈíÍîÎìÌæÆôòûùø£Øƒ"
        "áÁóúñÑªº¿®½¼ÓßÔÒõÕµþÚÛÙýÝ");
    return set;
}

} // namespace

bool isDiscardedNameCharacter(QChar c)
{
    return discarded().contains(c);
}

QString withoutDiscardedNameCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isDiscardedNameCharacter(c))
            out += c;
    return out;
}

} // namespace arvo
