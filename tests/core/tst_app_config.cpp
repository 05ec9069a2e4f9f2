/*
 * Tests how AppConfig reads TLS modes for the main and fallback database hosts from an INI file.
 * It also tests how AppConfig saves that file and warns when other users can read a file that
 * holds a password. All files live in one temporary directory owned by the test object, and
 * tlsModes rewrites the same file for each data row.
 */
#include "core/AppConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

// Registers TlsMode with the meta-type system so it can serve as a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(arvo::TlsMode)

class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tlsModes_data();
    void tlsModes();
    void savedOwnerOnlyAndWarnsWhenOthersRead();

private:
    // The directory is removed when the test object is destroyed, after all test functions have
    // run.
    QTemporaryDir m_tmp;
};

void TestAppConfig::tlsModes_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<TlsMode>("first");
    QTest::addColumn<TlsMode>("fallback");
    QTest::addColumn<int>("problems");
    // Defaults: preferred for a LAN name, required for the fallback, off for this machine.
    QTest::newRow("LAN name and fallback")
        << "host=db.escritorio.lan\nfallbackHost=velmor.dyndns.org\n" << TlsMode::Preferred
        << TlsMode::Required << 0;
    // Loopback names default to off for both hosts.
    QTest::newRow("this machine") << "host=127.0.0.1\nfallbackHost=localhost\n" << TlsMode::Off
                                  << TlsMode::Off << 0;
    // Set in the file.
    QTest::newRow("required everywhere")
        << "host=db.escritorio.lan\nfallbackHost=x.org\ntls=required\n" << TlsMode::Required
        << TlsMode::Required << 0;
    // "OFF" in capitals shows that values are read regardless of case; fallbackTls overrides the
    // mode for the fallback host only.
    QTest::newRow("off, fallback preferred")
        << "host=db.lan\nfallbackHost=x.org\ntls=OFF\nfallbackTls=preferred\n" << TlsMode::Off
        << TlsMode::Preferred << 0;
    // A value we do not know is read as the safest one, and said.
    QTest::newRow("unknown value") << "host=db.lan\nfallbackHost=x.org\ntls=sim\n"
                                   << TlsMode::Required << TlsMode::Required << 1;
}

void TestAppConfig::tlsModes()
{
    QFETCH(QString, ini);
    QFETCH(TlsMode, first);
    QFETCH(TlsMode, fallback);
    QFETCH(int, problems);
    const QString path = m_tmp.filePath(QStringLiteral("tls.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each row's keys go under [database], followed by a CA file line that must come back
    // unchanged in tlsCaFile.
    f.write("[database]\n" + ini.toUtf8() + "tlsCa=/etc/arvo/ca.pem\n");
    f.close();
    const AppConfig config = AppConfig::load(path);
    const ConnectionSettings s = config.connection();
    QCOMPARE(s.tls, first);
    QCOMPARE(s.fallbackTls, fallback);
    QCOMPARE(s.tlsCaFile, QStringLiteral("/etc/arvo/ca.pem"));
    // Each unrecognised value adds one entry to problems.
    QCOMPARE(config.problems.size(), problems);
}

void TestAppConfig::savedOwnerOnlyAndWarnsWhenOthersRead()
{
    // The subdirectory does not exist yet, so save has to create it.
    const QString path = m_tmp.filePath(QStringLiteral("sub/arvo.ini"));
    AppConfig config;
    config.host = QStringLiteral("db.lan");
    config.password = QStringLiteral("segredo");
    config.perUserAccounts = true;
    QVERIFY(config.save(path));
    // The 0x0777 mask keeps Qt's user, group and other bits and drops the owner bits, so only
    // ReadUser and WriteUser may remain.
    QCOMPARE(QFileInfo(path).permissions() & QFileDevice::Permissions(0x0777),
             QFileDevice::ReadUser | QFileDevice::WriteUser);
    // A file only its owner can read raises no warning.
    QCOMPARE(AppConfig::exposureWarning(path), QString());
    const AppConfig back = AppConfig::load(path);
    QCOMPARE(back.password, QStringLiteral("segredo"));
    QVERIFY(back.perUserAccounts);

    // Group and others get read access, which must be reported together with the chmod 600 hint.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString warning = AppConfig::exposureWarning(path);
    QVERIFY(warning.contains(QStringLiteral("pode ser lido por outros usuários")));
    QVERIFY(warning.contains(QLatin1String("chmod 600")));
    // Saving again closes it.
    QVERIFY(config.save(path));
    QCOMPARE(AppConfig::exposureWarning(path), QString());

    // A readable file without any password says nothing.
    const QString plain = m_tmp.filePath(QStringLiteral("plain.ini"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[paths]\nstatementPdfFolder=/tmp\n");
    f.close();
    // Others can read this file too, yet no warning is expected because it holds no password.
    QVERIFY(QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadOther));
    QCOMPARE(AppConfig::exposureWarning(plain), QString());
}

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
