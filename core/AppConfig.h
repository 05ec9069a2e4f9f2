#pragma once

#include "platform/db/ConnectionSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The program's configuration: one INI file. Its location is $ARVO_CONFIG when set, otherwise
/// the desktop's per-user configuration folder (~/.config/Velmor/arvo.ini). A missing file or
/// key means the default below; with no database host the program uses its embedded server.
struct AppConfig
{
    // [database]
    QString host;         ///< first host; empty: the embedded default
    QString fallbackHost; ///< tried when the first host fails
    int port = 3306;
    QString database = QStringLiteral("plataforma");
    QString user = QStringLiteral("cliente");
    QString password;
    /// tls=off|preferred|required for the first host; unset: off for this machine,
    /// preferred for any other host.
    std::optional<TlsMode> tls;
    /// fallbackTls=...; unset: required, or off when the fallback is this machine.
    std::optional<TlsMode> fallbackTls;
    QString tlsCaFile;                       ///< tlsCa=PATH: CA certificate of the server
    /// perUserAccounts=true: each user signs in to the server with an account of its own.
    bool perUserAccounts = false;

    // [embedded]
    QString embeddedDataDir; ///< data folder of the private server

    // [paths]
    QString programFolder;      ///< statement sub-folders, templates base.xlsx and adesao.xlsx
    QString statementPdfFolder; ///< producers' PDF statements
    QString proposalDocsFolder; ///< proposal documents ("dossier")
    QString platformFolder;     ///< the platform's exports read by the platform import

    // [smtp]
    QString smtpHost;
    int smtpPort = 587;
    QString smtpUser;
    QString smtpPassword;
    QString smtpFrom;
    bool smtpTls = true;
    QString financeMailbox; ///< copied on producers' statements, named for their replies

    // [general]
    QString supportLine;

    /// What was wrong in the file (an unknown tls value, read as "required"), one line each.
    QStringList problems;
    QString receiptCity = QStringLiteral("São Luís");

    bool usesEmbeddedServer() const { return host.trimmed().isEmpty(); }
    /// Connection settings for the configured server (not the embedded one).
    ConnectionSettings connection() const;

    /// The configuration file in use.
    static QString path();
    /// Reads the file at path(); defaults for whatever is missing.
    static AppConfig load();
    static AppConfig load(const QString& file);
    /// Writes every value to `file`, readable and writable by its owner only (it holds
    /// passwords).
    bool save(const QString& file) const;

    /// A warning when `file` holds a password and can be read by other users of this machine;
    /// empty otherwise.
    static QString exposureWarning(const QString& file);
};

} // namespace arvo
