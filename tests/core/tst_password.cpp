/*
 * Tests the password primitives without a database. It covers the reversible legacy scramble, the
 * exact legacy comparison, and Argon2id hashing through hashPassword, verifyPassword and
 * hashNeedsUpgrade. Each case pairs its inputs with the expected codes or match result.
 */
#include "core/Password.h"

#include <QTest>

using namespace arvo;

class TestPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrambles_data();
    void scrambles();
    void legacyMatchesExactly_data();
    void legacyMatchesExactly();
    void hashesVerifyExactly_data();
    void hashesVerifyExactly();
    void samePasswordGivesDifferentHashes();
};

void TestPassword::scrambles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("codes");
    // Each character is lowered by a shift that starts at 8 and grows by one per position. 'A' 65,
    // 'B' 66 and 'C' 67, less 8, 9 and 10, all give 57.
    QTest::newRow("ABC") << QStringLiteral("ABC") << QList<int>{57, 57, 57};
    QTest::newRow("empty") << QString() << QList<int>{};
    // Shifts 8, 9, ..., 22 and again 8 at position 16.
    QTest::newRow("sixteen A")
        << QStringLiteral("AAAAAAAAAAAAAAAA")
        << QList<int>{57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 57};
    // Codes wrap within one byte.
    QTest::newRow("wraps below zero") << QString(QChar(3)) << QList<int>{251};
}

void TestPassword::scrambles()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, codes);
    const QString scrambled = scramblePassword(text);
    QList<int> actual;
    for (QChar c : scrambled)
        actual << c.unicode();
    // For the row below zero, code 3 less 8 is -5, which wraps to 251.
    QCOMPARE(actual, codes);
    // Passing true undoes the scramble, so every row must round-trip to its input.
    QCOMPARE(scramblePassword(scrambled, true), text);
}

void TestPassword::legacyMatchesExactly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");
    QTest::newRow("equal") << "ABC" << "999" << true;
    // The old field upper-cased what was typed.
    QTest::newRow("typed in lower case") << "abc" << "999" << true;
    QTest::newRow("wrong") << "ABD" << "999" << false;
    // Nothing is trimmed or padded any more: "ADMIN(" and "ADMIN " were once accepted.
    QTest::newRow("typed with a blank") << "ABC " << "999" << false;
    QTest::newRow("stored with blanks") << "ABC" << " 999  " << false;
    QTest::newRow("typed shorter") << "AB" << "999" << false;
    // An empty stored value never matches. A row whose senha was cleared therefore cannot be
    // opened by the legacy path, not even with an empty password.
    QTest::newRow("empty stored") << "ABC" << "" << false;
    QTest::newRow("empty typed") << "" << "" << false;
}

void TestPassword::legacyMatchesExactly()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, matches);
    QCOMPARE(legacyPasswordMatches(typed, stored), matches);
}

void TestPassword::hashesVerifyExactly_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "Senha 1" << "Senha 1" << true;
    QTest::newRow("case kept") << "Senha 1" << "SENHA 1" << false;
    QTest::newRow("padded") << "Senha 1" << "Senha 1 " << false;
    QTest::newRow("trimmed") << " Senha 1" << "Senha 1" << false;
    QTest::newRow("prefix") << "Senha 1" << "Senha " << false;
    QTest::newRow("accents") << "ção-Ü" << "ção-Ü" << true;
    // 64 characters is the longest password accepted; the user tests refuse 65.
    QTest::newRow("64 characters") << QString(64, u'ç') << QString(64, u'ç') << true;
    QTest::newRow("64 against 63") << QString(64, u'ç') << QString(63, u'ç') << false;
}

void TestPassword::hashesVerifyExactly()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    const QString hash = hashPassword(password);
    QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
    // The plain text must not appear anywhere inside the hash.
    QVERIFY(!hash.contains(password));
    // A freshly made hash already meets the current settings, so it needs no upgrade.
    QVERIFY(!hashNeedsUpgrade(hash));
    QCOMPARE(verifyPassword(typed, hash), matches);
}

void TestPassword::samePasswordGivesDifferentHashes()
{
    const QString a = hashPassword(QStringLiteral("ADMIN"));
    const QString b = hashPassword(QStringLiteral("ADMIN"));
    // Each hash carries its own random salt, so equal passwords give different strings that both
    // still verify.
    QVERIFY(a != b);
    QVERIFY(verifyPassword(QStringLiteral("ADMIN"), a));
    QVERIFY(verifyPassword(QStringLiteral("ADMIN"), b));
    QVERIFY(!verifyPassword(QStringLiteral("ADMIN"), QString()));
    // Neither an empty string nor a legacy scrambled value is a hash, and neither verifies
    // anything.
    QVERIFY(!verifyPassword(QStringLiteral("ADMIN"), QStringLiteral("999")));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
