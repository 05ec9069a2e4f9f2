// Encrypted links to a server that is not this machine, tried against servers on loopback: one
// started here with a certificate of a throwaway authority, and the test run's plain server.

#include "platform/db/Db.h"
#include "platform/db/PrivateServer.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

// Lets TlsMode be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(arvo::TlsMode)

namespace {

// One password for both test accounts, on the TLS server and on the shared plain server.
const QString kPassword = QStringLiteral("Tl5.senha-Qw7");

// Runs openssl inside dir so relative file names land there; true only for a normal exit with code
// 0 within 60 s.
bool openssl(const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // stderr is merged into stdout; neither is read.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

/// A CA, a server certificate it signs for localhost and 127.0.0.1, and an unrelated CA.
bool makeCertificates(const QString& dir)
{
    QFile ext(dir + QStringLiteral("/ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    // Shared key options: a new 2048-bit RSA key, unencrypted with -nodes so the server loads it
    // without a passphrase, valid two days.
    const QStringList key{"-newkey", "rsa:2048", "-nodes", "-days", "2"};
    // Four steps joined by &&, so the first failure skips the rest and returns false. Both CAs are
    // self-signed; only server.pem is signed by ca.pem.
    return openssl(QStringList{"req", "-x509"} + key +
                       QStringList{"-subj", "/CN=Arvo Test CA", "-keyout", "ca.key", "-out", "ca.pem"},
                   dir) &&
           openssl(QStringList{"req"} + key +
                       QStringList{"-subj", "/CN=localhost", "-keyout", "server.key", "-out",
                                   "server.csr"},
                   dir) &&
           openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-days", "2", "-extfile", "ext.cnf", "-out", "server.pem"},
                   dir) &&
           openssl(QStringList{"req", "-x509"} + key +
                       QStringList{"-subj", "/CN=Other CA", "-keyout", "other.key", "-out",
                                   "other.pem"},
                   dir);
}

} // namespace

class TestTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void connects_data();
    void connects();
    void fallbackHostIsRequiredToEncrypt();

private:
    ConnectionSettings settings(bool tlsServer, TlsMode mode, const QString& ca) const;

    QTemporaryDir m_tmp;
    // Started in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<PrivateServer> m_server;
    int m_tlsPort = 0;
    // Kept open until cleanup so the account made on the shared server can be dropped.
    Db m_plainAdmin;
};

void TestTls::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(makeCertificates(m_tmp.path()), "openssl could not make the certificates");
    PrivateServer::Options options{false, 0};
    // 21000 plus pid modulo 20000, so 21000 to 40999.
    m_tlsPort = 21000 + int(QCoreApplication::applicationPid() % 20000);
    options.port = m_tlsPort;
    options.tlsCertFile = m_tmp.filePath(QStringLiteral("server.pem"));
    options.tlsKeyFile = m_tmp.filePath(QStringLiteral("server.key"));
    // The server gets its own data folder beside the certificates.
    m_server = std::make_unique<PrivateServer>(m_tmp.filePath(QStringLiteral("data")), options);
    auto st = m_server->start();
    QVERIFY2(st, qPrintable(st.ok() ? QString() : st.error().text()));
    auto admin = Db::connect(m_server->settings(), QStringLiteral("tls_admin"));
    QVERIFY(admin);
    // '%' lets this account connect from any host, loopback TCP included.
    QVERIFY(admin->execRaw(QStringLiteral("CREATE USER 'cliente'@'%' IDENTIFIED BY '%1'")
                               .arg(kPassword)));
    admin->close();

    // The test run's server offers no TLS.
    auto plain = Db::connect(test::serverSettings(), QStringLiteral("plain_admin"));
    QVERIFY(plain);
    m_plainAdmin = *plain;
    // IF NOT EXISTS because the shared server outlives one run and may still hold the account.
    QVERIFY(m_plainAdmin.execRaw(
        QStringLiteral("CREATE USER IF NOT EXISTS 'tls_cliente'@'127.0.0.1' IDENTIFIED BY '%1'")
            .arg(kPassword)));
}

void TestTls::cleanupTestCase()
{
    // Only if initTestCase got as far as opening it.
    if (m_plainAdmin.isOpen()) {
        (void)m_plainAdmin.execRaw(QStringLiteral("DROP USER IF EXISTS 'tls_cliente'@'127.0.0.1'"));
        m_plainAdmin.close();
    }
    if (m_server)
        QVERIFY(m_server->stop());
}

ConnectionSettings TestTls::settings(bool tlsServer, TlsMode mode, const QString& ca) const
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // tlsServer picks port and account together: the private TLS server with cliente, or the
    // shared server with tls_cliente.
    s.port = tlsServer ? m_tlsPort : test::serverTcpPort();
    s.user = tlsServer ? QStringLiteral("cliente") : QStringLiteral("tls_cliente");
    s.password = kPassword;
    s.database.clear();
    s.tls = mode;
    // An empty name leaves the CA file unset; any other is resolved inside the temporary
    // directory.
    if (!ca.isEmpty())
        s.tlsCaFile = m_tmp.filePath(ca);
    return s;
}

void TestTls::connects_data()
{
    // Per row: which server, the mode, the CA file, and whether the link must connect and be
    // encrypted.
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<TlsMode>("mode");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("required, server signed by the CA")
        << true << TlsMode::Required << "ca.pem" << true << true;
    // Required with no CA file still connects, encrypted.
    QTest::newRow("required, no CA given") << true << TlsMode::Required << "" << true << true;
    QTest::newRow("preferred, server offers TLS")
        << true << TlsMode::Preferred << "ca.pem" << true << true;
    QTest::newRow("off") << true << TlsMode::Off << "" << true << false;
    // A certificate the configured CA did not sign: refused, whatever the mode.
    QTest::newRow("required, another CA") << true << TlsMode::Required << "other.pem" << false
                                          << false;
    // A CA that did not sign the server refuses even in Preferred mode rather than dropping to
    // plain.
    QTest::newRow("preferred, another CA") << true << TlsMode::Preferred << "other.pem" << false
                                           << false;
    // A server without TLS.
    QTest::newRow("required, plain server") << false << TlsMode::Required << "ca.pem" << false
                                            << false;
    // Against a server without TLS, Preferred connects unencrypted while Required, above, refuses.
    QTest::newRow("preferred, plain server") << false << TlsMode::Preferred << "" << true
                                             << false;
}

void TestTls::connects()
{
    QFETCH(bool, tlsServer);
    QFETCH(TlsMode, mode);
    QFETCH(QString, ca);
    QFETCH(bool, connected);
    QFETCH(bool, encrypted);
    auto db = Db::connect(settings(tlsServer, mode, ca), QStringLiteral("tls"));
    QCOMPARE(db.ok(), connected);
    // A failed connection ends the row here, its expectation already compared.
    if (!db)
        return;
    // Ssl_cipher is the second column of the status row and is empty on an unencrypted session.
    const QString cipher = db->selectOne(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"))
                               .value()
                               ->value(1)
                               .toString();
    QCOMPARE(!cipher.isEmpty(), encrypted);
    db->close();
}

void TestTls::fallbackHostIsRequiredToEncrypt()
{
    // Nothing listens on 127.0.0.3: the fallback host is tried, and encrypts by default.
    ConnectionSettings s = settings(true, TlsMode::Off, QStringLiteral("ca.pem"));
    s.host = QStringLiteral("127.0.0.3");
    s.fallbackHost = QStringLiteral("127.0.0.1");
    // fallbackTls governs the fallback host on its own, overriding the Off given for the main
    // host.
    s.fallbackTls = TlsMode::Required;
    auto db = Db::connect(s, QStringLiteral("tls_fallback"));
    QVERIFY2(db, qPrintable(db.ok() ? QString() : db.error().text()));
    QVERIFY(!db->selectOne(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"))
                 .value()
                 ->value(1)
                 .toString()
                 .isEmpty());
    db->close();

    // The same against a fallback that offers no TLS: no connection.
    s = settings(false, TlsMode::Off, {});
    s.host = QStringLiteral("127.0.0.3");
    s.fallbackHost = QStringLiteral("127.0.0.1");
    s.fallbackTls = TlsMode::Required;
    // The fallback now reaches the plain shared server, so Required must fail instead of
    // connecting unencrypted.
    QVERIFY(!Db::connect(s, QStringLiteral("tls_fallback")));
}

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
