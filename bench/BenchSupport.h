#pragma once

// What every benchmark starts from: a private server in a temporary folder with the schema in
// a database of its own, and fixture rows inserted in large batches.

#include "platform/db/Db.h"
#include "platform/db/PrivateServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>

class QTextStream;

namespace arvo::bench {

/// argv[index] as a number, or `fallback` when it was not given.
int argument(int argc, char* argv[], int index, int fallback);

/// A private server under /tmp with the schema loaded into the database "bench". The server
/// stops and the folder goes when this does.
class BenchDatabase
{
public:
    BenchDatabase();

    /// Starts the server and creates the database; false, with the reason written to `out`,
    /// when either fails.
    bool open(QTextStream& out);

    Db& db() { return m_db; }
    /// The server's socket, for a command-line run against the same database.
    QString socketPath() const { return m_server.socketPath(); }

    /// A second database `name` on the same server with the schema and a copy of `tables`,
    /// for a yardstick that must start from the same rows; the connection goes with it. A
    /// failure ends the program.
    Db copyInto(const QString& name, const QStringList& tables);
    /// A file in the temporary folder, for what the benchmark writes.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    PrivateServer m_server;
    Db m_db;
};

/// Runs `sql`; a refused statement ends the program: the timings would mean nothing.
void must(Db& db, const QString& sql);

/// The first row of `sql` as "value/value/...": what a benchmark's writes come to (counts and
/// sums), to see that the job and its yardstick wrote the same.
QString digest(Db& db, const QString& sql);

/// One measured job, printed as the line bench/run-all collects (the format is in
/// bench/README.md). Zero leaves a figure out.
struct Measure
{
    QString job;  ///< what ran, one word: "pme-receivables"
    QString size; ///< how much, one word: "10000-proposals"
    double seconds = 0;
    double floor = 0;     ///< seconds of the same writes as plain set-based SQL, in this run
    double goal = 0;      ///< most seconds allowed
    double goalRatio = 0; ///< most seconds / floor allowed
};

/// Prints `m` as a BENCH line, with the process's peak memory so far.
void printMeasure(QTextStream& out, const Measure& m);

/// Seconds since `timer` started.
double secondsOf(const QElapsedTimer& timer);

/// Inserts `row(first)` .. `row(last)` after `head` ("INSERT INTO t (...) VALUES "), `batch`
/// rows a statement. A refused statement ends the program: the timings would mean nothing.
void bulkInsert(Db& db, const QString& head, int first, int last,
                const std::function<QString(int)>& row, int batch = 2000);

} // namespace arvo::bench
