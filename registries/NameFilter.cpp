#include "registries/NameFilter.h"

#include "core/InputHelpers.h"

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

QString nameFieldText(const QString& text)
{
    // Accented letters lose their accents first, so only what has no plain form is dropped.
    QString plain = withoutAccents(text);
    plain.replace(QChar(0x00F1), QLatin1Char('n')).replace(QChar(0x00D1), QLatin1Char('N'));
    plain.replace(QChar(0x00FD), QLatin1Char('y')).replace(QChar(0x00DD), QLatin1Char('Y'));
    QString out;
    out.reserve(plain.size());
    for (QChar c : plain)
        if (!isDiscardedNameCharacter(c))
            out += c;
    return out.toUpper();
}

} // namespace arvo
