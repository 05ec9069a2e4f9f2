/*
 * Rebuilds one month's credit and debit columns (credN/debN) from the cash book: those of the
 * yearly account balance rows and, optionally, those of the chart of accounts. processMonth checks
 * the month, takes a named server lock per database and then works in one transaction. It clears
 * the year's month columns and upserts each account's totals in batches. With the chart, it zeroes
 * the chart's month columns, adds each posted code's sums into that code and its ancestors in the
 * chart, and updates those codes in batches. The lock is released by its destructor after the
 * function returns, so after the commit.
 */
#include "finance/FinancialProcessing.h"

#include <QDate>
#include <QHash>
#include <utility>
#include <QSet>

#include <algorithm>

namespace arvo {

namespace {

// Rows per multi-row statement: few round trips, well under the server's placeholder limit.
constexpr int kBatch = 500;

/// One seat at a time runs the processing of a database; waits for a seat already running.
class ProcessingLock
{
public:
    // Holds the lock name and whether the lock was taken, so the destructor releases only a lock
    // this object got.
    explicit ProcessingLock(Db& db) : m_db(db) {}
    ~ProcessingLock()
    {
        // The release result is ignored, since a destructor has no way to report it.
        if (m_held)
            (void)m_db.scalar(QStringLiteral("SELECT RELEASE_LOCK(:n)"),
                              {{QStringLiteral("n"), m_name}});
    }
    ProcessingLock(const ProcessingLock&) = delete;
    ProcessingLock& operator=(const ProcessingLock&) = delete;

    Status acquire()
    {
        // The database name is part of the lock name, so different databases do not block each
        // other. MySQL limits lock names to 64 characters.
        auto name = m_db.scalar(QStringLiteral("SELECT CONCAT('arvo_financeiro_', DATABASE())"));
        if (!name)
            return name.error();
        m_name = name->toString().left(64);
        // GET_LOCK waits up to 120 seconds. It returns 1 on success, and a timeout (0) or NULL
        // reads as "not 1", so either becomes the refusal below.
        auto got = m_db.scalar(QStringLiteral("SELECT GET_LOCK(:n, 120)"),
                               {{QStringLiteral("n"), m_name}});
        if (!got)
            return got.error();
        if (got->toInt() != 1)
            return Error{QStringLiteral("Outra estação está realizando o processamento "
                                        "financeiro. Tente novamente em instantes."),
                         m_name};
        // Set only after the server has granted the lock.
        m_held = true;
        return {};
    }

private:
    Db& m_db;
    QString m_name;
    bool m_held = false;
};

struct Sums
{
    double credit = 0;
    double debit = 0;
};

/// A sum as the processing counts it: only when above 0.
double positive(const QVariant& v)
{
    // A NULL or negative sum counts as 0.
    const double d = v.toDouble();
    return d > 0 ? d : 0.0;
}

/// The month's sums of the cash book grouped by `column` (conta or planoconta).
Result<QHash<QString, Sums>> monthSums(Db& db, const QString& column, const QDate& first,
                                       const QDate& last)
{
    // `column` is one of the program's fixed names. The date range includes both ends, and the
    // grouping returns one row per account or code.
    auto rows = db.select(QStringLiteral("SELECT %1, SUM(credito), SUM(debito) FROM financeiro "
                                         "WHERE data BETWEEN :a AND :b GROUP BY %1")
                              .arg(column),
                          {{QStringLiteral("a"), first}, {QStringLiteral("b"), last}});
    if (!rows)
        return rows.error();
    QHash<QString, Sums> out;
    for (const Row& r : *rows)
        out.insert(r.value(0).toString(), {positive(r.value(1)), positive(r.value(2))});
    return out;
}

/// The code and each distinct shorter ancestor of the chart's levels (5, 3, 2, 1 digits).
QStringList rollUpTargets(const QString& code)
{
    // For example, "11101001" gives "11101001", "11101", "111", "11" and "1", while "111" gives
    // "111", "11" and "1".
    QStringList out{code};
    for (int length : {5, 3, 2, 1})
        if (length < code.size())
            out << code.left(length);
    return out;
}

Status writeAccountTotals(Db& db, const QList<AccountMonthTotals>& accounts, const QString& year,
                          const QString& cred, const QString& deb)
{
    // Rows go in batches of kBatch. Placeholders are numbered by the row's overall index, so each
    // name is unique within its batch.
    for (qsizetype from = 0; from < accounts.size(); from += kBatch) {
        QStringList values;
        Params p{{QStringLiteral("ano"), year}};
        const qsizetype to = std::min(accounts.size(), from + kBatch);
        for (qsizetype i = from; i < to; ++i) {
            const QString n = QString::number(i);
            // Placeholders :c, :d and :k hold the account, debit and credit, with :ano shared by
            // every row: 3 × 500 + 1 = 1501 per full batch.
            values << QStringLiteral("(:c%1, :ano, :d%1, :k%1)").arg(n);
            p.insert(QStringLiteral("c") + n, accounts[i].conta);
            p.insert(QStringLiteral("d") + n, accounts[i].debit);
            p.insert(QStringLiteral("k") + n, accounts[i].credit);
        }
        // A row that clashes on a unique key gets only this month's two columns replaced, and its
        // other months stay.
        auto done = db.exec(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, %1, %2) "
                                           "VALUES %3 ON DUPLICATE KEY UPDATE %1 = VALUES(%1), "
                                           "%2 = VALUES(%2)")
                                .arg(deb, cred, values.join(QStringLiteral(", "))),
                            p);
        if (!done)
            return done.error();
    }
    return {};
}

Status writeChartTotals(Db& db, const QList<std::pair<QString, Sums>>& totals, const QString& cred,
                        const QString& deb)
{
    for (qsizetype from = 0; from < totals.size(); from += kBatch) {
        QStringList values;
        Params p;
        const qsizetype to = std::min(totals.size(), from + kBatch);
        for (qsizetype i = from; i < to; ++i) {
            const QString n = QString::number(i);
            // Only the first SELECT names the columns. UNION ALL builds a derived table with one
            // row per code to join against.
            values << (i == from ? QStringLiteral("SELECT :c%1 AS codigo, :k%1 AS cr, :d%1 AS db")
                                 : QStringLiteral("SELECT :c%1, :k%1, :d%1"))
                          .arg(n);
            p.insert(QStringLiteral("c") + n, totals[i].first);
            p.insert(QStringLiteral("k") + n, totals[i].second.credit);
            p.insert(QStringLiteral("d") + n, totals[i].second.debit);
        }
        // A join, not an insert: a code removed from the chart meanwhile is not brought back.
        auto done = db.exec(QStringLiteral("UPDATE planocontas p JOIN (%1) v ON p.codigo = v.codigo "
                                           "SET p.%2 = v.cr, p.%3 = v.db")
                                .arg(values.join(QStringLiteral(" UNION ALL ")), cred, deb),
                            p);
        if (!done)
            return done.error();
    }
    return {};
}

} // namespace

// Shared by the month parser and callers, so the refusal text is the same everywhere.
QString processingNeedsMonthMessage()
{
    return QStringLiteral("Para realizar este procedimento, Preencha o Mês e o Ano");
}

Result<std::pair<int, int>> parseProcessingMonth(const QString& month, const QString& year)
{
    // Blank fields are refused first, with the general message.
    if (month.trimmed().isEmpty() || year.trimmed().isEmpty())
        return Error{processingNeedsMonthMessage(), {}};
    bool okMonth = false;
    bool okYear = false;
    const int m = month.trimmed().toInt(&okMonth);
    const int y = year.trimmed().toInt(&okYear);
    if (!okMonth || m < 1 || m > 12)
        return Error{QStringLiteral("Mês inválido: informe um mês de 1 a 12."), month};
    // The year must have exactly four characters after trimming and be at least 1000. For example,
    // "0999" and "+123" are both refused.
    if (!okYear || year.trimmed().size() != 4 || y < 1000)
        return Error{QStringLiteral("Ano inválido: informe o ano com quatro dígitos."), year};
    return std::pair{m, y};
}

Result<MonthProcessingResult> processMonth(Db& db, int month, int year, bool withChart,
                                           const Progress& progress)
{
    // Re-checked here so that the month can safely be written into the column names.
    auto checked = parseProcessingMonth(QString::number(month), QString::number(year));
    if (!checked)
        return checked.error();
    // The month is a checked number from here on, so it may name the columns.
    const QString cred = QStringLiteral("cred%1").arg(month);
    const QString deb = QStringLiteral("deb%1").arg(month);
    const QString yearText = QString::number(year);
    // The month runs from its first to its last day, for example February 1 to 29 in 2024.
    const QDate first(year, month, 1);
    const QDate last(year, month, first.daysInMonth());

    // The lock comes before any read. A failure returns at once, and the destructor gives the lock
    // back.
    ProcessingLock lock(db);
    if (auto got = lock.acquire(); !got)
        return got.error();
    // Started after the lock, so a seat that waited reads what the other one committed.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();

    // The account phase reports no count, only its label.
    reportProgress(progress, 0, 0, QStringLiteral("Contas correntes"));
    MonthProcessingResult out;
    auto accounts = db.select(QStringLiteral("SELECT conta, descricao FROM contascorrente "
                                             "ORDER BY conta"));
    if (!accounts)
        return accounts.error();
    auto bySum = monthSums(db, QStringLiteral("conta"), first, last);
    if (!bySum)
        return bySum.error();
    // Every account gets a line. One without movements gets 0 and 0, so its old month totals are
    // overwritten.
    for (const Row& r : *accounts) {
        const QString conta = r.value(0).toString();
        const Sums s = bySum->value(conta);
        out.accounts << AccountMonthTotals{conta, r.value(1).toString(), s.credit, s.debit};
    }
    // Balance rows of the year whose account is gone still lose the month's old totals.
    auto cleared = db.exec(QStringLiteral("UPDATE contascorrente_saldo SET %1 = 0, %2 = 0 "
                                          "WHERE ano = :y")
                               .arg(deb, cred),
                           {{QStringLiteral("y"), yearText}});
    if (!cleared)
        return cleared.error();
    // The year's month columns were already cleared above, so only accounts with a current line
    // get new values.
    if (auto w = writeAccountTotals(db, out.accounts, yearText, cred, deb); !w)
        return w.error();

    if (withChart) {
        // Every code is zeroed first, so a code left out of the update below ends the month at 0.
        auto zero = db.exec(QStringLiteral("UPDATE planocontas SET %1 = 0, %2 = 0").arg(deb, cred));
        if (!zero)
            return zero.error();
        auto codes = db.select(QStringLiteral("SELECT codigo FROM planocontas"));
        if (!codes)
            return codes.error();
        // Existing codes, so the roll-up skips ancestors that are not in the chart.
        QSet<QString> chart;
        for (const Row& r : *codes)
            chart.insert(r.value(0).toString());
        auto byCode = monthSums(db, QStringLiteral("planoconta"), first, last);
        if (!byCode)
            return byCode.error();
        QHash<QString, Sums> totals;
        const qint64 total = byCode->size();
        qint64 done = 0;
        // In code order, so every run adds the same numbers in the same order.
        QStringList posted = byCode->keys();
        std::sort(posted.begin(), posted.end());
        for (const QString& key : posted) {
            reportProgress(progress, ++done, total, QStringLiteral("Plano de contas"));
            // Keys are trimmed. A blank code is skipped but still counted in the progress.
            const QString code = key.trimmed();
            if (code.isEmpty())
                continue;
            const Sums s = byCode->value(key);
            // Each posted code adds to itself and to each ancestor in the chart. For example,
            // credit 100 on "11101001" also adds 100 to "11101", "111", "11" and "1" where those
            // exist.
            for (const QString& target : rollUpTargets(code)) {
                if (!chart.contains(target))
                    continue;
                Sums& t = totals[target];
                t.credit += s.credit;
                t.debit += s.debit;
            }
        }
        QList<std::pair<QString, Sums>> written;
        // All-zero totals are not sent, because the reset above already left those codes at 0.
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            if (it->credit != 0 || it->debit != 0)
                written.append({it.key(), *it});
        // Sorted by code, so the batches and their statements come out the same on every run.
        std::sort(written.begin(), written.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        if (auto w = writeChartTotals(db, written, cred, deb); !w)
            return w.error();
        // Counts the codes sent to the update, not the rows the server changed.
        out.chartCodesWritten = int(written.size());
    }
    // Nothing becomes visible to other seats until this commit, which runs while the lock is still
    // held.
    if (auto c = tx.commit(); !c)
        return c.error();
    return out;
}

} // namespace arvo
