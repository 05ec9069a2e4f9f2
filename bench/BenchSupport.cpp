/*
 * Provides the shared benchmark helpers. BenchDatabase owns a temporary folder and a private
 * server whose data lives inside it. open starts that server and loads the schema into the
 * database "bench", and copyInto clones chosen tables into a second database on the same server.
 * The free helpers run statements and end the process on any refusal, turn a query's first row
 * into a comparable string, send rows in batches, and print the BENCH lines. open must succeed
 * before db() or copyInto is used.
 */
#include "BenchSupport.h"

#include "platform/db/SchemaLoader.h"

#include <QStringList>
#include <QTextStream>

#include <sys/resource.h>

namespace arvo::bench {

// The fallback is used only when argv has no entry at `index`: with argc 2, index 1 reads argv[1]
// and index 2 returns the fallback. A given but non-numeric argument converts to 0, not to the
// fallback.
int argument(int argc, char* argv[], int index, int fallback)
{
    return argc > index ? QString::fromLatin1(argv[index]).toInt() : fallback;
}

// m_dir is declared before m_server, so the folder exists before the server gets its "db" path
// inside it. Members are destroyed in reverse order, so the server goes before its folder.
BenchDatabase::BenchDatabase()
    : m_dir(QStringLiteral("/tmp/arvo-bench-XXXXXX")),
      m_server(m_dir.filePath(QStringLiteral("db")), PrivateServer::Options{false, 0})
{
}

bool BenchDatabase::open(QTextStream& out)
{
    if (auto st = m_server.start(); !st) {
        out << st.error().text() << "\n";
        return false;
    }
    // The connection names the database "bench" and the schema is loaded into it. A failure of
    // either gives the same short message, with no detail.
    auto db = Db::connect(m_server.settings(), QStringLiteral("bench"));
    if (!db || !createDatabaseFromSchema(*db, QStringLiteral("bench"))) {
        out << "no database\n";
        return false;
    }
    // m_db receives the connection only on success, so db() before a successful open returns a
    // default Db.
    m_db = std::move(db.value());
    return true;
}

Db BenchDatabase::copyInto(const QString& name, const QStringList& tables)
{
    auto db = Db::connect(m_server.settings(), name);
    if (!db)
        qFatal("%s", qPrintable(db.error().text()));
    if (auto st = createDatabaseFromSchema(*db, name); !st)
        qFatal("%s", qPrintable(st.error().text()));
    // Rows with key 0 are copied as they are.
    must(*db, QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"));
    // DELETE first clears whatever the schema load put into the table, so afterwards it holds
    // exactly the rows of bench. SELECT * relies on both databases having the same column order,
    // which holds because both come from the same schema.
    for (const QString& table : tables) {
        must(*db, QStringLiteral("DELETE FROM ") + Db::quoteName(table));
        must(*db, QStringLiteral("INSERT INTO ") + Db::quoteName(table) +
             QStringLiteral(" SELECT * FROM bench.") + Db::quoteName(table));
    }
    // This replaces the whole session mode with kSqlMode, dropping the NO_AUTO_VALUE_ON_ZERO
    // appended above for the rest of this connection.
    must(*db, QStringLiteral("SET SESSION sql_mode = '") + QLatin1String(kSqlMode) + QLatin1Char('\''));
    return std::move(db.value());
}

void must(Db& db, const QString& sql)
{
    if (auto st = db.execRaw(sql); !st)
        qFatal("%s", qPrintable(st.error().text()));
}

QString digest(Db& db, const QString& sql)
{
    auto row = db.selectOne(sql);
    // A failed query reports its error text, and a query with no row reports the SQL itself.
    if (!row || !row->has_value())
        qFatal("no digest: %s", qPrintable(row ? sql : row.error().text()));
    QStringList parts;
    // A row (3, 12.5) gives "3/12.5". A NULL becomes an empty part, as in "3/".
    for (const QVariant& v : (**row).values())
        parts << v.toString();
    return parts.join(QLatin1Char('/'));
}

void printMeasure(QTextStream& out, const Measure& m)
{
    // Three decimals, so 1.23456 prints as "1.235".
    const auto figure = [](double v) { return QString::number(v, 'f', 3); };
    out << "BENCH job=" << m.job << " size=" << m.size << " time_s=" << figure(m.seconds);
    if (m.floor > 0)
        out << " floor_s=" << figure(m.floor);
    if (m.goal > 0)
        out << " goal_s=" << figure(m.goal);
    if (m.goalRatio > 0)
        out << " goal_ratio=" << QString::number(m.goalRatio, 'f', 2);
    // On Linux ru_maxrss is the peak resident size in kilobytes, so 204800 prints as "200.0" MB.
    // The figure is left out when getrusage fails.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        out << " rss_mb=" << QString::number(double(usage.ru_maxrss) / 1024, 'f', 1);
    out << "\n";
    // Flushing here puts each BENCH line out before the next job starts.
    out.flush();
}

double secondsOf(const QElapsedTimer& timer)
{
    // Nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e9;
}

void bulkInsert(Db& db, const QString& head, int first, int last,
                const std::function<QString(int)>& row, int batch)
{
    QStringList values;
    for (int i = first; i <= last; ++i) {
        values << row(i);
        // A statement is sent when the batch is full or at the last row. For example, rows 1..4500
        // with batch 2000 go out as 2000, 2000 and 500 rows. When first > last nothing is sent.
        if (values.size() == batch || i == last) {
            if (auto st = db.execRaw(head + values.join(QLatin1Char(','))); !st)
                qFatal("%s", qPrintable(st.error().text()));
            values.clear();
        }
    }
}

} // namespace arvo::bench
