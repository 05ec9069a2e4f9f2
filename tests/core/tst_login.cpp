/*
 * Exercises login and access checks against a test database. Users are inserted straight into
 * usuarios, then checkLogin, findUser, matchUserPassword and checkAccess are called and their
 * results compared with what is expected. Legacy rows hold only a scrambled senha, while newer
 * ones hold a senha_hash. checkLogin is expected to replace a legacy row's value with a hash at
 * its first successful login. Each data-driven slot reads its cases from the matching _data slot,
 * and every case inserts its users again.
 */
#include "core/Login.h"
#include "core/Password.h"
#include "core/Permissions.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

// QTest::addColumn and QFETCH keep each cell in a QVariant, so these enum types must be registered
// as metatypes before the data slots can use them.
Q_DECLARE_METATYPE(arvo::LoginCheck)
Q_DECLARE_METATYPE(arvo::Access)
Q_DECLARE_METATYPE(arvo::AccessRule)

namespace {

// Inserts one user with a legacy scrambled password and cadastro '5'. movimentacao defaults to
// '5', so only the access test has to pass another level. senha_hash is left unset, which means a
// hashed user needs a separate UPDATE. Returns whether the insert succeeded.
bool addUser(Db& db, const QString& name, const QString& scrambled,
             const QVariant& movimentacao = QStringLiteral("5"))
{
    return db
        .exec(QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, movimentacao) "
                             "VALUES (:nome, :senha, '5', :mov)"),
              {{QStringLiteral("nome"), name},
               {QStringLiteral("senha"), scrambled},
               {QStringLiteral("mov"), movimentacao}})
        .ok();
}

} // namespace

// QtTest runs every private slot as a test, and a slot named with a _data suffix supplies the rows
// its partner reads with QFETCH.
class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksLogin_data();
    void checksLogin();
    void legacyRowIsUpgradedAtFirstLogin();
    void accessReadsTheCurrentUsersOwnRow_data();
    void accessReadsTheCurrentUsersOwnRow();
    void unknownPermissionColumnIsAnError();
};

void TestLogin::checksLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginCheck>("expected");
    // Stored: MARIA with the legacy "999" (ABC scrambled), JOSE with " 999 " (blanks around),
    // LUCIA with the hash of "Abc 1".
    QTest::newRow("legacy right password") << "MARIA" << "ABC" << LoginCheck::Granted;
    // Legacy matching upper-cases what was typed, so 'abc' matches the '999' stored for 'ABC'.
    // Blanks are never trimmed, whether they trail the typed text or surround the stored value.
    QTest::newRow("legacy typed in lower case") << "MARIA" << "abc" << LoginCheck::Granted;
    QTest::newRow("legacy padded") << "MARIA" << "ABC " << LoginCheck::AccessDenied;
    QTest::newRow("legacy stored with blanks is not trimmed")
        << "JOSE" << "ABC" << LoginCheck::AccessDenied;
    QTest::newRow("legacy wrong password") << "MARIA" << "ABD" << LoginCheck::AccessDenied;
    QTest::newRow("hash right password") << "LUCIA" << "Abc 1" << LoginCheck::Granted;
    // Hashed passwords must match exactly: another case, an added blank or a shortened text all
    // fail.
    QTest::newRow("hash other case") << "LUCIA" << "ABC 1" << LoginCheck::AccessDenied;
    QTest::newRow("hash padded") << "LUCIA" << "Abc 1 " << LoginCheck::AccessDenied;
    QTest::newRow("hash trimmed") << "LUCIA" << "Abc" << LoginCheck::AccessDenied;
    QTest::newRow("unknown user") << "PEDRO" << "ABC" << LoginCheck::AccessDenied;
    QTest::newRow("name differs by a blank") << "MARIA " << "ABC" << LoginCheck::AccessDenied;
    // Each empty-input case has its own outcome: an empty password alone asks for one, an empty
    // name alone is denied, and both empty ends the program.
    QTest::newRow("empty password") << "MARIA" << "" << LoginCheck::PasswordRequired;
    QTest::newRow("empty name") << "" << "ABC" << LoginCheck::AccessDenied;
    QTest::newRow("both empty") << "" << "" << LoginCheck::EndProgram;
}

void TestLogin::checksLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(LoginCheck, expected);
    ARVO_TEST_DB(t);
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("999")));
    QVERIFY(addUser(t.db(), QStringLiteral("JOSE"), QStringLiteral(" 999 ")));
    // One hash for every row: each costs a noticeable fraction of a second by design.
    static const QString lucia = hashPassword(QStringLiteral("Abc 1"));
    // addUser cannot write senha_hash, so LUCIA is added with an empty legacy value and the hash
    // is set by the UPDATE below. The static hash is computed on the first row and reused by the
    // rest.
    QVERIFY(addUser(t.db(), QStringLiteral("LUCIA"), QString()));
    QVERIFY(t.db().exec(QStringLiteral("UPDATE usuarios SET senha_hash = :h WHERE nome = 'LUCIA'"),
                        {{QStringLiteral("h"), lucia}}));
    auto check = checkLogin(t.db(), user, password);
    // check converts to false on failure. The ok() test keeps error() from being read on success,
    // while a failure still prints its cause.
    QVERIFY2(check, qPrintable(check.ok() ? QString() : check.error().text()));
    QCOMPARE(*check, expected);
}

void TestLogin::legacyRowIsUpgradedAtFirstLogin()
{
    ARVO_TEST_DB(t);
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("999")));
    QVERIFY(addUser(t.db(), QStringLiteral("ANA"), QStringLiteral("999")));
    // A wrong password changes nothing.
    QCOMPARE(checkLogin(t.db(), QStringLiteral("MARIA"), QStringLiteral("ABD")).value(),
             LoginCheck::AccessDenied);
    QCOMPARE(findUser(t.db(), QStringLiteral("MARIA")).value()->value("senha").toString(),
             QStringLiteral("999"));

    // Lower case is accepted through the legacy path, and the hash then written is of 'abc' as
    // typed. From then on 'abc' opens the row and 'ABC' is denied.
    QCOMPARE(checkLogin(t.db(), QStringLiteral("MARIA"), QStringLiteral("abc")).value(),
             LoginCheck::Granted);
    const Row maria = findUser(t.db(), QStringLiteral("MARIA")).value().value();
    // Nothing reversible is left: the scrambled value is gone, the hash is of what was typed.
    QCOMPARE(maria.value("senha").toString(), QString());
    QVERIFY(maria.value("senha_hash").toString().startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(matchUserPassword(maria, QStringLiteral("abc")), PasswordMatch::Hash);
    QCOMPARE(checkLogin(t.db(), QStringLiteral("MARIA"), QStringLiteral("abc")).value(),
             LoginCheck::Granted);
    QCOMPARE(checkLogin(t.db(), QStringLiteral("MARIA"), QStringLiteral("ABC")).value(),
             LoginCheck::AccessDenied);
    // Only the user who logged in was upgraded.
    QCOMPARE(findUser(t.db(), QStringLiteral("ANA")).value()->value("senha").toString(),
             QStringLiteral("999"));
}

void TestLogin::accessReadsTheCurrentUsersOwnRow_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<AccessRule>("rule");
    QTest::addColumn<Access>("expected");
    // MARIA has movimentacao "4"; JOSE, entered before her, has "5".
    QTest::newRow("own level four") << "MARIA" << AccessRule::FiveRequired << Access::Silent;
    // MARIA's own level 4 under FiveRequired gives Silent, not Denied. JOSE's row, inserted first,
    // holds '5', so the expected answer depends on reading MARIA's own row.
    QTest::newRow("deleted user, five required")
        << "ANA" << AccessRule::FiveRequired << Access::Denied;
    QTest::newRow("deleted user, zero denies") << "ANA" << AccessRule::ZeroDenies << Access::Denied;
    QTest::newRow("name in other case is not the user")
        << "jose" << AccessRule::FiveRequired << Access::Denied;
    // AccessRule::None answers Open even for a user whose row is gone.
    QTest::newRow("no check") << "ANA" << AccessRule::None << Access::Open;
}

void TestLogin::accessReadsTheCurrentUsersOwnRow()
{
    QFETCH(QString, user);
    QFETCH(AccessRule, rule);
    QFETCH(Access, expected);
    ARVO_TEST_DB(t);
    QVERIFY(addUser(t.db(), QStringLiteral("JOSE"), QStringLiteral("999")));
    QVERIFY(addUser(t.db(), QStringLiteral("ANA"), QStringLiteral("999")));
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("999"), QStringLiteral("4")));
    // ANA logged in and was deleted by someone else meanwhile.
    QVERIFY(t.db().exec(QStringLiteral("DELETE FROM usuarios WHERE nome = 'ANA'")));
    auto access = checkAccess(t.db(), user, QStringLiteral("movimentacao"), rule);
    QVERIFY2(access, qPrintable(access.ok() ? QString() : access.error().text()));
    QCOMPARE(*access, expected);
}

void TestLogin::unknownPermissionColumnIsAnError()
{
    ARVO_TEST_DB(t);
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("999")));
    // senha is a real column of usuarios but no permission column, so checkAccess must return an
    // error rather than an Access value.
    auto access = checkAccess(t.db(), QStringLiteral("MARIA"), QStringLiteral("senha"),
                              AccessRule::ZeroDenies);
    QVERIFY(!access.ok());
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
