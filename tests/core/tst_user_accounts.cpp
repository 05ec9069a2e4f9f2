// Per-user database accounts: what each account may write is decided by the server, so it
// holds even for someone who signs in with the mariadb client instead of the program.

#include "core/Audit.h"
#include "core/Login.h"
#include "core/Users.h"
#include "core/UsersDbAccounts.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace arvo;

namespace {

// Outcome of one run of the command-line client. exitCode stays -1 when the process does not
// finish in time.
struct ClientRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

/// The mariadb command-line client, signed in as `user`; the password goes through the
/// environment, never the command line.
ClientRun client(const QString& database, const QString& user, const QString& password,
                 const QString& sql)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    p.setProcessEnvironment(env);
    // --no-defaults keeps local option files from changing the account or the server. --batch and
    // --skip-column-names leave only the values, so a single count comes back as plain '0'.
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"),
                                        QStringLiteral("--socket=") + test::serverSocket(),
                                        QStringLiteral("--user=") + user,
                                        QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                                        database, QStringLiteral("-e"), sql});
    ClientRun r;
    // After 30 seconds the run is given up and returned with exitCode -1 and empty output.
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitCode();
    // Output is trimmed so that a single value compares directly.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// Server accounts are shared by every database on the server, so each name gets this process's id
// appended; FIN0 becomes FIN0_4321 for process 4321.
QString unique(const char* name)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// Fills every level column but varies only financeiro and usuarios, the two that decide what the
// tests may write. init then checks that no row still holds a password.
bool addUser(Db& db, const QString& name, const QString& financeiro, const QString& usuarios)
{
    return db
        .exec(QStringLiteral(
                  "INSERT INTO usuarios (nome, senha, cadastro, producao, movimentacao, "
                  "financeiro, usuarios, parametros, rh, pme, individual, auto, tabelas) "
                  "VALUES (:n, '999', '0', '0', '0', :f, :u, '0', '0', '0', '0', '0', '0')"),
              {{QStringLiteral("n"), name},
               {QStringLiteral("f"), financeiro},
               {QStringLiteral("u"), usuarios}})
        .ok();
}

// The probe write: whether it succeeds shows whether the signed-in account may insert into
// financeiro.
const QString kInsertFinance = QStringLiteral(
    "INSERT INTO financeiro (conta, data, historico, tipo, credito) "
    "VALUES ('CX', '2026-01-05', 'TESTE', 'E', 10)");

} // namespace

class TestUserAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function and cleanup after it, so every test gets its own
    // database and accounts.
    void init();
    void cleanup();
    void writesFollowTheLevels();
    void programSignsInAsTheUser();
    void usersScreenKeepsAccountsInStep();

private:
    // Owned here so that cleanup can use it to drop the server-side accounts and then release it.
    std::unique_ptr<test::TestDatabase> m_test;
    QString m_fin0, m_fin5, m_admin;
};

void TestUserAccounts::init()
{
    m_test = std::make_unique<test::TestDatabase>();
    QVERIFY2(m_test->ok(), qPrintable(m_test->error()));
    m_fin0 = unique("FIN0");
    m_fin5 = unique("FIN5");
    m_admin = unique("ADM");
    Db& db = m_test->db();
    QVERIFY(addUser(db, m_fin0, QStringLiteral("0"), QStringLiteral("0")));
    QVERIFY(addUser(db, m_fin5, QStringLiteral("5"), QStringLiteral("0")));
    QVERIFY(addUser(db, m_admin, QStringLiteral("0"), QStringLiteral("5")));
    // Creates server accounts for the three rows, each with the password given beside its name.
    auto setUp = setUpPerUserAccounts(db, {{m_fin0, QStringLiteral("Senha0!")},
                                           {m_fin5, QStringLiteral("Senha5!")},
                                           {m_admin, QStringLiteral("Admin5!")}});
    QVERIFY2(setUp, qPrintable(setUp.ok() ? QString() : setUp.error().text()));
    QCOMPARE(setUp->newAccounts.size(), 3);
    // The server keeps the passwords: the rows hold none.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE senha <> '' OR "
                                      "senha_hash IS NOT NULL"))
                 ->toInt(),
             0);
    // managesUserAccounts must report true once the accounts are set up.
    QVERIFY(managesUserAccounts(db).value());
}

void TestUserAccounts::cleanup()
{
    // Without a database object there is nothing to drop.
    if (!m_test)
        return;
    Db& db = m_test->db();
    // Roles for this database are named arvo_<database>_. The underscores are escaped because LIKE
    // treats a bare _ as any one character.
    auto roles = db.select(QStringLiteral("SELECT user FROM mysql.user WHERE is_role = 'Y' AND "
                                          "user LIKE :p"),
                           {{QStringLiteral("p"), QStringLiteral("arvo\\_") + m_test->name() + "\\_%"}});
    if (roles) {
        for (const Row& r : *roles)
            (void)db.execRaw(QStringLiteral("DROP ROLE ") + Db::quoteName(r.value(0).toString()));
    }
    // NOVO is made only by usersScreenKeepsAccountsInStep, and IF EXISTS lets the same list serve
    // every test. Errors are ignored so that one failed drop does not stop the rest.
    for (const QString& name : {m_fin0, m_fin5, m_admin, unique("NOVO")})
        (void)db.execRaw(QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(db.quote(name)));
    m_test.reset();
}

void TestUserAccounts::writesFollowTheLevels()
{
    const QString database = m_test->name();
    // Level 0 in Financeiro: refused by the server, though it may read.
    ClientRun zero = client(database, m_fin0, QStringLiteral("Senha0!"), kInsertFinance);
    // A refused write ends the client with a non-zero exit and a message containing 'denied'.
    QVERIFY(zero.exitCode != 0);
    QVERIFY2(zero.err.contains(QLatin1String("denied")), qPrintable(zero.err));
    // The same account can still read: the count of the empty table comes back as '0'.
    QCOMPARE(client(database, m_fin0, QStringLiteral("Senha0!"),
                    QStringLiteral("SELECT COUNT(*) FROM financeiro"))
                 .out,
             QStringLiteral("0"));
    // Nor through a stored procedure: they run with the caller's rights.
    QVERIFY(m_test->db().exec(QStringLiteral("INSERT INTO docreceber (doc) VALUES ('D1')")));
    ClientRun proc = client(database, m_fin0, QStringLiteral("Senha0!"),
                            QStringLiteral("CALL sp_d_docsreceber(1)"));
    QVERIFY2(proc.err.contains(QLatin1String("denied")), qPrintable(proc.err));
    // Level 5: written.
    ClientRun five = client(database, m_fin5, QStringLiteral("Senha5!"), kInsertFinance);
    QVERIFY2(five.exitCode == 0, qPrintable(five.err));
    // Only the level-5 insert landed; the refused one left no row.
    QCOMPARE(m_test->db().scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro"))->toInt(), 1);
    // Nobody but level 5 of Usuários writes the users.
    ClientRun users = client(database, m_fin5, QStringLiteral("Senha5!"),
                             QStringLiteral("UPDATE usuarios SET financeiro = '5'"));
    QVERIFY2(users.err.contains(QLatin1String("denied")), qPrintable(users.err));

    // The audit trail names the account that signed in, whatever the client wrote.
    ClientRun audit = client(database, m_fin0, QStringLiteral("Senha0!"),
                             QStringLiteral("CALL sp_i_rastro('2026/01/05', '10:00:00', 'OUTRO', "
                                            "'TESTE', 'I', 'X', 0, 0, '')"));
    QVERIFY2(audit.exitCode == 0, qPrintable(audit.err));
    QCOMPARE(m_test->db().scalar(QStringLiteral("SELECT operador FROM rastro"))->toString(), m_fin0);
}

void TestUserAccounts::programSignsInAsTheUser()
{
    Db& admin = m_test->db();
    // The admin connection sets a known password on the shared login account so the test can
    // connect with it.
    QVERIFY(admin.execRaw(QStringLiteral("ALTER USER %1@'%' IDENTIFIED BY 'Entrada1'")
                              .arg(admin.quote(loginAccountName()))));
    ConnectionSettings s = m_test->settings();
    s.user = loginAccountName();
    s.password = QStringLiteral("Entrada1");
    auto login = Db::connect(s, QStringLiteral("login"));
    QVERIFY2(login, qPrintable(login.ok() ? QString() : login.error().text()));
    // The login account sees the names and nothing else.
    QCOMPARE(userNameRegistered(*login, m_fin5).value(), true);
    QCOMPARE(userNameRegistered(*login, QStringLiteral("NINGUEM")).value(), false);
    // Reading the tables outright fails for the login account, which gets an answer only through
    // userNameRegistered.
    QVERIFY(!login->select(QStringLiteral("SELECT * FROM usuarios")));
    QVERIFY(!login->select(QStringLiteral("SELECT * FROM financeiro")));

    Db own;
    // The server checks passwords exactly: another case or a trailing blank is refused, and only
    // the exact text signs in and leaves own connected.
    QCOMPARE(signInWithOwnAccount(*login, m_fin5, QStringLiteral("senha5!"),
                                  QStringLiteral("own"), own)
                 .value(),
             LoginCheck::AccessDenied);
    QCOMPARE(signInWithOwnAccount(*login, m_fin5, QStringLiteral("Senha5! "),
                                  QStringLiteral("own"), own)
                 .value(),
             LoginCheck::AccessDenied);
    QCOMPARE(signInWithOwnAccount(*login, m_fin5, QStringLiteral("Senha5!"),
                                  QStringLiteral("own"), own)
                 .value(),
             LoginCheck::Granted);
    QVERIFY(signedInWithOwnAccount(own).value());
    // The program's audit rows carry the account's name.
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = QStringLiteral("OUTRO");
    e.rotina = QStringLiteral("TESTE");
    e.operacao = QStringLiteral("I");
    // operador is set to 'OUTRO', yet the stored row names m_fin5, so the program's own audit
    // writes are bound to the account too.
    QVERIFY(writeAudit(own, e));
    QCOMPARE(admin.scalar(QStringLiteral("SELECT operador FROM rastro"))->toString(), m_fin5);

    // Changing one's own password goes to the account.
    QCOMPARE(changePassword(own, m_fin5, QStringLiteral("errada"), QStringLiteral("Outra5!"),
                            QStringLiteral("Outra5!"))
                 .value(),
             PasswordChange::WrongCurrent);
    QCOMPARE(changePassword(own, m_fin5, QStringLiteral("Senha5!"), QStringLiteral("Outra5!"),
                            QStringLiteral("Outra5!"))
                 .value(),
             PasswordChange::Changed);
    // Closed before signing in again with the new password, which the server now holds.
    own.close();
    QCOMPARE(signInWithOwnAccount(*login, m_fin5, QStringLiteral("Outra5!"),
                                  QStringLiteral("own"), own)
                 .value(),
             LoginCheck::Granted);
    own.close();
    login->close();
}

void TestUserAccounts::usersScreenKeepsAccountsInStep()
{
    ConnectionSettings s = m_test->settings();
    s.user = m_admin;
    s.password = QStringLiteral("Admin5!");
    // Signs in as the account with Usuários level 5, the level that may write users.
    auto admin = Db::connect(s, QStringLiteral("adm"));
    QVERIFY2(admin, qPrintable(admin.ok() ? QString() : admin.error().text()));

    const QString novo = unique("NOVO");
    UserInput u;
    u.nome = novo;
    u.password = QStringLiteral("Nova2!");
    u.levels = {{QStringLiteral("financeiro"), QStringLiteral("2")}};
    // No key means a new user. The result carries the key of the new row, and the server account
    // is created with the typed password.
    auto saved = saveUser(*admin, std::nullopt, u, m_admin);
    QVERIFY2(saved, qPrintable(saved.ok() ? QString() : saved.error().text()));
    QVERIFY(saved->key);
    const QString database = m_test->name();
    // Level 2 inserts but does not change.
    ClientRun insert = client(database, novo, QStringLiteral("Nova2!"), kInsertFinance);
    QVERIFY2(insert.exitCode == 0, qPrintable(insert.err));
    ClientRun update = client(database, novo, QStringLiteral("Nova2!"),
                              QStringLiteral("UPDATE financeiro SET credito = 0"));
    QVERIFY2(update.err.contains(QLatin1String("denied")), qPrintable(update.err));

    // Raised to level 3 without a new password: the same password, the new rights.
    u.password.clear();
    u.levels = {{QStringLiteral("financeiro"), QStringLiteral("3")}};
    // Saving by key updates the same user and the grants of its account.
    QVERIFY(saveUser(*admin, saved->key, u, m_admin));
    update = client(database, novo, QStringLiteral("Nova2!"),
                    QStringLiteral("UPDATE financeiro SET credito = 0"));
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));

    // Deleted: the account is locked.
    QVERIFY(deleteUser(*admin, *saved->key, novo, m_admin));
    ClientRun locked = client(database, novo, QStringLiteral("Nova2!"),
                              QStringLiteral("SELECT 1"));
    // A locked account cannot even run SELECT 1, so the client exits non-zero.
    QVERIFY(locked.exitCode != 0);
    admin->close();
}

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_user_accounts.moc"
