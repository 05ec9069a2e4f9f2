#include "platform/sheet/TextValues.h"

#include <QLocale>

namespace arvo {

namespace {

/// Digits grouped by `sep` in threes after a first group of one to three digits.
bool groupedInThousands(const QString& digits, QChar sep)
{
    const QStringList groups = digits.split(sep);
    if (groups.size() < 2 || groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    return true;
}

bool allDigits(const QString& s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

} // namespace

std::optional<double> amountFromText(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // Currency and signs may come in either order and on either side: "-R$ 5", "R$ -5", "5-".
    for (int pass = 0; pass < 2; ++pass) {
        if (t.startsWith(QLatin1String("R$"), Qt::CaseInsensitive))
            t = t.mid(2).trimmed();
        if (t.startsWith(u'-') || t.startsWith(u'+')) {
            negative = negative != (t.front() == u'-');
            t = t.mid(1).trimmed();
        } else if (t.endsWith(u'-') || t.endsWith(u'+')) {
            negative = negative != (t.back() == u'-');
            t.chop(1);
            t = t.trimmed();
        }
    }
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;

    // Scientific notation as some exporters write it ("1.5E+3").
    if (t.contains(u'e', Qt::CaseInsensitive)) {
        bool ok = false;
        const double v = QLocale::c().toDouble(t, &ok);
        if (!ok)
            return std::nullopt;
        return negative ? -v : v;
    }

    const qsizetype lastComma = t.lastIndexOf(u',');
    const qsizetype lastDot = t.lastIndexOf(u'.');
    QString integerPart = t;
    QString fraction;
    if (lastComma >= 0 && lastDot >= 0) {
        // Both separators: the last one is the decimal, the other groups thousands.
        const QChar decimal = lastComma > lastDot ? u',' : u'.';
        const QChar group = decimal == u',' ? u'.' : u',';
        const qsizetype at = std::max(lastComma, lastDot);
        integerPart = t.left(at);
        fraction = t.mid(at + 1);
        if (!groupedInThousands(integerPart, group))
            return std::nullopt;
        integerPart.remove(group);
    } else if (lastComma >= 0) {
        if (t.count(u',') == 1) {
            integerPart = t.left(lastComma);
            fraction = t.mid(lastComma + 1);
        } else {
            if (!groupedInThousands(t, u','))
                return std::nullopt;
            integerPart = t;
            integerPart.remove(u',');
        }
    } else if (lastDot >= 0) {
        const qsizetype dots = t.count(u'.');
        const bool leadingZero = t.startsWith(u'0') || t.startsWith(u'.');
        if (dots == 1 && (t.size() - lastDot - 1 != 3 || leadingZero)) {
            integerPart = t.left(lastDot);
            fraction = t.mid(lastDot + 1);
        } else {
            if (!groupedInThousands(t, u'.') || leadingZero)
                return std::nullopt;
            integerPart = t;
            integerPart.remove(u'.');
        }
    }
    if (integerPart.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");
    if (!allDigits(integerPart) || (!fraction.isEmpty() && !allDigits(fraction)))
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(
        fraction.isEmpty() ? integerPart : integerPart + u'.' + fraction, &ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<QDate> dateFromText(const QString& text)
{
    QString t = text.trimmed();
    // A time after the date is ignored: "10/05/2024 08:00", "2024-05-10T08:00:00".
    const qsizetype blank = t.indexOf(u' ');
    if (blank > 0)
        t.truncate(blank);
    if (t.size() > 10 && t.at(10) == u'T')
        t.truncate(10);
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    // Two-digit years are this century's: "10/05/24" is 2024, not 1924.
    const QDate shortYear = QDate::fromString(t, QStringLiteral("dd/MM/yy"));
    if (shortYear.isValid())
        return shortYear.addYears(100);
    return std::nullopt;
}

} // namespace arvo
