#include "platform/sheet/SheetReaders.h"

#include <QFileInfo>

namespace arvo::sheetio {

Error damaged(const QString& path, const QString& detail)
{
    return Error{QStringLiteral("O arquivo %1 está danificado e não pôde ser lido.")
                     .arg(QFileInfo(path).fileName()),
                 detail};
}

Error notASpreadsheet(const QString& path, const QString& detail)
{
    return Error{QStringLiteral("O arquivo %1 não é uma planilha.").arg(QFileInfo(path).fileName()),
                 detail};
}

Error passwordProtected(const QString& path, const QString& detail)
{
    return Error{QStringLiteral("A planilha %1 está protegida por senha: salve-a sem senha e "
                                "importe de novo.")
                     .arg(QFileInfo(path).fileName()),
                 detail};
}

Error unsupportedFormat(const QString& path, const QString& format)
{
    return Error{QStringLiteral("O arquivo %1 está no %2, que não é lido: salve-o como .xlsx e "
                                "importe de novo.")
                     .arg(QFileInfo(path).fileName(), format),
                 {}};
}

bool isDateFormat(int formatId, const QString& code)
{
    if ((formatId >= 14 && formatId <= 22) || (formatId >= 27 && formatId <= 36) ||
        (formatId >= 45 && formatId <= 47) || (formatId >= 50 && formatId <= 58))
        return true;
    if (code.isEmpty())
        return false;
    bool quoted = false;
    bool bracket = false;
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            bracket = c != u']';
            continue;
        }
        switch (c.toLower().unicode()) {
        case '"': quoted = true; break;
        case '[': bracket = true; break;
        case '\\':
        case '_':
        case '*': ++i; break;
        case 'd':
        case 'y': date = true; break;
        case 'm': date = true; break;
        case 'h':
        case 's': time = true; break;
        case ';': return date; // the positive section decides
        default: break;
        }
    }
    // "mm:ss" or "h:mm" are durations and times, not dates.
    if (time && !code.contains(u'd', Qt::CaseInsensitive) && !code.contains(u'y', Qt::CaseInsensitive))
        return false;
    return date;
}

int sheetToRead(int active, const QList<bool>& hidden)
{
    if (active >= 0 && active < hidden.size() && !hidden[active])
        return active;
    for (qsizetype i = 0; i < hidden.size(); ++i) {
        if (!hidden[i])
            return int(i);
    }
    return -1;
}

double serialFromIsoText(const QString& text, bool* ok)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    *ok = d.isValid();
    if (!d.isValid())
        return 0;
    double serial = serialFromDate(d);
    // A time part, when there is one, is the day's fraction.
    if (text.size() > 11) {
        const QTime t = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            serial += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return serial;
}

} // namespace arvo::sheetio
