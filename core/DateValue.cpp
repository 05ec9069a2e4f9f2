#include "core/DateValue.h"

#include <QDateTime>

namespace arvo {

namespace {

// Written by date parameters for an empty date; shown empty everywhere.
const QDate kEmptyDate(1899, 12, 30);

std::optional<QDate> realDate(QDate date)
{
    if (!date.isValid() || date == kEmptyDate)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> readDate(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return realDate(value.toDate());
    case QMetaType::QDateTime:
        return realDate(value.toDateTime().date());
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char('/'), QLatin1Char('-'));
        return realDate(QDate::fromString(text.left(10), Qt::ISODate));
    }
    default:
        return std::nullopt;
    }
}

QString dateForSql(std::optional<QDate> date)
{
    if (date)
        date = realDate(*date);
    return date ? date->toString(QStringLiteral("yyyy/MM/dd")) : QStringLiteral("0000/00/00");
}

QString longDate(const QDate& date)
{
    static const char* const months[] = {"janeiro", "fevereiro", "março",    "abril",
                                         "maio",    "junho",     "julho",    "agosto",
                                         "setembro", "outubro",  "novembro", "dezembro"};
    return QStringLiteral("%1 de %2 de %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(months[date.month() - 1]))
        .arg(date.year());
}

} // namespace arvo
