/*
 * Builds the finance reports: balances per account, account statements, the management summary
 * with its lateness bands, and the chart-of-accounts report, plus the text formats they display.
 * accountBalances is shared: it adds a yearly balance row's opening for a month to the cash-book
 * movements of a date range. Both accountStatement and managementSummary rely on it. Money is
 * added up in integer cents and turned back into reais only for display, so long sums do not
 * drift.
 */
#include "finance/FinanceReports.h"

#include "core/InputHelpers.h"
#include "finance/BankAccounts.h"
#include "finance/ReceivablesQuery.h"

#include <QLocale>

namespace arvo {

namespace {

// Converts reais to whole cents, for example 10.5 to 1050.
qint64 cents(const QVariant& v)
{
    return qRound64(v.toDouble() * 100.0);
}

} // namespace

Result<QHash<QString, qint64>> accountBalances(Db& db, int year, int month, const QDate& from,
                                               const QDate& through, const QString& conta)
{
    const bool one = !conta.isEmpty();
    Params p{{QStringLiteral("ano"), QString::number(year)}};
    if (one)
        p.insert(QStringLiteral("conta"), conta);
    auto rows = db.select(QStringLiteral("SELECT * FROM contascorrente_saldo WHERE ano = :ano")
                              + (one ? QStringLiteral(" AND conta = :conta") : QString()),
                          p);
    if (!rows)
        return rows.error();
    QHash<QString, qint64> out;
    // Several balance rows of the same account add up. balanceAt(month - 1) is taken as the
    // opening of `month`, for example balanceAt(2) for March.
    for (const Row& r : *rows)
        out[r.value(QStringLiteral("conta")).toString()] +=
            qRound64(MonthBalances::fromRow(r).balanceAt(month - 1) * 100.0);
    // Movements are added only for a valid range. The parameters are reused with the year dropped
    // and the account kept.
    if (from.isValid() && through >= from) {
        p.remove(QStringLiteral("ano"));
        p.insert(QStringLiteral("de"), from);
        p.insert(QStringLiteral("ate"), through);
        auto sums = db.select(QStringLiteral("SELECT conta, SUM(credito), SUM(debito) FROM financeiro "
                                             "WHERE data BETWEEN :de AND :ate")
                                  + (one ? QStringLiteral(" AND conta = :conta") : QString())
                                  + QStringLiteral(" GROUP BY conta"),
                              p);
        if (!sums)
            return sums.error();
        // Column 1 is the credit sum and column 2 the debit sum. For example, credit 100.00 and
        // debit -5.00 add 10000 - 0 cents.
        for (const Row& r : *sums) {
            // Each sum counts only when positive.
            const qint64 credit = std::max<qint64>(0, cents(r.value(1)));
            const qint64 debit = std::max<qint64>(0, cents(r.value(2)));
            out[r.value(0).toString()] += credit - debit;
        }
    }
    return out;
}

Result<AccountStatement> accountStatement(Db& db, const QDate& from, const QDate& to,
                                          const QString& conta)
{
    AccountStatement st;
    st.conta = conta;
    // The opening at `from` is the yearly balance at the start of that month plus the movements
    // from the 1st to the day before. For example, from March 15 adds March 1 to 14. From the 1st,
    // the end date falls before the start, so no movements are added.
    auto opening = accountBalances(db, from.year(), from.month(), QDate(from.year(), from.month(), 1),
                                   from.addDays(-1), conta);
    if (!opening)
        return opening.error();
    QHash<QString, qint64> balance = *opening;
    // With no account given, the opening is the total of every account's balance.
    for (qint64 v : balance)
        st.opening += double(v);
    st.opening /= 100.0;

    Params p{{QStringLiteral("de"), from}, {QStringLiteral("ate"), to}};
    QString sql = QStringLiteral("SELECT codigo, data, historico, doc, docorigem, conta, credito, debito "
                                 "FROM financeiro WHERE data BETWEEN :de AND :ate");
    if (!conta.isEmpty()) {
        sql += QStringLiteral(" AND conta = :conta");
        p.insert(QStringLiteral("conta"), conta);
    }
    sql += QStringLiteral(" ORDER BY data, tipo, doc, codigo");
    auto rows = db.select(sql, p);
    if (!rows)
        return rows.error();
    st.lines.reserve(rows->size());
    qint64 credits = 0, debits = 0;
    for (const Row& r : *rows) {
        AccountLine l;
        l.codigo = r.value(0).toLongLong();
        l.data = r.value(1).toDate();
        l.historico = r.value(2).toString();
        l.doc = r.value(3).toString();
        l.docorigem = r.value(4).toString();
        l.conta = r.value(5).toString();
        const qint64 c = cents(r.value(6));
        const qint64 d = cents(r.value(7));
        l.credito = c / 100.0;
        l.debito = d / 100.0;
        // Each account's running balance starts at its opening. operator[] starts an account
        // missing from the opening at 0.
        qint64& b = balance[l.conta];
        b += c - d;
        l.saldo = b / 100.0;
        credits += c;
        debits += d;
        st.lines.append(std::move(l));
    }
    st.totalCredit = credits / 100.0;
    st.totalDebit = debits / 100.0;
    return st;
}

QString ageingBandLabel(int band)
{
    // Bands 0 to 10 read "30" to "330", and band 11 reads "331".
    return QString::number(band == kAgeingBands - 1 ? 331 : 30 * (band + 1));
}

int ageingBand(int daysLate)
{
    // Above 30 days, (days - 1) / 30 is capped at 11. For example, 31 and 60 give band 1, 61 gives
    // band 2, 330 gives band 10, and 331 or 400 give band 11.
    if (daysLate <= 30)
        return 0;
    return std::min(kAgeingBands - 1, (daysLate - 1) / 30);
}

namespace {

// Band sums of one side, grouped in the server: -1 due ahead, 0 due today, 1..n days late.
Status readSide(Db& db, const QString& table, const QString& amount, const QDate& today,
                SummarySide& side)
{
    // DATEDIFF is positive when the due date has passed. Only unpaid rows with a due date count.
    // Grouping by lateness returns one sum per day count.
    auto rows = db.select(QStringLiteral("SELECT DATEDIFF(:hoje, vencto) AS late, SUM(%1) FROM %2 "
                                         "WHERE pgto IS NULL AND vencto IS NOT NULL GROUP BY late")
                              .arg(amount, table),
                          {{QStringLiteral("hoje"), today}});
    if (!rows)
        return rows.error();
    for (const Row& r : *rows) {
        const int late = r.value(0).toInt();
        const qint64 sum = cents(r.value(1));
        // Negative lateness is due ahead and zero is due today. Each positive lateness goes both
        // to the overdue total and to its band.
        if (late < 0) {
            side.ahead += sum;
        } else if (late == 0) {
            side.dueToday += sum;
        } else {
            side.overdue += sum;
            side.bands[ageingBand(late)] += sum;
        }
    }
    return {};
}

} // namespace

Result<ManagementSummary> managementSummary(Db& db, QDate today)
{
    if (!today.isValid()) {
        auto server = serverToday(db);
        if (!server)
            return server.error();
        today = *server;
    }
    ManagementSummary s;
    s.today = today;
    if (auto st = readSide(db, QStringLiteral("docreceber"), QStringLiteral("liquido"), today,
                           s.receivable);
        !st)
        return st.error();
    if (auto st = readSide(db, QStringLiteral("docpagar"), QStringLiteral("valor"), today, s.payable);
        !st)
        return st.error();
    // Bank balances run to today: the yearly row up to this month's start plus this month's
    // movements through today.
    auto balances = accountBalances(db, today.year(), today.month(),
                                    QDate(today.year(), today.month(), 1), today);
    if (!balances)
        return balances.error();
    auto accounts = db.select(QStringLiteral("SELECT conta FROM contascorrente"));
    if (!accounts)
        return accounts.error();
    // Account "CX", in any case, goes to cash and every other account to banks. An account with no
    // balance adds 0 through value(). A balance whose account is not in contascorrente is left
    // out.
    for (const Row& r : *accounts) {
        const QString conta = r.value(0).toString();
        (conta.compare(QStringLiteral("CX"), Qt::CaseInsensitive) == 0 ? s.cash : s.banks) +=
            balances->value(conta);
    }
    return s;
}

QString summaryMoney(qint64 c)
{
    // Zero and negative amounts both show "0.00".
    return c > 0 ? moneyForDisplay(c / 100.0) : QStringLiteral("0.00");
}

QString summaryShare(qint64 part, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("0.00");
    // For example, part 35 of total 100 gives "35.00".
    return QString::number(double(part) * 100.0 / double(total), 'f', 2);
}

QString signedMoney(qint64 c)
{
    if (c == 0)
        return QStringLiteral("0.00");
    // The sign is written apart and the absolute value formatted. For example, -27000 cents is "-"
    // followed by 270.00 formatted.
    return (c < 0 ? QStringLiteral("-") : QString()) + moneyForDisplay(std::abs(c) / 100.0);
}

Result<QList<ChartLine>> chartReport(Db& db, int month)
{
    auto rows = db.select(QStringLiteral("SELECT * FROM planocontas ORDER BY codigo"));
    if (!rows)
        return rows.error();
    QList<ChartLine> out;
    out.reserve(rows->size());
    for (const Row& r : *rows) {
        const MonthBalances b = MonthBalances::fromRow(r); // NULL reads as 0
        ChartLine l;
        l.codigo = r.value(QStringLiteral("codigo")).toString();
        l.descricao = r.value(QStringLiteral("descricao")).toString();
        // Months are 1-based while the credit and debit arrays are 0-based. balanceAt(month - 1)
        // is the opening and balanceAt(month) the close.
        l.previous = b.balanceAt(month - 1);
        l.credit = b.credit[month - 1];
        l.debit = b.debit[month - 1];
        l.current = b.balanceAt(month);
        out.append(l);
    }
    return out;
}

QString formatPhone(const QString& phone)
{
    QString s = phone;
    // Only spaces are removed. A number already holding parentheses or a dash has another length,
    // so it is returned as stored. For example, "98987654321" becomes "(98)98765-4321".
    s.remove(u' ');
    if (s.size() == 11)
        return u'(' + s.left(2) + u')' + s.mid(2, 5) + u'-' + s.mid(7, 4);
    if (s.size() == 10)
        return u'(' + s.left(2) + u')' + s.mid(2, 4) + u'-' + s.mid(6, 4);
    return phone;
}

} // namespace arvo
