/*
 * Runs a private MariaDB server on one data folder, reachable only by socket or loopback.
 * prepareStart finds the server binary, builds the folder through a staging copy, restricts its
 * permissions and stops a stale server named in the pid file. start then launches mariadbd with
 * serverArguments, ties it to a shell watchdog, waits until the socket accepts a connection, and
 * moves passwordless root accounts to socket authentication. A lock file beside the folder keeps
 * two owners apart, and stop releases the server, the watchdog and the lock. startDetached, runsOn
 * and stopDataDir handle a server no object owns, found through its pid file and /proc.
 */
#include "platform/db/PrivateServer.h"

#include "platform/db/Db.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace arvo {

namespace {

// Tries each name in order, first on PATH, then in the sbin and libexec folders that hold server
// binaries but are often not on a user's PATH; the first name found wins, so the mariadb names are
// preferred; empty when none is found.
QString findTool(const QStringList& names)
{
    const QStringList extra = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                               QStringLiteral("/usr/libexec"), QStringLiteral("/sbin")};
    for (const QString& n : names) {
        QString path = QStandardPaths::findExecutable(n);
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(n, extra);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString pidFile(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("mariadbd.pid"));
}

QString logFile(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("server.log"));
}

// The last 1500 bytes of the server log, used as error detail; empty when the log cannot be read.
QString tailOfLog(const QString& dataDir)
{
    QFile f(logFile(dataDir));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromLocal8Bit(all.right(1500));
}

// 0 when the pid file is missing or unreadable, and also when its text is not a number, since
// toLongLong gives 0 then; callers take 0 as no server.
qint64 readPid(const QString& dataDir)
{
    QFile f(pidFile(dataDir));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

/// A live mariadbd (or mysqld) process whose command line names this data folder.
bool isServerOf(qint64 pid, const QString& dataDir)
{
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cmd = f.readAll();
    // /proc cmdline holds the arguments separated by NUL bytes, so this is a substring test; the
    // absolute folder path appears inside the --datadir= argument serverArguments writes, so an
    // unrelated process that reused the pid is not taken for the server.
    return (cmd.contains("mariadbd") || cmd.contains("mysqld")) &&
           cmd.contains(QDir(dataDir).absolutePath().toLocal8Bit());
}

// Polls every 20 ms until the /proc entry disappears; true when gone or a zombie, false when
// timeoutMs passes first. Existence is tested before the deadline, so a process already gone
// returns true even with a timeout of 0.
bool waitGone(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) {
        // A zombie child of ours counts as gone.
        QFile st(QStringLiteral("/proc/%1/stat").arg(pid));
        // In /proc/pid/stat the state follows the command name in parentheses; a zombie keeps its
        // /proc entry until reaped, so without this test waiting on an unreaped child of ours
        // would always time out.
        if (st.open(QIODevice::ReadOnly) && st.readAll().contains(") Z "))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// SIGTERM with timeoutMs to finish, then SIGKILL with 5 more seconds; fails only when the process
// still exists after both.
Status stopPid(qint64 pid, int timeoutMs)
{
    ::kill(pid_t(pid), SIGTERM);
    if (waitGone(pid, timeoutMs))
        return {};
    ::kill(pid_t(pid), SIGKILL);
    if (waitGone(pid, 5000))
        return {};
    return Error{QStringLiteral("O servidor de banco de dados (pid %1) não terminou.").arg(pid),
                 {}};
}

// A folder that already holds the mysql system schema counts as made and is left untouched;
// otherwise the install tool fills dataDir.init, which then replaces dataDir.
Status initialise(const QString& dataDir)
{
    if (QFileInfo::exists(QDir(dataDir).filePath(QStringLiteral("mysql"))))
        return {};
    const QString tool = findTool({QStringLiteral("mariadb-install-db"),
                                   QStringLiteral("mysql_install_db")});
    if (tool.isEmpty())
        return Error{QStringLiteral("O servidor MariaDB não está instalado "
                                    "(mariadb-install-db não encontrado)."),
                     QStringLiteral("Execute scripts/setup.")};
    // Initialise beside the folder and move it in place, so an interrupted set-up never
    // leaves a half-made data folder behind.
    const QString staging = QDir::cleanPath(dataDir) + QStringLiteral(".init");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    // The administrator signs in by the socket's peer credentials: only the folder's owner (and
    // the machine's root) can, and no password exists to be stolen or guessed.
    QStringList args = {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + staging,
                        QStringLiteral("--auth-root-authentication-method=socket"),
                        QStringLiteral("--auth-root-socket-user=") + PrivateServer::adminUser(),
                        QStringLiteral("--skip-test-db"), QStringLiteral("--skip-name-resolve"),
                        QStringLiteral("--innodb-log-file-size=8M")};
    // Under root the tool and the server are told to run as root, since the server otherwise
    // refuses to start as root.
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    // The tool gets up to 180 seconds; on timeout, crash or a non-zero exit the staging folder is
    // removed and the last 300 characters of its merged output become the error detail.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        const QString out = QString::fromLocal8Bit(p.readAll());
        QDir(staging).removeRecursively();
        return Error{QStringLiteral("Não foi possível preparar a pasta do banco de dados %1.")
                         .arg(dataDir),
                     out.right(300).simplified()};
    }
    // Whatever sits at dataDir without a mysql schema is removed first, because rename does not
    // replace an existing folder; the parent is created so the rename has somewhere to go.
    QDir(dataDir).removeRecursively();
    QDir().mkpath(QFileInfo(dataDir).absolutePath());
    if (!QDir().rename(staging, dataDir))
        return Error{QStringLiteral("Não foi possível criar a pasta %1.").arg(dataDir), {}};
    return {};
}

/// The data folder holds every row of the database: its owner alone may enter it.
Status restrictFolder(const QString& dataDir)
{
    // Mode 0700 on the folder itself; the files inside keep the modes the server gives them.
    if (!QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner))
        return Error{QStringLiteral("Não foi possível proteger a pasta %1.").arg(dataDir), {}};
    return {};
}


// --no-defaults keeps any option file on the machine from changing the server; socket, pid file
// and log are all derived from the folder, so runsOn and stopDataDir can find a server from the
// folder alone.
QStringList serverArguments(const QString& dataDir, const PrivateServer::Options& options)
{
    QStringList args = {QStringLiteral("--no-defaults"),
                        QStringLiteral("--datadir=") + QDir(dataDir).absolutePath(),
                        QStringLiteral("--socket=") + PrivateServer::socketPathFor(dataDir),
                        QStringLiteral("--pid-file=") + pidFile(dataDir),
                        QStringLiteral("--log-error=") + logFile(dataDir),
                        QStringLiteral("--character-set-server=utf8mb4"),
                        QStringLiteral("--collation-server=utf8mb4_unicode_ci"),
                        QStringLiteral("--sql-mode=") + QString::fromLatin1(kSqlMode),
                        QStringLiteral("--skip-log-bin")};
    // Never on the network: the socket only, or the loopback address when a port is asked.
    if (options.port > 0)
        args << QStringLiteral("--port=%1").arg(options.port)
             << QStringLiteral("--bind-address=127.0.0.1");
    else
        args << QStringLiteral("--skip-networking");
    if (!options.tlsCertFile.isEmpty())
        args << QStringLiteral("--ssl-cert=") + options.tlsCertFile
             << QStringLiteral("--ssl-key=") + options.tlsKeyFile;
    // Without durability the log is not flushed at each commit and the doublewrite buffer is off:
    // writes are faster, but a machine crash can lose the last commits.
    if (!options.durable)
        args << QStringLiteral("--innodb-flush-log-at-trx-commit=0")
             << QStringLiteral("--innodb-doublewrite=0") << QStringLiteral("--sync-frm=0");
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    return args;
}

// Every 15 ms, once the socket file exists, tries to connect as the admin user with a 2-second
// connect timeout. Success on a connection or an access-denied answer; an error with the log tail
// when alive() reports the server gone or timeoutMs has passed. One attempt can take up to 2 s, so
// the wait can exceed timeoutMs by that much.
Status waitReady(const QString& dataDir, int timeoutMs, const std::function<bool()>& alive)
{
    ConnectionSettings s;
    s.unixSocket = PrivateServer::socketPathFor(dataDir);
    s.user = PrivateServer::adminUser();
    s.database.clear();
    s.connectTimeoutSeconds = 2;
    // A fresh uuid keeps the name unique in the process, as Db::connect requires.
    const QString name = QStringLiteral("arvo_probe_") + QUuid::createUuid().toString();
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (QFileInfo::exists(s.unixSocket)) {
            auto db = Db::connect(s, name);
            if (db) {
                db->close();
                return {};
            }
            // A folder made by an earlier version has no account for this user yet: the
            // server answered, so it is up (secureAdministrator() adds the account).
            if (db.error().detail.contains(QLatin1String("[1045]")) ||
                db.error().message.contains(QLatin1String("Access denied")))
                return {};
        }
        if (!alive())
            return Error{QStringLiteral("O servidor de banco de dados não iniciou."),
                         tailOfLog(dataDir)};
        if (deadline.hasExpired())
            return Error{QStringLiteral("O servidor de banco de dados não respondeu a tempo."),
                         tailOfLog(dataDir)};
        QThread::msleep(15);
    }
}

/// Folders made by earlier versions let root in without a password, also over TCP. Moves
/// them to the socket's peer credentials, as new folders are made.
Status secureAdministrator(const QString& dataDir)
{
    // Connects as the admin user, or as root when that fails, and lists root accounts with no
    // password and a native or empty plugin. When there are none nothing changes; otherwise
    // admin@localhost is created or switched to unix_socket, given all privileges and PROXY, and
    // each open root account is dropped. The first failing statement stops the rest and its error
    // is returned.
    const QString name = QStringLiteral("arvo_secure_") + QUuid::createUuid().toString();
    ConnectionSettings s;
    s.unixSocket = PrivateServer::socketPathFor(dataDir);
    s.database.clear();
    s.connectTimeoutSeconds = 2;
    s.user = PrivateServer::adminUser();
    s.password.clear();
    auto db = Db::connect(s, name);
    if (!db) {
        s.user = QStringLiteral("root");
        db = Db::connect(s, name);
    }
    if (!db)
        return db.error();
    auto open = db->select(QStringLiteral(
        "SELECT user, host FROM mysql.user WHERE user = 'root' AND is_role = 'N' "
        "AND plugin IN ('', 'mysql_native_password') AND authentication_string = ''"));
    if (!open) {
        db->close();
        return open.error();
    }
    const QString admin = PrivateServer::adminUser();
    Status st;
    if (!open->isEmpty()) {
        // quote() writes the login name as an escaped SQL literal, so a name containing quotes
        // cannot break the statements.
        const QString account = db->quote(admin) + QStringLiteral("@'localhost'");
        QStringList statements{
            QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED VIA unix_socket").arg(account),
            QStringLiteral("ALTER USER %1 IDENTIFIED VIA unix_socket").arg(account),
            QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION").arg(account),
            QStringLiteral("GRANT PROXY ON ''@'%' TO %1 WITH GRANT OPTION").arg(account)};
        for (const Row& r : *open) {
            const QString user = r.value(0).toString();
            const QString host = r.value(1).toString();
            // When the process runs as root, the admin user is root: its localhost account was
            // just switched to socket authentication, and dropping it would remove the
            // administrator.
            if (user == admin && host == QLatin1String("localhost"))
                continue;
            statements << QStringLiteral("DROP USER %1@%2").arg(db->quote(user), db->quote(host));
        }
        for (const QString& sql : statements) {
            st = db->execRaw(sql);
            if (!st)
                break;
        }
    }
    db->close();
    return st;
}

// Order matters: the folder must exist before its mode is set, and a stale server must be gone
// before its pid file and socket are deleted. Deleting the old socket keeps waitReady from taking
// a leftover file for a ready server.
Status prepareStart(const QString& dataDir)
{
    const QString server = findTool({QStringLiteral("mariadbd"), QStringLiteral("mysqld")});
    if (server.isEmpty())
        return Error{QStringLiteral("O servidor MariaDB não está instalado (mariadbd)."),
                     QStringLiteral("Execute scripts/setup.")};
    if (auto st = initialise(dataDir); !st)
        return st;
    if (auto st = restrictFolder(dataDir); !st)
        return st;
    // A server left running on this folder by a crashed owner is stale: stop it first.
    const qint64 stale = readPid(dataDir);
    if (isServerOf(stale, dataDir)) {
        if (auto st = stopPid(stale, 60000); !st)
            return st;
    }
    QFile::remove(pidFile(dataDir));
    QFile::remove(PrivateServer::socketPathFor(dataDir));
    return {};
}

} // namespace

// The folder is stored as an absolute path, so the lock path and the /proc command-line match do
// not depend on the working directory.
PrivateServer::PrivateServer(QString dataDir) : PrivateServer(std::move(dataDir), Options{}) {}

PrivateServer::PrivateServer(QString dataDir, Options options)
    : m_dataDir(QDir(dataDir).absolutePath()), m_options(options)
{
}

// The status of stop is dropped: destroying the object always tries to stop the server.
PrivateServer::~PrivateServer()
{
    (void)stop();
}

// Unix socket paths are limited to about 108 bytes; under 100 bytes the socket stays in the
// folder. Longer paths get a socket in the temp folder named by the first 16 hex digits of the
// SHA-1 of the absolute path, so one folder always maps to the same socket.
QString PrivateServer::socketPathFor(const QString& dataDir)
{
    const QString inside = QDir(QDir(dataDir).absolutePath()).filePath(QStringLiteral("mysqld.sock"));
    if (inside.toLocal8Bit().size() < 100)
        return inside;
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    return QDir::temp().filePath(QStringLiteral("arvo-%1.sock").arg(QString::fromLatin1(hash)));
}

// The effective user's login name, which the server matches against the socket's peer credentials;
// root when the name cannot be found.
QString PrivateServer::adminUser()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

ConnectionSettings PrivateServer::settings(const QString& database) const
{
    ConnectionSettings s;
    s.unixSocket = socketPath();
    s.user = adminUser();
    s.password.clear();
    s.database = database;
    return s;
}

bool PrivateServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Does nothing while the server runs. Lock, preparation, launch, readiness and securing each can
// fail with an error; failures after the launch go through stop(), which also frees the lock.
Status PrivateServer::start(int timeoutMs)
{
    if (isRunning())
        return {};
    QDir().mkpath(QFileInfo(m_dataDir).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_dataDir + QStringLiteral(".lock"));
    // A stale time of 0 turns off staleness by age, and tryLock(0) does not wait, so a folder held
    // by a live owner fails at once with that owner's pid.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        m_lock->getLockInfo(&pid, &host, &app);
        m_lock.reset();
        return Error{QStringLiteral("O banco de dados local já está em uso por outro programa "
                                    "(processo %1).")
                         .arg(pid),
                     m_dataDir};
    }
    if (auto st = prepareStart(m_dataDir); !st)
        return st;

    m_process = std::make_unique<QProcess>();
    // The server's stderr goes to ours and its stdout is discarded; its own log goes to server.log
    // through --log-error.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(findTool({QStringLiteral("mariadbd"), QStringLiteral("mysqld")}),
                     serverArguments(m_dataDir, m_options));
    if (!m_process->waitForStarted(10000)) {
        m_process.reset();
        return Error{QStringLiteral("O servidor de banco de dados não iniciou."), {}};
    }
    // The server must not outlive us, even when we crash. The parent-death signal does not
    // survive mariadbd switching user, so a shell waits on a pipe only we hold open: when we
    // die the pipe closes and the shell stops the server.
    m_watchdog = std::make_unique<QProcess>();
    // The shell's stdin is the pipe from m_watchdog, which nothing writes; read returns only at
    // end of file, when the pipe closes, and then $1 is the server's pid ("arvo-watchdog" becomes
    // $0).
    m_watchdog->start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("read _ignored; kill -TERM \"$1\" 2>/dev/null"),
                       QStringLiteral("arvo-watchdog"),
                       QString::number(m_process->processId())});
    QProcess* process = m_process.get();
    // waitForFinished(0) lets QProcess notice an exit without an event loop, so a server that dies
    // at start ends the wait at once.
    auto st = waitReady(m_dataDir, timeoutMs, [process] {
        return process->state() == QProcess::Running && !process->waitForFinished(0);
    });
    if (st)
        st = secureAdministrator(m_dataDir);
    if (!st)
        (void)stop();
    return st;
}

// Each part is released only when present, so calling stop again, or on an object never started,
// returns success. The error is set only when the server ignored terminate for 60 s and had to be
// killed.
Status PrivateServer::stop()
{
    Status result;
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(60000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
                result = Error{QStringLiteral("O servidor de banco de dados não terminou."), {}};
            }
        }
        m_process.reset();
    }
    if (m_watchdog) {
        // Killing the shell ends it before its read returns, so its kill line never runs.
        m_watchdog->kill();
        m_watchdog->waitForFinished(5000);
        m_watchdog.reset();
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    return result;
}

// No lock and no watchdog: the server outlives this process and is found later through its pid
// file. No QProcess tracks it, so liveness is the existence of its /proc entry.
Status PrivateServer::startDetached(const QString& dataDir, Options options, int timeoutMs)
{
    const QString dir = QDir(dataDir).absolutePath();
    if (auto st = prepareStart(dir); !st)
        return st;
    qint64 pid = 0;
    if (!QProcess::startDetached(findTool({QStringLiteral("mariadbd"), QStringLiteral("mysqld")}),
                                 serverArguments(dir, options), QString(), &pid))
        return Error{QStringLiteral("O servidor de banco de dados não iniciou."), {}};
    if (auto st = waitReady(dir, timeoutMs, [pid] {
            return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
        });
        !st)
        return st;
    return secureAdministrator(dir);
}

// Whether the pid file names a live server whose command line holds this folder.
bool PrivateServer::runsOn(const QString& dataDir)
{
    const QString dir = QDir(dataDir).absolutePath();
    return isServerOf(readPid(dir), dir);
}

// Success when no server runs on the folder; otherwise SIGTERM, then SIGKILL, through stopPid.
Status PrivateServer::stopDataDir(const QString& dataDir, int timeoutMs)
{
    const QString dir = QDir(dataDir).absolutePath();
    const qint64 pid = readPid(dir);
    if (!isServerOf(pid, dir))
        return {};
    return stopPid(pid, timeoutMs);
}

} // namespace arvo
