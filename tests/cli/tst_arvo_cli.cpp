/*
 * Runs the built arvo command-line program as a child process against the test database server,
 * then checks its exit code, its stdout and stderr, and what it left in the database. runArvo
 * starts the binary with a chosen environment and gathers the outcome into a Run. withConfig
 * writes a temporary ini file and points ARVO_CONFIG at it. checkOneLineFailure holds the common
 * shape of a refused command. The test class keeps one admin connection, opened in initTestCase,
 * to inspect the server. Each test that creates a database appends its name to m_created before
 * running the tool, so cleanupTestCase can drop it even when a check fails midway.
 */
#include "core/Password.h"
#include "tests/commissions/PaymentFixture.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Result of one run; exitCode stays -1 when the wait fails and becomes -2 when the process ended
// abnormally, so neither value passes an "== 0" or "> 0" check.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program exits or timeoutMs passes; the binary's path comes from the
// ARVO_BINARY_DIR macro given at build time.
Run runArvo(const QStringList& args, int timeoutMs = 60000,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"), args);
    Run r;
    // waitForFinished also returns false if the process never started, so that case is reported as
    // "timed out" too, with exitCode left at -1.
    if (!p.waitForFinished(timeoutMs)) {
        // Killing and waiting again keeps a hung run from outliving the test.
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash is mapped to -2 rather than trusting exitCode(), which has no meaning after an
    // abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

/// An environment whose configuration file holds these lines.
QProcessEnvironment withConfig(const QTemporaryDir& dir, const QString& ini)
{
    // The file lives in the caller's temporary directory, so it disappears with that directory; a
    // write failure aborts the whole test run.
    const QString path = dir.filePath(QStringLiteral("arvo.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(ini.toUtf8());
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child finds its configuration through ARVO_CONFIG rather than any default location.
    env.insert(QStringLiteral("ARVO_CONFIG"), path);
    // Removed so the child does not inherit ARVO_DEBUG from the test's own environment.
    env.remove(QStringLiteral("ARVO_DEBUG"));
    return env;
}

/// A failure as the tool must report it: one "arvo:" line saying `says`, nothing on stdout.
void checkOneLineFailure(const Run& r, const QString& says)
{
    // Requiring a positive code also rejects the -1 and -2 that runArvo uses for timeouts and
    // crashes.
    QVERIFY2(r.exitCode > 0, qPrintable(r.err));
    QVERIFY2(r.err.startsWith(QStringLiteral("arvo: ")), qPrintable(r.err));
    // Exactly one newline means the whole message is a single terminated line.
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

// With process id 4242 and tag "grant" this gives "cli_4242_grant", so parallel runs on one server
// use different databases.
QString uniqueName(const char* tag)
{
    return QStringLiteral("cli_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(tag));
}

} // namespace

class TestArvoCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void initDbCreatesSchemaAndFirstUser_data();
    void initDbCreatesSchemaAndFirstUser();
    void initDbRefusesAnExistingDatabase();
    void unreachableHostFailsWithOneLine();
    void printsVersion();
    void badCommandLineWritesNothing_data();
    void badCommandLineWritesNothing();
    void embeddedDatabaseIsCreatedOnlyByInitDb();
    void passwordOptionRefused_data();
    void passwordOptionRefused();
    void upgradeDbAddsWhatIsMissing();
    void grantUsersGivesEachUserAnAccount();

private:
    // Connection used to inspect other databases by qualified name and to drop what the tests
    // created.
    Db m_admin;
    // Databases to drop at the end; names are added before the tool runs.
    QStringList m_created;
};

void TestArvoCli::initTestCase()
{
    auto db = Db::connect(test::serverSettings(), QStringLiteral("admin"));
    QVERIFY2(db, qPrintable(db.ok() ? QString() : db.error().text()));
    m_admin = *db;
}

void TestArvoCli::cleanupTestCase()
{
    // Errors are ignored and IF EXISTS is used, so names whose init-db never succeeded cause no
    // failure.
    for (const QString& name : m_created)
        (void)m_admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + Db::quoteName(name));
    m_admin.close();
}

void TestArvoCli::initDbCreatesSchemaAndFirstUser_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("optionsFirst");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QString>("password");
    // This row passes an explicit admin name and password after the subcommand.
    QTest::newRow("options after the subcommand") << "after" << false << "MARIA" << "abc";
    // This row gives connection options before the subcommand and no admin, so the defaults apply.
    QTest::newRow("options before the subcommand") << "before" << true << QString() << QString();
}

void TestArvoCli::initDbCreatesSchemaAndFirstUser()
{
    QFETCH(QString, tag);
    QFETCH(bool, optionsFirst);
    QFETCH(QString, admin);
    QFETCH(QString, password);
    const QString name = uniqueName(qPrintable(tag));
    // Recorded before the run so cleanup drops the database even if a later check fails.
    m_created << name;
    QStringList args;
    if (optionsFirst)
        args << "--socket" << test::serverSocket() << "--user" << "root" << "init-db"
             << "--database" << name;
    else
        args << "init-db" << "--database" << name << "--admin" << admin << "--admin-password"
             << password << "--socket" << test::serverSocket();
    const Run r = runArvo(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    auto tables = m_admin.select(
        QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = :s"),
        {{QStringLiteral("s"), name}});
    QVERIFY(tables);
    QStringList names;
    for (const Row& row : *tables)
        names << row.value(0).toString();
    // Each listed table must exist in the new schema; the failure message names the missing one.
    for (const char* t : {"usuarios", "parametros", "rastro", "clientes", "fornecedores",
                          "empresas", "produtos", "adma", "entidades", "profissoes", "regiao",
                          "statusprop", "origemvendas", "canalvendas", "estados", "corretores"})
        QVERIFY2(names.contains(QString::fromLatin1(t)), t);
    // The stored procedure must exist exactly once in the new database.
    QCOMPARE(m_admin
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.routines WHERE "
                                        "routine_schema = :s AND routine_name = 'sp_i_rastro'"),
                         {{QStringLiteral("s"), name}})
                 ->toInt(),
             1);

    // Without --admin the user and password both default to ADMIN; with the first row they are
    // MARIA and "abc".
    const QString expectedUser = admin.isEmpty() ? QStringLiteral("ADMIN") : admin;
    // The password as given, case kept, stored only as its hash.
    const QString expectedPassword = admin.isEmpty() ? QStringLiteral("ADMIN") : password;
    auto user = m_admin.selectOne(
        QStringLiteral("SELECT nome, senha, senha_hash, movimentacao FROM %1.usuarios")
            .arg(Db::quoteName(name)));
    QVERIFY(user && user->has_value());
    QCOMPARE((**user)["nome"].toString(), expectedUser);
    // The plain column stays empty; only senha_hash holds the password, checked through
    // verifyPassword.
    QCOMPARE((**user)["senha"].toString(), QString());
    QVERIFY(verifyPassword(expectedPassword, (**user)["senha_hash"].toString()));
    QCOMPARE((**user)["movimentacao"].toString(), QStringLiteral("5"));
}

void TestArvoCli::initDbRefusesAnExistingDatabase()
{
    const QString name = uniqueName("twice");
    m_created << name;
    // The marker row inserted next shows whether the second run touched the existing data.
    QCOMPARE(runArvo({"init-db", "--database", name, "--socket", test::serverSocket()}).exitCode, 0);
    QVERIFY(m_admin.exec(QStringLiteral("INSERT INTO %1.regiao (nome) VALUES ('KEEP')")
                             .arg(Db::quoteName(name))));
    const Run r = runArvo({"init-db", "--database", name, "--socket", test::serverSocket()});
    // The refusal must exit with 1 and print a single line containing "já existe".
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    // Nothing of the existing database was touched.
    QCOMPARE(m_admin.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.regiao").arg(Db::quoteName(name)))
                 ->toInt(),
             1);
}

void TestArvoCli::unreachableHostFailsWithOneLine()
{
    QElapsedTimer timer;
    timer.start();
    // The .invalid top-level domain is reserved and never resolves; runArvo waits up to 30 s, but
    // the check below requires failure within 10 s.
    const Run r = runArvo({"--host", "nohost.invalid", "init-db", "--database", "x"}, 30000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("arvo: ")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestArvoCli::printsVersion()
{
    const Run r = runArvo({"--version"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("arvo ")));
}

void TestArvoCli::badCommandLineWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    // Base arguments for a recording payment run, reused by the rows that add an output that
    // cannot be written.
    const QStringList pay{"pay-statements", "--from", "01/03/2024", "--to", "31/03/2024",
                          "--payment-date", "05/04/2024", "--record"};
    // Options the command does not take, or in the wrong place.
    QTest::newRow("dry run is no pme-receivables option")
        << QStringList{"pme-receivables", "--all", "--dry-run"}
        << "opção desconhecida para pme-receivables: --dry-run";
    QTest::newRow("dry run is no init-db option")
        << QStringList{"init-db", "--dry-run"} << "opção desconhecida para init-db: --dry-run";
    QTest::newRow("command option before the command")
        << QStringList{"--all", "pme-receivables"} << "opção antes do comando: --all";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "comando desconhecido: frobnicate";
    // Numbers and dates.
    QTest::newRow("port not a number")
        << QStringList{"--port", "abc", "pme-receivables", "--all"} << "porta inválida: abc";
    QTest::newRow("tcp port not a number")
        << QStringList{"serve", "--tcp-port", "abc"} << "Porta inválida: abc";
    QTest::newRow("proposal code not a number")
        << QStringList{"individual-receivables", "--proposal", "12abc"}
        << "Código de proposta inválido: 12abc";
    QTest::newRow("negative proposal code")
        << QStringList{"pme-receivables", "--proposal", "-5"} << "Código de proposta inválido: -5";
    QTest::newRow("impossible date")
        << QStringList{"import-statement", "--multi", "--file", "x.xlsx", "--date", "31/02/2024"}
        << "Data Inválida!";
    // Outputs that cannot be written: refused before any payment is recorded.
    QTest::newRow("sheet into a missing folder")
        << pay + QStringList{"--sheet", "/nonexistent/arvo/ted.xlsx"}
        << "A pasta do arquivo de saída não existe: /nonexistent/arvo";
    // The configuration places statementPdfFolder under a plain file, so the folder cannot exist;
    // only the message prefix is checked because the path varies.
    QTest::newRow("PDF folder under a file") << pay + QStringList{"--pdf"}
                                             << "Não é possível gravar na pasta: ";
    QTest::newRow("stop where no server runs")
        << QStringList{"stop-server", "--datadir", "/nonexistent/arvo-data"}
        << "Nenhum servidor de banco de dados está rodando em /nonexistent/arvo-data";
}

void TestArvoCli::badCommandLineWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    QTemporaryDir dir;
    // An ordinary file whose path is used as a parent folder in the configuration below.
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto env = withConfig(dir, QStringLiteral("[paths]\nstatementPdfFolder=%1/pdf\n")
                                         .arg(blocker.fileName()));
    // Folds four table counts into one number, e.g. 2, 3, 4 and 5 rows give 2·1000000 + 3·1000 + 4
    // + 5 = 2003009; an added row in any of the tables changes it.
    const auto rows = [&] {
        return t.db()
            .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM conta_produtor) * 1000000 + "
                                   "(SELECT COUNT(*) FROM financeiro) * 1000 + (SELECT COUNT(*) "
                                   "FROM rastro) + (SELECT COUNT(*) FROM docreceber)"))
            ->toLongLong();
    };
    const qint64 before = rows();
    // Connection options are placed ahead of the row's arguments, so rows starting with a command
    // still have options before it and the "--all pme-receivables" row stays out of order.
    const Run r = runArvo(QStringList{"--socket", test::serverSocket(), "--database", t.name()} + args,
                          60000, env);
    checkOneLineFailure(r, says);
    // The refused command must have recorded nothing in any of the counted tables.
    QCOMPARE(rows(), before);
}

// In embedded mode only init-db creates: a mistyped --database is refused, and stays absent.
void TestArvoCli::embeddedDatabaseIsCreatedOnlyByInitDb()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("mariadb"));
    const auto env = withConfig(dir, QStringLiteral("[embedded]\ndataDir=%1\n").arg(data));

    // Before init-db the command is refused and the data directory is not even created.
    checkOneLineFailure(runArvo({"pme-receivables", "--all"}, 60000, env),
                        QStringLiteral("O banco local ainda não existe"));
    QVERIFY(!QFileInfo::exists(data));

    // A longer timeout than the other runs is allowed for this first initialisation.
    const Run init = runArvo({"init-db"}, 180000, env);
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    // Run twice so the second attempt shows the first refusal did not create plataformx.
    for (int attempt = 0; attempt < 2; ++attempt)
        checkOneLineFailure(runArvo({"--database", "plataformx", "pme-receivables", "--all"}, 60000, env),
                            QStringLiteral("O banco de dados plataformx não existe"));

    // The real database still works, and the server's own output stays off the terminal.
    const Run ok = runArvo({"pme-receivables", "--all"}, 60000, env);
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    // Any stderr line not starting with "arvo: " would be output from somewhere other than the
    // tool's own messages.
    for (const QString& line : ok.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QStringLiteral("arvo: ")), qPrintable(ok.err));
}

void TestArvoCli::passwordOptionRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("before the command") << QStringList{"--password", "x", "init-db"};
    // Both the separate "--password x" form and the joined "--password=x" form are covered.
    QTest::newRow("after the command") << QStringList{"init-db", "--password=x"};
}

void TestArvoCli::passwordOptionRefused()
{
    QFETCH(QStringList, args);
    const Run r = runArvo(args);
    // The password refusal exits with 2, unlike the other refusals here, which exit with 1.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("arvo: --password não é aceito")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("ARVO_DB_PASSWORD")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
}

void TestArvoCli::upgradeDbAddsWhatIsMissing()
{
    const QString name = uniqueName("upgrade");
    m_created << name;
    QCOMPARE(runArvo({"init-db", "--database", name, "--socket", test::serverSocket()}).exitCode, 0);
    // As a database of an earlier version.
    QVERIFY(m_admin.execRaw(QStringLiteral("ALTER TABLE %1.usuarios DROP COLUMN senha_hash")
                                .arg(Db::quoteName(name))));
    // The second run meets an already upgraded database and must still succeed.
    for (int run = 0; run < 2; ++run) {
        const Run r = runArvo({"upgrade-db", "--database", name, "--socket", test::serverSocket()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
    // After both runs the column is present exactly once.
    QCOMPARE(m_admin
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                        "table_schema = :s AND table_name = 'usuarios' AND "
                                        "column_name = 'senha_hash'"),
                         {{QStringLiteral("s"), name}})
                 ->toInt(),
             1);
}

void TestArvoCli::grantUsersGivesEachUserAnAccount()
{
    const QString name = uniqueName("grant");
    // The process id in the name keeps accounts from parallel runs apart.
    const QString user = QStringLiteral("CLI_%1").arg(QCoreApplication::applicationPid());
    m_created << name;
    QCOMPARE(runArvo({"init-db", "--database", name, "--admin", user, "--admin-password", "Abc",
                      "--socket", test::serverSocket()})
                 .exitCode,
             0);
    const Run r = runArvo({"grant-users", "--database", name, "--socket", test::serverSocket()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString prefix = QStringLiteral("usuário %1: ").arg(user);
    QVERIFY2(r.out.contains(prefix), qPrintable(r.out));
    // Takes the text after "usuário <name>: " up to the end of that line as the printed password,
    // which must be 20 characters long.
    const QString first = r.out.mid(r.out.indexOf(prefix) + prefix.size()).section(u'\n', 0, 0);
    QCOMPARE(first.size(), 20);
    ConnectionSettings s = test::serverSettings(name);
    s.user = user;
    s.password = first;
    // Logging in with the printed password and reading usuarios proves both the account and its
    // access to this database.
    auto own = Db::connect(s, QStringLiteral("cli_own"));
    QVERIFY2(own, qPrintable(own.ok() ? QString() : own.error().text()));
    QCOMPARE(own->scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios"))->toInt(), 1);
    own->close();
    (void)m_admin.execRaw(QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(m_admin.quote(user)));
    // Underscores in the LIKE pattern are escaped so that "arvo_" and the "_" after the name match
    // as literal characters.
    auto roles = m_admin.select(QStringLiteral("SELECT user FROM mysql.user WHERE is_role = 'Y' "
                                               "AND user LIKE :p"),
                                {{QStringLiteral("p"), QStringLiteral("arvo\\_") + name + "\\_%"}});
    for (const Row& role : roles.value())
        (void)m_admin.execRaw(QStringLiteral("DROP ROLE ") + Db::quoteName(role.value(0).toString()));
}

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestArvoCli)
#include "tst_arvo_cli.moc"
