#pragma once

// What every benchmark starts from: a private server in a temporary folder with the schema in
// a database of its own, and fixture rows inserted in large batches.

#include "platform/db/Db.h"
#include "platform/db/PrivateServer.h"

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
    /// A file in the temporary folder, for what the benchmark writes.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    PrivateServer m_server;
    Db m_db;
};

/// Inserts `row(first)` .. `row(last)` after `head` ("INSERT INTO t (...) VALUES "), `batch`
/// rows a statement. A refused statement ends the program: the timings would mean nothing.
void bulkInsert(Db& db, const QString& head, int first, int last,
                const std::function<QString(int)>& row, int batch = 2000);

} // namespace arvo::bench
