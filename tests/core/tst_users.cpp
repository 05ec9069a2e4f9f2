/*
 * Tests user maintenance on a test database. It covers levelAccepted, saveUser for new rows and
 * for updates by key, the refusals saveUser reports, deleteUser by key, and changePassword.
 * Results are read back from usuarios through small helpers. Each change is expected to leave one
 * row in the rastro audit table, while refusals and password changes leave none. Rows are
 * addressed by codigo, so users sharing a name stay apart.
 */
#include "core/Login.h"
#include "core/Password.h"
#include "core/Users.h"

#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

// Registers PasswordChange so it can serve as a data column.
Q_DECLARE_METATYPE(arvo::PasswordChange)

namespace {

// Flattens each audit row into 'rotina operacao historico operador'. For example, a user inserted
// by ANA gives 'USUARIOS I', then the user's name, then 'ANA'.
QStringList auditRows(Db& db)
{
    QStringList out;
    // Without a key the rows come back in the order they were written.
    auto rows = db.select(QStringLiteral("select * from rastro"));
    // value() assumes the select succeeded; an empty table gives an empty list.
    for (const Row& r : rows.value())
        out << r["rotina"].toString() + u' ' + r["operacao"].toString() + u' ' +
                   r["historico"].toString() + u' ' + r["operador"].toString();
    return out;
}

UserInput user(const QString& name, const QString& password)
{
    UserInput u;
    u.nome = name;
    u.password = password;
    return u;
}

// True only when the row with codigo key exists and opens through its hash; a legacy match does
// not count.
bool passwordOpens(Db& db, qint64 key, const QString& password)
{
    auto row = db.selectOne(QStringLiteral("select * from usuarios where codigo = :c"),
                            {{"c", key}});
    // The first test checks the query result, and the second checks the optional row inside it.
    return row && *row && matchUserPassword(**row, password) == PasswordMatch::Hash;
}

// The column name is joined into the SQL because names cannot be bound, and callers pass only
// fixed names.
QVariant column(Db& db, qint64 key, const QString& name)
{
    return db.scalar(QStringLiteral("select ") + name +
                         QStringLiteral(" from usuarios where codigo = :c"),
                     {{"c", key}})
        .value();
}

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levels_data();
    void levels();
    void newUserStoresZeroForEmptyLevels();
    void refusals_data();
    void refusals();
    void updateByKeyLeavesNamesakes();
    void deleteByKeyKeepsNamesake();
    void changePassword_data();
    void changePassword();
};

void TestUsers::levels_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("accepted");
    // All six levels: cadastro, movimentacao, financeiro, rh.
    QTest::newRow("cadastro 3") << "cadastro" << "3" << true;
    QTest::newRow("financeiro 2") << "financeiro" << "2" << true;
    QTest::newRow("rh 1") << "rh" << "1" << true;
    // movimentacao is graded as well, but 7 is beyond its range.
    QTest::newRow("movimentacao 7") << "movimentacao" << "7" << false;
    // Only 0 or 5 elsewhere.
    QTest::newRow("pme 2") << "pme" << "2" << false;
    QTest::newRow("tabelas 5") << "tabelas" << "5" << true;
    QTest::newRow("usuarios 0") << "usuarios" << "0" << true;
    QTest::newRow("auto 4") << "auto" << "4" << false;
    // Not a level at all.
    QTest::newRow("empty") << "cadastro" << "" << false;
    QTest::newRow("letter") << "cadastro" << "A" << false;
    // A valid level in a column that holds no permission is still refused.
    QTest::newRow("not a permission column") << "nome" << "0" << false;
}

void TestUsers::levels()
{
    QFETCH(QString, column);
    QFETCH(QString, level);
    QFETCH(bool, accepted);
    QCOMPARE(levelAccepted(column, level), accepted);
}

void TestUsers::newUserStoresZeroForEmptyLevels()
{
    ARVO_TEST_DB(t);
    // filial stores the branch's codigo, which is expected to be 2 for the second company
    // inserted.
    QVERIFY(t.db().exec("insert into empresas (nome, fantasia) values ('A', 'MATRIZ'), "
                        "('B', 'FILIAL CENTRO')").ok());
    UserInput u = user(QStringLiteral("JOSÉ D'ÁVILA"), QStringLiteral("ABC"));
    // cadastro holds only a blank, which counts as empty and is stored as '0', like the levels
    // left out.
    u.levels = {{"pme", "5"}, {"financeiro", "2"}, {"cadastro", " "}};
    u.filial = QStringLiteral("FILIAL CENTRO");
    // matriz true is stored as 'S'.
    u.matriz = true;
    // No key means an insert. ANA is the operator, whom the audit row records.
    auto saved = saveUser(t.db(), std::nullopt, u, QStringLiteral("ANA"));
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.error().text()));
    QVERIFY(!saved->refusal);
    const qint64 key = *saved->key;

    QCOMPARE(column(t.db(), key, "nome").toString(), QStringLiteral("JOSÉ D'ÁVILA"));
    // Only the hash is stored, and the password keeps its case.
    QCOMPARE(column(t.db(), key, "senha").toString(), QString());
    QVERIFY(passwordOpens(t.db(), key, QStringLiteral("ABC")));
    QVERIFY(!passwordOpens(t.db(), key, QStringLiteral("abc")));
    QCOMPARE(column(t.db(), key, "pme").toString(), QStringLiteral("5"));
    QCOMPARE(column(t.db(), key, "financeiro").toString(), QStringLiteral("2"));
    // An empty level denies: the new user does not slip through "zero denies" checks.
    for (const char* c : {"cadastro", "producao", "movimentacao", "tabelas", "rh", "parametros",
                          "usuarios", "individual", "auto"})
        QCOMPARE(column(t.db(), key, c).toString(), QStringLiteral("0"));
    QCOMPARE(column(t.db(), key, "filial").toInt(), 2);
    QCOMPARE(column(t.db(), key, "matriz").toString(), QStringLiteral("S"));
    QCOMPARE(auditRows(t.db()), QStringList{"USUARIOS I JOSÉ D'ÁVILA ANA"});
    auto listed = listUsers(t.db());
    QCOMPARE(listed->size(), 1);
    QCOMPARE(listed.value()[0]["nome"].toString(), QStringLiteral("JOSÉ D'ÁVILA"));
    QCOMPARE(branchName(t.db(), 2).value(), QStringLiteral("FILIAL CENTRO"));
    // Code 0 is no branch and yields an empty name, not an error.
    QCOMPARE(branchName(t.db(), 0).value(), QString());
}

void TestUsers::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("levelColumn");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fieldColumn");
    // A name made only of blanks counts as empty.
    QTest::newRow("no name") << "  " << "X" << "" << "" << ""
                             << "Nome do Usuário Deve Ser Preenchido" << "nome";
    QTest::newRow("no password") << "BIA" << "" << "" << "" << ""
                                 << "Senha do Usuário Deve Ser Preenchida" << "senha";
    QTest::newRow("level 7") << "BIA" << "X" << "cadastro" << "7" << ""
                             << "Tipo de Acesso inválido!" << "cadastro";
    QTest::newRow("PME 2") << "BIA" << "X" << "pme" << "2" << ""
                           << "Tipo de Acesso inválido!" << "pme";
    QTest::newRow("unknown branch") << "BIA" << "X" << "" << "" << "NENHUMA"
                                    << "Filial não Cadastrada" << "filial";
    QTest::newRow("name in use") << "ANA" << "X" << "" << "" << ""
                                 << "Registro já cadastrado!" << "nome";
    // 65 characters is one over the limit.
    QTest::newRow("password of 65") << "BIA" << QString(65, u'x') << "" << "" << ""
                                    << "A senha tem no máximo 64 caracteres" << "senha";
}

void TestUsers::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, levelColumn);
    QFETCH(QString, level);
    QFETCH(QString, branch);
    QFETCH(QString, message);
    QFETCH(QString, fieldColumn);
    ARVO_TEST_DB(t);
    QVERIFY(createFullAccessUser(t.db(), "ANA", "X").ok());
    UserInput u = user(name, password);
    if (!levelColumn.isEmpty())
        u.levels[levelColumn] = level;
    u.filial = branch;
    auto saved = saveUser(t.db(), std::nullopt, u, QStringLiteral("ANA"));
    QVERIFY(saved.ok());
    // A refusal comes back as a successful call that carries the refusal and the column of the
    // field at fault.
    QVERIFY(saved->refusal.has_value());
    QCOMPARE(userRefusalText(*saved->refusal), message);
    QCOMPARE(saved->column, fieldColumn);
    // Nothing is written: ANA stays the only row and no audit row appears.
    QCOMPARE(t.db().scalar("select count(*) from usuarios")->toInt(), 1);
    QCOMPARE(auditRows(t.db()), QStringList());
}

void TestUsers::updateByKeyLeavesNamesakes()
{
    ARVO_TEST_DB(t);
    // Namesakes left by earlier data: a change touches only the row shown.
    QVERIFY(createFullAccessUser(t.db(), "ANA", "X").ok());
    // Two rows are named ANA, and the second has password Y. Both get branch 7, so the test can
    // see whether an update touches it.
    QVERIFY(createFullAccessUser(t.db(), "ANA", "Y").ok());
    QVERIFY(t.db().exec("update usuarios set filial = 7").ok());
    const qint64 second = t.db().scalar("select max(codigo) from usuarios")->toLongLong();
    UserInput u;
    u.nome = QStringLiteral("ANA");
    u.levels = {{"cadastro", "1"}};
    // Updates by key, where u carries no password, no branch and only cadastro among the levels.
    auto saved = saveUser(t.db(), second, u, QStringLiteral("BETO"));
    QVERIFY(saved.ok());
    QCOMPARE(saved->key, std::optional<qint64>(second));
    QCOMPARE(column(t.db(), second, "cadastro").toString(), QStringLiteral("1"));
    // A level left out of u.levels is written as '0' on update as well.
    QCOMPARE(column(t.db(), second, "producao").toString(), QStringLiteral("0"));
    // An empty branch field leaves the branch as it was.
    QCOMPARE(column(t.db(), second, "filial").toInt(), 7);
    // No password typed: the stored one stays.
    QVERIFY(passwordOpens(t.db(), second, QStringLiteral("Y")));
    // The first ANA, one key lower, keeps its full level.
    QCOMPARE(column(t.db(), second - 1, "cadastro").toString(), QStringLiteral("5"));
    QCOMPARE(auditRows(t.db()), QStringList{"USUARIOS A ANA BETO"});
    // Renaming onto another user's name is refused.
    QVERIFY(createFullAccessUser(t.db(), "BETO", "Z").ok());
    u.nome = QStringLiteral("BETO");
    // Keeping the row's own name passes even though another ANA exists, but taking BETO's name is
    // refused.
    QCOMPARE(saveUser(t.db(), second, u, QStringLiteral("BETO"))->refusal,
             std::optional<UserRefusal>(UserRefusal::NameTaken));
}

void TestUsers::deleteByKeyKeepsNamesake()
{
    ARVO_TEST_DB(t);
    // Two rows share a name with an apostrophe and an accent, so only the key decides which row
    // goes.
    QVERIFY(createFullAccessUser(t.db(), "D'ÁVILA", "X").ok());
    QVERIFY(createFullAccessUser(t.db(), "D'ÁVILA", "Y").ok());
    const qint64 first = t.db().scalar("select min(codigo) from usuarios")->toLongLong();
    // deleteUser takes the key, the name and the operator. The audit row, with operation E, names
    // the user and ANA.
    QVERIFY(deleteUser(t.db(), first, QStringLiteral("D'ÁVILA"), QStringLiteral("ANA")).ok());
    auto left = t.db().select("select codigo, nome from usuarios");
    QCOMPARE(left->size(), 1);
    QCOMPARE(left.value()[0]["nome"].toString(), QStringLiteral("D'ÁVILA"));
    QVERIFY(left.value()[0]["codigo"].toLongLong() != first);
    QCOMPARE(auditRows(t.db()), QStringList{"USUARIOS E D'ÁVILA ANA"});
}

void TestUsers::changePassword_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<arvo::PasswordChange>("outcome");
    QTest::addColumn<QString>("opens"); // the password that opens ANA's row afterwards
    QTest::newRow("ABC to Xyz, case kept")
        << "ABC" << "Xyz" << "Xyz" << PasswordChange::Changed << "Xyz";
    // A 65-character new password is refused, and ABC still opens the row.
    QTest::newRow("65 characters") << "ABC" << QString(65, u'x') << QString(65, u'x')
                                   << PasswordChange::TooLong << "ABC";
    QTest::newRow("wrong current") << "ABD" << "XYZ" << "XYZ" << PasswordChange::WrongCurrent
                                   << "ABC";
    // The current password must match exactly, so a trailing blank fails.
    QTest::newRow("padded current") << "ABC " << "XYZ" << "XYZ" << PasswordChange::WrongCurrent
                                    << "ABC";
    // Leaving the current password empty is no way around it.
    QTest::newRow("empty current") << "" << "XYZ" << "XYZ" << PasswordChange::WrongCurrent
                                   << "ABC";
    QTest::newRow("different") << "ABC" << "XYZ" << "XYW" << PasswordChange::Different << "ABC";
    // An empty password could never log in again.
    QTest::newRow("empty new") << "ABC" << "" << "" << PasswordChange::NewRequired << "ABC";
}

void TestUsers::changePassword()
{
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(arvo::PasswordChange, outcome);
    QFETCH(QString, opens);
    ARVO_TEST_DB(t);
    QVERIFY(createFullAccessUser(t.db(), "ANA", "ABC").ok());
    // BETO shares ANA's password so the test can show that only ANA's row changes.
    QVERIFY(createFullAccessUser(t.db(), "BETO", "ABC").ok());
    auto result = arvo::changePassword(t.db(), "ANA", current, newPassword, confirmation);
    QVERIFY(result.ok());
    QCOMPARE(*result, outcome);
    QCOMPARE(currentPasswordMatches(t.db(), "ANA", opens).value(), true);
    QCOMPARE(currentPasswordMatches(t.db(), "BETO", "ABC").value(), true);
    // Password changes write no audit row, whatever their outcome.
    QCOMPARE(auditRows(t.db()), QStringList());
    // An unknown name is reported as an outcome, not as an error.
    QCOMPARE(arvo::changePassword(t.db(), "NINGUEM", "ABC", "X", "X").value(),
             PasswordChange::UnknownUser);
}

QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
