/*
 * Reads and writes the program's INI settings and turns them into connection settings. load()
 * fills each field from the file, with defaults from the member initializers or a per-user data
 * folder, and collects TLS values it cannot parse in problems instead of failing. connection()
 * then gives TLS modes left unset a value that depends on the host. save() writes the same keys
 * back in an owner-only file, and exposureWarning() reports an existing file that others can read
 * while it holds a password.
 */
#include "core/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace arvo {

namespace {

// The environment variable wins; otherwise the generic data location is used, with
// home/.local/share when Qt reports none, and the program's folder name appended.
QString userDataFolder()
{
    const QString env = qEnvironmentVariable("ARVO_DATA_DIR");
    if (!env.isEmpty())
        return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/velmor-arvo");
}

} // namespace

ConnectionSettings AppConfig::connection() const
{
    ConnectionSettings s;
    s.host = host;
    s.fallbackHost = fallbackHost;
    s.port = port;
    s.database = database;
    s.user = user;
    s.password = password;
    // An unset mode depends on the host: local hosts get Off, a remote primary gets Preferred, and
    // a remote fallback gets the stricter Required.
    s.tls = tls ? *tls : (isLocalHost(host) ? TlsMode::Off : TlsMode::Preferred);
    s.fallbackTls = fallbackTls ? *fallbackTls
                                : (isLocalHost(fallbackHost) ? TlsMode::Off : TlsMode::Required);
    s.tlsCaFile = tlsCaFile;
    return s;
}

QString AppConfig::path()
{
    // The environment variable names the whole file path; otherwise the file sits in the generic
    // config location, or home/.config when Qt reports none.
    const QString env = qEnvironmentVariable("ARVO_CONFIG");
    if (!env.isEmpty())
        return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Velmor/arvo.ini");
}

AppConfig AppConfig::load()
{
    return load(path());
}

AppConfig AppConfig::load(const QString& file)
{
    AppConfig c;
    QSettings s(file, QSettings::IniFormat);
    const QString data = userDataFolder();
    c.host = s.value("database/host").toString();
    c.fallbackHost = s.value("database/fallbackHost").toString();
    // Missing keys fall back to the member initializers through c.port, c.database and c.user.
    c.port = s.value("database/port", c.port).toInt();
    c.database = s.value("database/database", c.database).toString();
    c.user = s.value("database/user", c.user).toString();
    c.password = s.value("database/password").toString();
    // A missing or empty key gives nullopt, so connection() picks the mode by host. Text that
    // parseTlsMode rejects still counts as set and adds a line to problems.
    auto readTls = [&c, &s](const char* key) -> std::optional<TlsMode> {
        const QString text = s.value(QLatin1String("database/") + QLatin1String(key)).toString();
        if (text.isEmpty())
            return std::nullopt;
        TlsMode mode = TlsMode::Required;
        if (!parseTlsMode(text, mode))
            c.problems << QStringLiteral("[database] %1=%2 não é off, preferred nem required: "
                                         "usando required.")
                              .arg(QLatin1String(key), text);
        return mode;
    };
    c.tls = readTls("tls");
    c.fallbackTls = readTls("fallbackTls");
    c.tlsCaFile = s.value("database/tlsCa").toString();
    c.perUserAccounts = s.value("database/perUserAccounts", false).toBool();
    // Each seat first signs in with the login account, which reads only the users' names.
    if (c.perUserAccounts && !s.contains("database/user"))
        c.user = QStringLiteral("arvo_login");
    // Each folder default sits under the per-user data folder, so a file without a paths section
    // still points everywhere.
    c.embeddedDataDir = s.value("embedded/dataDir", data + QStringLiteral("/mariadb")).toString();
    c.programFolder = s.value("paths/programFolder", data).toString();
    c.statementPdfFolder =
        s.value("paths/statementPdfFolder", data + QStringLiteral("/comissoes_vendedores"))
            .toString();
    c.proposalDocsFolder =
        s.value("paths/proposalDocsFolder", data + QStringLiteral("/comprovantes")).toString();
    c.platformFolder =
        s.value("paths/platformFolder", data + QStringLiteral("/plataforma")).toString();
    c.smtpHost = s.value("smtp/host").toString();
    c.smtpPort = s.value("smtp/port", c.smtpPort).toInt();
    c.smtpUser = s.value("smtp/user").toString();
    c.smtpPassword = s.value("smtp/password").toString();
    c.smtpFrom = s.value("smtp/from").toString();
    c.smtpTls = s.value("smtp/tls", c.smtpTls).toBool();
    c.financeMailbox = s.value("smtp/financeMailbox").toString();
    c.supportLine = s.value("general/supportLine").toString();
    c.receiptCity = s.value("general/receiptCity", c.receiptCity).toString();
    return c;
}

bool AppConfig::save(const QString& file) const
{
    // Created owner-only before anything is written into it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        // Append creates a missing file without truncating an existing one, so the permissions can
        // be set before any content is written.
        if (!f.open(QIODevice::Append))
            return false;
    }
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QSettings s(file, QSettings::IniFormat);
    s.setValue("database/host", host);
    s.setValue("database/fallbackHost", fallbackHost);
    s.setValue("database/port", port);
    s.setValue("database/database", database);
    s.setValue("database/user", user);
    s.setValue("database/password", password);
    // The TLS keys are written only when set, and an absent key loads back as unset.
    if (tls)
        s.setValue("database/tls", tlsModeName(*tls));
    if (fallbackTls)
        s.setValue("database/fallbackTls", tlsModeName(*fallbackTls));
    s.setValue("database/tlsCa", tlsCaFile);
    s.setValue("database/perUserAccounts", perUserAccounts);
    s.setValue("embedded/dataDir", embeddedDataDir);
    s.setValue("paths/programFolder", programFolder);
    s.setValue("paths/statementPdfFolder", statementPdfFolder);
    s.setValue("paths/proposalDocsFolder", proposalDocsFolder);
    s.setValue("paths/platformFolder", platformFolder);
    s.setValue("smtp/host", smtpHost);
    s.setValue("smtp/port", smtpPort);
    s.setValue("smtp/user", smtpUser);
    s.setValue("smtp/password", smtpPassword);
    s.setValue("smtp/from", smtpFrom);
    s.setValue("smtp/tls", smtpTls);
    s.setValue("smtp/financeMailbox", financeMailbox);
    s.setValue("general/supportLine", supportLine);
    s.setValue("general/receiptCity", receiptCity);
    // sync() flushes the values so status() reports write errors; a failed write or chmod returns
    // false.
    s.sync();
    // QSettings writes through a new file; keep it owner-only too.
    return s.status() == QSettings::NoError &&
           QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString AppConfig::exposureWarning(const QString& file)
{
    const QFileInfo info(file);
    // A missing file, or one with neither group nor other read permission, gives no warning: mode
    // 600 is silent, while 644 with a database password set warns.
    if (!info.exists())
        return {};
    const QFileDevice::Permissions p = info.permissions();
    if (!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return {};
    // Only a file that holds a password is worth the warning.
    QSettings s(file, QSettings::IniFormat);
    if (s.value("database/password").toString().isEmpty() &&
        s.value("smtp/password").toString().isEmpty())
        return {};
    return QStringLiteral("O arquivo de configuração %1 pode ser lido por outros usuários "
                          "deste computador, e guarda senhas. Deixe-o só para o seu dono: "
                          "chmod 600 %1")
        .arg(info.absoluteFilePath());
}

} // namespace arvo
