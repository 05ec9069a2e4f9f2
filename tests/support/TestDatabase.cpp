/*
 * Sets up one throwaway database per test on the shared server found through ARVO_TEST_SOCKET.
 * Each TestDatabase names its database from the process id and a counter, connects as
 * administrator, drops any leftover of that name and builds it from the schema, and its destructor
 * drops it again. The helpers read the server's TCP port from a file beside the socket, poll until
 * a connection has ended, and run work on parallel connections.
 */
#include "tests/support/TestDatabase.h"

#include "platform/db/PrivateServer.h"
#include "platform/db/SchemaLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>
#include <vector>

namespace arvo::test {

namespace {

// Gives each instance a unique number across threads. For example, the third instance in process
// 4100 gets the database t_4100_3 and the connection test_3.
std::atomic_int g_counter{0};

QString serverDir()
{
    return QFileInfo(serverSocket()).absolutePath();
}

} // namespace

QString serverSocket()
{
    return qEnvironmentVariable("ARVO_TEST_SOCKET");
}

int serverTcpPort()
{
    QFile f(QDir(serverDir()).filePath(QStringLiteral("tcp-port")));
    // A missing port file gives 0, and so does non-numeric content, through toInt.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

ConnectionSettings serverSettings(const QString& database)
{
    ConnectionSettings s;
    s.unixSocket = serverSocket();
    s.user = PrivateServer::adminUser();
    s.database = database;
    return s;
}

TestDatabase::TestDatabase()
{
    if (serverSocket().isEmpty()) {
        m_error = QStringLiteral("ARVO_TEST_SOCKET is not set: run the tests through ctest");
        return;
    }
    const int n = ++g_counter;
    m_name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    auto db = Db::connect(serverSettings(), QStringLiteral("test_%1").arg(n));
    if (!db) {
        m_error = db.error().text();
        return;
    }
    m_db = *db;
    (void)m_db.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + Db::quoteName(m_name));
    if (auto st = createDatabaseFromSchema(m_db, m_name); !st)
        m_error = st.error().text();
}

TestDatabase::~TestDatabase()
{
    // The connection stays open even when schema creation failed, so a partly built database is
    // still dropped.
    if (m_db.isOpen()) {
        (void)m_db.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + Db::quoteName(m_name));
        m_db.close();
    }
}

Result<Db> TestDatabase::connectAgain(const QString& connectionName) const
{
    return Db::connect(settings(), connectionName);
}

bool waitUntilEnded(Db& db, qint64 id, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        auto left = db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                             "WHERE ID = :id"),
                              {{QStringLiteral("id"), id}});
        // A failed query is not taken as ended, so polling goes on until the timeout.
        if (left && left->toInt() == 0)
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
}

void onSeats(const TestDatabase& database, int seats,
             const std::function<void(Db&, int seat)>& work)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < seats; ++i) {
        threads.emplace_back([&database, &work, i] {
            auto db = database.connectAgain(QStringLiteral("seat_%1").arg(i));
            // A seat that cannot connect skips its work without reporting it.
            if (!db)
                return;
            work(*db, i);
            db->close();
        });
    }
    // Joining before returning keeps the captured references to database and work alive.
    for (auto& t : threads)
        t.join();
}

} // namespace arvo::test
