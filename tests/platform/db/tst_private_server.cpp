/*
 * Checks the private database server's whole life against real processes, not object state: each
 * case works in its own folder under one temporary directory and counts the live mariadbd
 * processes for that folder by scanning /proc. The cases cover the default embedded open seeding a
 * database and reopening it, a second opener on the same folder being refused, and a leftover
 * detached server being replaced on start. They also cover a server that stops once its owning CLI
 * process is killed, and a folder made the older way being tightened when its server starts.
 * Counting by command line ties these tests to Linux.
 */
#include "core/DatabaseBootstrap.h"
#include "core/Password.h"
#include "platform/db/PrivateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

/// Live server processes whose command line names `dataDir`.
int serversOn(const QString& dataDir)
{
    int count = 0;
    // Entries of /proc that are not processes, or that vanish or cannot be read, fail to open
    // below and are skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The arguments in cmdline are NUL-separated; contains() searches the raw bytes, so the
        // program name and the folder may sit in any arguments.
        const QByteArray cmd = f.readAll();
        // Two servers on one folder count as 2, which is how a start that adds a server beside an
        // old one would show up.
        if (cmd.contains("mariadbd") && cmd.contains(dataDir.toLocal8Bit()))
            ++count;
    }
    return count;
}

} // namespace

class TestPrivateServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void embeddedDefaultCreatesDatabaseOnce();
    void staleServerIsStoppedOnNextStart();
    void serverStopsWhenItsOwnerIsKilled();
    void folderOfAnEarlierVersionIsLockedDown();

private:
    // Shared by all cases; each case takes its own subfolder, so servers and data never meet
    // across cases.
    QTemporaryDir m_tmp;
};

void TestPrivateServer::embeddedDefaultCreatesDatabaseOnce()
{
    AppConfig config;
    // Only the embedded folder is set, so openDatabase takes the embedded path and starts its own
    // server there.
    config.embeddedDataDir = m_tmp.filePath(QStringLiteral("embedded"));
    {
        auto first = openDatabase(config, QStringLiteral("first"));
        QVERIFY2(first, qPrintable(first.ok() ? QString() : first.error().text()));
        QCOMPARE(serversOn(config.embeddedDataDir), 1);
        // The seeded ADMIN row is read back to check its access levels and that it keeps no plain
        // password, only a hash.
        auto admin = first->db.selectOne(QStringLiteral(
            "SELECT senha, senha_hash, cadastro, tabelas, rh, matriz, filial FROM usuarios "
            "WHERE nome = 'ADMIN'"));
        QVERIFY(admin && admin->has_value());
        QCOMPARE((**admin)["senha"].toString(), QString());
        // The hash verifies against the account's own name.
        QVERIFY(verifyPassword(QStringLiteral("ADMIN"), (**admin)["senha_hash"].toString()));
        QCOMPARE((**admin)["cadastro"].toString(), QStringLiteral("5"));
        QCOMPARE((**admin)["rh"].toString(), QStringLiteral("5"));
        QCOMPARE((**admin)["matriz"].toString(), QStringLiteral("S"));
        QCOMPARE((**admin)["filial"].toInt(), 0);

        // A second program on the same folder is refused, not handed the same server.
        auto second = openDatabase(config, QStringLiteral("second"));
        QVERIFY(!second);
        // The refusal is recognised by this phrase in its message, so rewording the message breaks
        // the check.
        QVERIFY2(second.error().message.contains(QStringLiteral("em uso")),
                 qPrintable(second.error().message));
        // Both changes exist for the reopen below: one shows data survives, the other that a
        // missing column is put back.
        QVERIFY(first->db.exec(QStringLiteral("INSERT INTO regiao (nome) VALUES ('NORTE')")));
        // As a database made before producers had their own Repasse column.
        QVERIFY(first->db.execRaw(QStringLiteral("ALTER TABLE fornecedores DROP COLUMN repasse")));
    }
    // Leaving the block destroys first, and that alone must stop its server.
    QCOMPARE(serversOn(config.embeddedDataDir), 0);

    auto again = openDatabase(config, QStringLiteral("again"));
    QVERIFY(again);
    // A single user means the seed ran on creation only, not again on this open.
    QCOMPARE(again->db.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios"))->toInt(), 1);
    QCOMPARE(again->db.scalar(QStringLiteral("SELECT nome FROM regiao"))->toString(),
             QStringLiteral("NORTE"));
    // Succeeds only if reopening added the dropped repasse column back.
    QVERIFY(again->db.exec(QStringLiteral("UPDATE fornecedores SET repasse = 1")));
}

void TestPrivateServer::staleServerIsStoppedOnNextStart()
{
    const QString dir = m_tmp.filePath(QStringLiteral("stale"));
    // A server whose owner is gone, as after a crash.
    QVERIFY(PrivateServer::startDetached(dir, PrivateServer::Options{false, 0}));
    // The detached server runs with no object that owns it.
    QCOMPARE(serversOn(dir), 1);
    {
        PrivateServer server(dir, PrivateServer::Options{false, 0});
        auto st = server.start();
        QVERIFY2(st, qPrintable(st.ok() ? QString() : st.error().text()));
        // Still one: start stopped the stale server before running its own, rather than running
        // beside it.
        QCOMPARE(serversOn(dir), 1);
        QVERIFY(server.isRunning());
    }
    // The scoped object's destructor stopped its server.
    QCOMPARE(serversOn(dir), 0);
    // Stopping a folder where nothing runs still reports success.
    QVERIFY(PrivateServer::stopDataDir(dir));
}

void TestPrivateServer::serverStopsWhenItsOwnerIsKilled()
{
    const QString dir = m_tmp.filePath(QStringLiteral("owner"));
    QProcess owner;
    // The CLI's serve command owns a server on the given folder for as long as it lives.
    owner.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
                {QStringLiteral("serve"), QStringLiteral("--fast"), QStringLiteral("--datadir"), dir});
    // Any output within 60 s is taken as the sign that the server is up.
    QVERIFY(owner.waitForReadyRead(60000));
    QCOMPARE(serversOn(dir), 1);
    // kill() sends SIGKILL, so the CLI runs no shutdown code.
    owner.kill(); // no chance to clean up
    owner.waitForFinished();
    // QTRY polls the count for up to 30 s, since the orphaned server may take a while to notice
    // its owner is gone.
    QTRY_COMPARE_WITH_TIMEOUT(serversOn(dir), 0, 30000);
}

void TestPrivateServer::folderOfAnEarlierVersionIsLockedDown()
{
    // A data folder made the earlier way: root without a password, also over TCP.
    const QString dir = m_tmp.filePath(QStringLiteral("earlier"));
    QProcess init;
    // Normal root authentication leaves root with an empty password, the state this case starts
    // from.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir,
                     QStringLiteral("--auth-root-authentication-method=normal"),
                     QStringLiteral("--skip-test-db"), QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--innodb-log-file-size=8M")};
    // When the server's admin account is root, the install tool is told to run as root as well.
    if (PrivateServer::adminUser() == QLatin1String("root"))
        args << QStringLiteral("--user=root");
    init.start(QStringLiteral("mariadb-install-db"), args);
    QVERIFY(init.waitForFinished(120000) && init.exitCode() == 0);
    // Qt permission flags: full access for owner and user, read and enter for group and others, so
    // the start below has something to tighten.
    QVERIFY(QFile::setPermissions(dir, QFileDevice::Permissions(0x7755)));

    PrivateServer::Options options{false, 0};
    // A port from the pid, 20000 to 39999 (pid 12345 gives 32345), so parallel runs rarely
    // collide.
    options.port = 20000 + int(QCoreApplication::applicationPid() % 20000);
    PrivateServer server(dir, options);
    auto st = server.start();
    QVERIFY2(st, qPrintable(st.ok() ? QString() : st.error().text()));

    // Only the owner may enter the folder.
    QCOMPARE(QFileInfo(dir).permissions() & QFileDevice::Permissions(0x0077),
             QFileDevice::Permissions());
    // The owner still gets in over the socket, by its credentials, without a password.
    auto admin = Db::connect(server.settings(), QStringLiteral("owner"));
    QVERIFY2(admin, qPrintable(admin.ok() ? QString() : admin.error().text()));
    // The server must now listen on loopback only.
    QCOMPARE(admin->scalar(QStringLiteral("SELECT @@bind_address"))->toString(),
             QStringLiteral("127.0.0.1"));
    // No root account may be left with an empty password under the empty or native plugin.
    QCOMPARE(admin->scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' "
                                          "AND authentication_string = '' AND plugin IN "
                                          "('', 'mysql_native_password')"))
                 ->toInt(),
             0);
    admin->close();
    // Root without a password is refused over TCP.
    ConnectionSettings tcp;
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = options.port;
    tcp.user = QStringLiteral("root");
    // No default database, so a refusal can only come from the account itself.
    tcp.database.clear();
    auto root = Db::connect(tcp, QStringLiteral("root_tcp"));
    // The check below accepts any of three server error codes, since an account may be refused or
    // not exist.
    QVERIFY(!root);
    // Access denied (1698: only the socket's credentials would do), or no account at all.
    QVERIFY2(QStringList({"1045", "1130", "1698"}).contains(root.error().code),
             qPrintable(root.error().text()));
}

// QTEST_GUILESS_MAIN gives a QCoreApplication, enough for processes and sockets.
QTEST_GUILESS_MAIN(TestPrivateServer)
#include "tst_private_server.moc"
