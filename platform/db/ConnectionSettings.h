#pragma once

#include <QString>

namespace arvo {

/// Whether the link to a server is encrypted.
enum class TlsMode {
    Off,       ///< plain connection (this machine's own server)
    Preferred, ///< encrypted when the server offers it, plain otherwise
    Required   ///< encrypted, or no connection at all
};

/// Where and as whom to connect. With a Unix socket the hosts are ignored.
struct ConnectionSettings
{
    QString host;         ///< tried first
    QString fallbackHost; ///< tried only when the first host cannot be reached; may be empty
    int port = 3306;
    QString unixSocket;
    QString database = QStringLiteral("plataforma"); ///< empty: connect without a database
    QString user = QStringLiteral("cliente");
    QString password;
    int connectTimeoutSeconds = 3;
    TlsMode tls = TlsMode::Off;         ///< for the first host
    TlsMode fallbackTls = TlsMode::Off; ///< for the fallback host
    /// CA certificate (PEM) the server's certificate must be signed by; empty accepts any
    /// certificate (the link is still encrypted, but the server is not authenticated).
    QString tlsCaFile;
};

/// "off", "preferred" or "required" (any case); nothing for another text.
bool parseTlsMode(const QString& text, TlsMode& mode);
QString tlsModeName(TlsMode mode);

/// Whether `host` names this machine (empty, "localhost", a loopback address).
bool isLocalHost(const QString& host);

} // namespace arvo
