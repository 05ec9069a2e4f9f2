#include "platform/sheet/Sheet.h"

#include "platform/sheet/TextValues.h"


#include <cmath>

namespace arvo {

namespace {

const Sheet::Cell kEmpty;

QString numberText(double v)
{
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace

QDate dateFromSerial(double serial)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

double serialFromDate(const QDate& date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

QStringList Sheet::otherSheets() const
{
    QStringList others = m_sheetNames;
    others.removeOne(m_name);
    return others;
}

const Sheet::Cell& Sheet::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > int(m_rows.size()))
        return kEmpty;
    const auto& r = m_rows[size_t(row - 1)];
    if (column > int(r.size()))
        return kEmpty;
    return r[size_t(column - 1)];
}

void Sheet::set(int row, int column, Cell c)
{
    if (row < 1 || column < 1)
        return;
    if (int(m_rows.size()) < row)
        m_rows.resize(size_t(row));
    auto& r = m_rows[size_t(row - 1)];
    if (int(r.size()) < column)
        r.resize(size_t(column));
    r[size_t(column - 1)] = std::move(c);
    m_columns = std::max(m_columns, column);
}

bool Sheet::isEmpty(int row, int column) const
{
    const Cell& c = cell(row, column);
    return c.kind == Kind::Empty || (c.kind == Kind::Text && c.text.trimmed().isEmpty());
}

QString Sheet::text(int row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case Kind::Empty:
    case Kind::Unreadable: return QString(QLatin1String(""));
    case Kind::Text: return c.text;
    case Kind::Number: return numberText(c.number);
    case Kind::Date: return dateFromSerial(c.number).toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

double Sheet::number(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind == Kind::Number || c.kind == Kind::Date)
        return c.number;
    if (c.kind == Kind::Text)
        return amountFromText(c.text).value_or(0.0);
    return 0.0;
}

qint64 Sheet::integer(int row, int column) const
{
    return qint64(std::llround(number(row, column)));
}

std::optional<QDate> Sheet::date(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind == Kind::Date || (c.kind == Kind::Number && c.number > 0))
        return dateFromSerial(c.number);
    if (c.kind == Kind::Text)
        return dateFromText(c.text);
    return std::nullopt;
}

} // namespace arvo
