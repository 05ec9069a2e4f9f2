/*
 * Keeps one server account per usuarios row, with roles that carry its permission levels.
 * refreshRoles builds one ordered list of statements and runs it: a base read role, one role per
 * area and level with its table privileges, invoker rights for the other procedures, a freshly
 * built account procedure and the audit trigger. setUpPerUserAccounts runs that list, then passes
 * each user row through syncUserAccount, which calls the procedure, and finally creates the login
 * account and empties the stored passwords. Signing in and checking a password both open a
 * connection with the user's own credentials, and a server refusal becomes AccessDenied or false
 * rather than an error.
 */
#include "core/UsersDbAccounts.h"

#include "core/Password.h"
#include "core/Permissions.h"
#include "core/Users.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

namespace arvo {

namespace {

// managesUserAccounts checks for this procedure to tell whether per-user accounts are on.
// refreshRoles leaves it with definer rights, unlike every other procedure.
const QString kAccountProcedure = QStringLiteral("arvo_conta_usuario");
// Dropped and created again on every refresh, so running the setup twice leaves exactly one
// trigger.
const QString kAuditTrigger = QStringLiteral("rastro_operador");

// Tables no user writes, and the audit trail, which every user appends to.
const QStringList kReadOnlyTables{QStringLiteral("estados"), QStringLiteral("corretores")};

// For database "plataforma" this gives "arvo_plataforma_". Every role name starts with it, so two
// databases on one server keep separate roles.
QString prefixFor(const QString& database)
{
    return QStringLiteral("arvo_") + database + QLatin1Char('_');
}

// The role every per-user role includes: SELECT on the whole database, INSERT on rastro, and
// writes on the tables that no area claims.
QString baseRoleName(const QString& database)
{
    return prefixFor(database) + QStringLiteral("leitura");
}

// The procedure appends the row's codigo to this, e.g. arvo_plataforma_u7. signedInWithOwnAccount
// tests the session's role against this prefix.
QString userRolePrefix(const QString& database)
{
    return prefixFor(database) + QLatin1Char('u');
}

/// The privileges a level gives on its area's tables.
QString privilegesFor(const QString& column, int level)
{
    // A "05" column writes only at 5. In a "012345" column, level 1 returns empty, so its role
    // exists but adds nothing to the base role.
    if (acceptedLevels(column) == QLatin1String("05"))
        return level == 5 ? QStringLiteral("INSERT, UPDATE, DELETE") : QString();
    switch (level) {
    case 2: return QStringLiteral("INSERT");
    case 3: return QStringLiteral("INSERT, UPDATE");
    case 4:
    case 5: return QStringLiteral("INSERT, UPDATE, DELETE");
    default: return {};
    }
}

// An empty name means the connection has no default schema. Every role and grant is built from
// that name, so the call stops here.
Result<QString> currentDatabase(Db& db)
{
    auto name = db.scalar(QStringLiteral("SELECT DATABASE()"));
    if (!name)
        return name.error();
    if (name->toString().isEmpty())
        return Error{QStringLiteral("Nenhum banco de dados selecionado."), {}};
    return name->toString();
}

Result<QStringList> namesOf(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& r : *rows)
        names << r.value(0).toString();
    return names;
}

// Stops at the first failing statement. The statements before it stay applied, because nothing
// here rolls them back.
Status runAll(Db& db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        if (Status st = db.execRaw(sql); !st)
            return st;
    }
    return {};
}

/// One dynamic statement inside the account procedure: `expression` builds its text.
QString dynamic(const QString& expression)
{
    return QStringLiteral("    SET @arvo_sql = %1;\n"
                          "    PREPARE arvo_st FROM @arvo_sql; EXECUTE arvo_st; "
                          "DEALLOCATE PREPARE arvo_st;\n")
        .arg(expression);
}

/// The account procedure: runs with its creator's (the administrator's) rights, so a user with
/// level 5 in `usuarios` can keep accounts in step with usuarios rows without holding any
/// right over the server's accounts. It reads the levels from the row itself.
QString accountProcedure(const QString& database)
{
    // Each permission column adds four pieces: a DECLARE, the column in the SELECT list, its INTO
    // target, and a block that grants the area role of the row's level.
    const QString prefix = prefixFor(database);
    QString declare;
    QString columns;
    QString into;
    QString grants;
    for (const QString& c : permissionColumns()) {
        declare += QStringLiteral("    DECLARE v_%1 VARCHAR(1);\n").arg(c);
        columns += QStringLiteral(", ") + c;
        into += QStringLiteral(", v_") + c;
        QStringList levels;
        for (QChar l : acceptedLevels(c)) {
            // Level 0 has no role, so it stays out of the IN list and grants nothing.
            if (l != QLatin1Char('0'))
                levels << QStringLiteral("'%1'").arg(l);
        }
        // For "financeiro" this gives IF v_financeiro IN ('1', …, '5') THEN GRANT
        // `arvo_db_financeiro_` followed by the level, so the name must match areaRoleName.
        grants += QStringLiteral("    IF v_%1 IN (%2) THEN\n").arg(c, levels.join(QStringLiteral(", "))) +
                  dynamic(QStringLiteral("CONCAT('GRANT `%1%2_', v_%2, '` TO ', v_papel)").arg(prefix, c)) +
                  QStringLiteral("    END IF;\n");
    }
    // The lock branch uses only p_nome_antigo and never reads usuarios. Its IF EXISTS makes a
    // missing account a no-op.
    const QString lockOld =
        dynamic(QStringLiteral("CONCAT('ALTER USER IF EXISTS ', QUOTE(p_nome_antigo), "
                               "'@''%'' ACCOUNT LOCK')"));
    // The sync branch reads the row's name and levels; a missing or empty name raises a signal.
    // The BINARY comparison means a change of letter case alone still renames the old account,
    // unless an account with the new name already exists. With a password, the account is created
    // or updated and unlocked. Without one, only a missing account is created, locked, and an
    // existing one keeps its password and lock. The user's role is then dropped and recreated, so
    // levels lowered since the last sync lose their grants.
    return QStringLiteral(
               "CREATE PROCEDURE %1(IN p_codigo INT, IN p_nome_antigo VARCHAR(30),\n"
               "    IN p_senha VARCHAR(64), IN p_bloquear INT)\n"
               "SQL SECURITY DEFINER\n"
               "BEGIN\n"
               "    DECLARE v_nome VARCHAR(30);\n"
               "    DECLARE v_conta VARCHAR(200);\n"
               "    DECLARE v_papel VARCHAR(200);\n")
               .arg(kAccountProcedure) +
           declare +
           QStringLiteral("    IF p_bloquear = 1 THEN\n") + lockOld +
           QStringLiteral("    ELSE\n"
                          "    SELECT nome%1 INTO v_nome%2 FROM usuarios WHERE codigo = p_codigo;\n"
                          "    IF v_nome IS NULL OR v_nome = '' THEN\n"
                          "        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuário não cadastrado';\n"
                          "    END IF;\n"
                          "    SET v_conta = CONCAT(QUOTE(v_nome), '@''%''');\n"
                          "    IF p_nome_antigo <> '' AND BINARY p_nome_antigo <> BINARY v_nome\n"
                          "       AND EXISTS (SELECT 1 FROM mysql.user WHERE user = p_nome_antigo AND host = '%')\n"
                          "       AND NOT EXISTS (SELECT 1 FROM mysql.user WHERE user = v_nome AND host = '%') THEN\n")
               .arg(columns, into) +
           dynamic(QStringLiteral("CONCAT('RENAME USER ', QUOTE(p_nome_antigo), '@''%'' TO ', v_conta)")) +
           QStringLiteral("    END IF;\n"
                          "    IF p_senha <> '' THEN\n") +
           dynamic(QStringLiteral("CONCAT('CREATE USER IF NOT EXISTS ', v_conta, ' IDENTIFIED BY ', QUOTE(p_senha))")) +
           dynamic(QStringLiteral("CONCAT('ALTER USER ', v_conta, ' IDENTIFIED BY ', QUOTE(p_senha), ' ACCOUNT UNLOCK')")) +
           QStringLiteral("    ELSE\n") +
           dynamic(QStringLiteral("CONCAT('CREATE USER IF NOT EXISTS ', v_conta, ' ACCOUNT LOCK')")) +
           QStringLiteral("    END IF;\n"
                          "    SET v_papel = CONCAT('`%1', p_codigo, '`');\n")
               .arg(userRolePrefix(database)) +
           dynamic(QStringLiteral("CONCAT('DROP ROLE IF EXISTS ', v_papel)")) +
           dynamic(QStringLiteral("CONCAT('CREATE ROLE ', v_papel)")) +
           dynamic(QStringLiteral("CONCAT('GRANT `%1` TO ', v_papel)").arg(baseRoleName(database))) +
           grants +
           dynamic(QStringLiteral("CONCAT('GRANT ', v_papel, ' TO ', v_conta)")) +
           dynamic(QStringLiteral("CONCAT('SET DEFAULT ROLE ', v_papel, ' FOR ', v_conta)")) +
           QStringLiteral("    END IF;\nEND");
}

// Only accounts for host '%' count, the same host the procedure creates.
Result<bool> accountExists(Db& db, const QString& name)
{
    auto n = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user = :u AND host = '%'"),
        {{QStringLiteral("u"), name}});
    if (!n)
        return n.error();
    return n->toInt() > 0;
}

// Returns the tables left to the base role. The area roles are created before the procedure's
// EXECUTE grant, which names the usuarios level-5 role.
Result<QStringList> refreshRoles(Db& db)
{
    auto database = currentDatabase(db);
    if (!database)
        return database.error();
    const QString dbq = Db::quoteName(*database);
    auto tables = namesOf(db, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                             "WHERE table_schema = DATABASE() AND "
                                             "table_type = 'BASE TABLE' ORDER BY table_name"));
    if (!tables)
        return tables.error();
    auto procedures = namesOf(db, QStringLiteral("SELECT routine_name FROM "
                                                 "information_schema.routines WHERE "
                                                 "routine_schema = DATABASE() AND "
                                                 "routine_type = 'PROCEDURE'"));
    if (!procedures)
        return procedures.error();

    // A table claimed by any area is written only through area roles. A new table that areaTables
    // does not name becomes writable by every user here.
    QSet<QString> claimed;
    for (const QStringList& list : areaTables())
        for (const QString& t : list)
            claimed.insert(t);
    QStringList unclaimed;
    for (const QString& t : *tables) {
        if (!claimed.contains(t) && !kReadOnlyTables.contains(t) && t != QLatin1String("rastro"))
            unclaimed << t;
    }

    // Creates the role if it is missing, then revokes all of its privileges. Privileges removed
    // from areaTables or privilegesFor therefore disappear on the next refresh.
    auto fresh = [&](const QString& role) {
        return QStringList{QStringLiteral("CREATE ROLE IF NOT EXISTS ") + Db::quoteName(role),
                           QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM ") +
                               Db::quoteName(role)};
    };
    const QString base = baseRoleName(*database);
    QStringList sql = fresh(base);
    sql << QStringLiteral("GRANT SELECT ON %1.* TO %2").arg(dbq, Db::quoteName(base))
        << QStringLiteral("GRANT INSERT ON %1.`rastro` TO %2").arg(dbq, Db::quoteName(base));
    for (const QString& t : unclaimed)
        sql << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1.%2 TO %3")
                   .arg(dbq, Db::quoteName(t), Db::quoteName(base));
    // The procedures run with the caller's rights: the table privileges decide.
    for (const QString& p : *procedures) {
        // The account procedure keeps definer rights. It is rebuilt below and is granted only to
        // the usuarios level-5 role.
        if (p == kAccountProcedure)
            continue;
        sql << QStringLiteral("ALTER PROCEDURE %1 SQL SECURITY INVOKER").arg(Db::quoteName(p))
            << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1.%2 TO %3")
                   .arg(dbq, Db::quoteName(p), Db::quoteName(base));
    }
    for (const QString& column : permissionColumns()) {
        for (QChar l : acceptedLevels(column)) {
            const int level = l.digitValue();
            // Level 0 gets no role at all.
            if (level < 1)
                continue;
            const QString role = areaRoleName(*database, column, level);
            // The role is created even when privilegesFor gives nothing, because the procedure
            // grants it by level.
            sql << fresh(role);
            const QString privileges = privilegesFor(column, level);
            if (privileges.isEmpty())
                continue;
            for (const QString& t : areaTables().value(column)) {
                // Tables that areaTables names but this database lacks are skipped, so one map can
                // serve databases with different tables.
                if (tables->contains(t))
                    sql << QStringLiteral("GRANT %1 ON %2.%3 TO %4")
                               .arg(privileges, dbq, Db::quoteName(t), Db::quoteName(role));
            }
        }
    }
    // Dropped and recreated so its body follows the current permission columns and levels.
    sql << QStringLiteral("DROP PROCEDURE IF EXISTS ") + Db::quoteName(kAccountProcedure)
        << accountProcedure(*database)
        << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1.%2 TO %3")
               .arg(dbq, Db::quoteName(kAccountProcedure),
                    Db::quoteName(areaRoleName(*database, QStringLiteral("usuarios"), 5)))
        << QStringLiteral("DROP TRIGGER IF EXISTS ") + Db::quoteName(kAuditTrigger)
        // The operator of every audit row is the account that signed in, whatever the
        // client wrote (inside a trigger CURRENT_USER() is the trigger's creator; USER() is
        // the signed-in account).
        << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON rastro FOR EACH ROW "
                          "SET NEW.operador = LEFT(SUBSTRING_INDEX(USER(), '@', 1), 30)")
               .arg(Db::quoteName(kAuditTrigger));
    // The unclaimed list is passed up so setUpPerUserAccounts can report it.
    if (Status st = runAll(db, sql); !st)
        return st.error();
    return unclaimed;
}

} // namespace

// A table may belong to several areas (seguros is in six), and a user gets the union of its areas'
// grants. "auto" claims no table, so its role grants nothing.
const QMap<QString, QStringList>& areaTables()
{
    static const QMap<QString, QStringList> map{
        {QStringLiteral("cadastro"),
         {"fornecedores", "adma", "entidades", "profissoes", "regiao"}},
        {QStringLiteral("tabelas"),
         {"clientes", "fornecedores", "empresas", "produtos", "statusprop"}},
        {QStringLiteral("producao"),
         {"seguros", "historico_seguros", "metas", "metas_callcenter", "curvaabc",
          "origemvendas", "canalvendas", "conta_produtor"}},
        {QStringLiteral("individual"),
         {"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
          "historico_seguros", "docreceber", "curvaabc", "conta_produtor", "retorno"}},
        {QStringLiteral("pme"),
         {"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
          "historico_seguros", "docreceber"}},
        {QStringLiteral("movimentacao"),
         {"conta_produtor", "retorno", "com_prod_filial", "com_segur_corretora",
          "com_seguradora_corr", "docreceber", "financeiro", "contascorrente_saldo", "seguros",
          "historico_seguros", "parametros"}},
        {QStringLiteral("financeiro"),
         {"docreceber", "docpagar", "financeiro", "planocontas", "contascorrente",
          "contascorrente_saldo", "centrocusto", "formapagto", "mapadesembolso",
          "mapafaturamento", "fornecedores", "parametros", "seguros"}},
        {QStringLiteral("rh"), {"fornecedores", "emprestimos", "faltasfunc", "horasextras"}},
        {QStringLiteral("parametros"), {"parametros"}},
        {QStringLiteral("usuarios"), {"usuarios"}},
        {QStringLiteral("auto"), {}},
    };
    return map;
}

// ("plataforma", "financeiro", 5) gives arvo_plataforma_financeiro_5, the same text the procedure
// builds from its prefix, the column and the level.
QString areaRoleName(const QString& database, const QString& column, int level)
{
    return prefixFor(database) + column + QLatin1Char('_') + QString::number(level);
}

// Runs the full role refresh and drops the list of unclaimed tables.
Status refreshAccountRoles(Db& db)
{
    auto done = refreshRoles(db);
    if (!done)
        return done.error();
    return {};
}

Result<AccountsSetUp> setUpPerUserAccounts(Db& db, const QMap<QString, QString>& passwords)
{
    AccountsSetUp out;
    // The roles and the procedure must exist before syncUserAccount calls the procedure below.
    auto unclaimed = refreshRoles(db);
    if (!unclaimed)
        return unclaimed.error();
    out.tablesWithoutArea = *unclaimed;
    auto database = currentDatabase(db);
    if (!database)
        return database.error();

    auto users = db.select(QStringLiteral("SELECT codigo, nome FROM usuarios ORDER BY codigo"));
    if (!users)
        return users.error();
    for (const Row& u : *users) {
        const QString name = u.value(1).toString();
        // Skipped because the procedure would refuse a row with an empty name.
        if (name.isEmpty())
            continue;
        auto exists = accountExists(db, name);
        if (!exists)
            return exists.error();
        QString password;
        // An existing account gets an empty password, so its password and lock stay as they are. A
        // new account takes the password listed under its exact name in `passwords`, or a random
        // one, and is reported in newAccounts.
        if (!*exists) {
            password = passwords.value(name, randomPassword());
            out.newAccounts << qMakePair(name, password);
        }
        // The old name is the current one, so the procedure does no rename.
        if (Status st = syncUserAccount(db, u.value(0).toLongLong(), name, password); !st)
            return st.error();
    }

    // The login account is created only when missing, and only then is its password reported. An
    // existing one keeps its password.
    const QString login = db.quote(loginAccountName()) + QStringLiteral("@'%'");
    auto loginExists = accountExists(db, loginAccountName());
    if (!loginExists)
        return loginExists.error();
    QStringList sql;
    if (!*loginExists) {
        out.loginPassword = randomPassword();
        sql << QStringLiteral("CREATE USER %1 IDENTIFIED BY %2")
                   .arg(login, db.quote(out.loginPassword));
    }
    // Only the codigo and nome columns are readable by the login account. The UPDATE runs last, so
    // if anything before it fails, the stored passwords are kept.
    sql << QStringLiteral("GRANT SELECT (codigo, nome) ON %1.`usuarios` TO %2")
               .arg(Db::quoteName(*database), login)
        // The server keeps the passwords now: nothing else holds them.
        << QStringLiteral("UPDATE usuarios SET senha = '', senha_hash = NULL");
    if (Status st = runAll(db, sql); !st)
        return st.error();
    return out;
}

// True when the account procedure exists in the current schema and the session can see it in
// information_schema.
Result<bool> managesUserAccounts(Db& db)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.routines WHERE "
                                      "routine_schema = DATABASE() AND routine_name = :p"),
                       {{QStringLiteral("p"), kAccountProcedure}});
    if (!n)
        return n.error();
    return n->toInt() > 0;
}

// A user signed in with its own account has its per-user role as default role, so CURRENT_ROLE()
// starts with the user-role prefix.
Result<bool> signedInWithOwnAccount(Db& db)
{
    auto role = db.scalar(QStringLiteral("SELECT CURRENT_ROLE()"));
    if (!role)
        return role.error();
    auto database = currentDatabase(db);
    if (!database)
        return database.error();
    return role->toString().startsWith(userRolePrefix(*database));
}

// bloquear 0 selects the sync branch. With an empty password, an existing account keeps its
// password and lock.
Status syncUserAccount(Db& db, qint64 codigo, const QString& oldName, const QString& password)
{
    return db.call(kAccountProcedure,
                   {QStringLiteral("codigo"), QStringLiteral("antigo"), QStringLiteral("senha"),
                    QStringLiteral("bloquear")},
                   {{QStringLiteral("codigo"), codigo},
                    {QStringLiteral("antigo"), oldName},
                    {QStringLiteral("senha"), password},
                    {QStringLiteral("bloquear"), 0}});
}

// bloquear 1 selects the lock branch, which reads only the name, so codigo and senha are ignored.
Status lockUserAccount(Db& db, const QString& name)
{
    return db.call(kAccountProcedure,
                   {QStringLiteral("codigo"), QStringLiteral("antigo"), QStringLiteral("senha"),
                    QStringLiteral("bloquear")},
                   {{QStringLiteral("codigo"), 0},
                    {QStringLiteral("antigo"), name},
                    {QStringLiteral("senha"), QString(QLatin1String(""))},
                    {QStringLiteral("bloquear"), 1}});
}

namespace {

bool refusedSignIn(const Error& e)
{
    // Access denied, denied to the database, account locked.
    return e.code == QLatin1String("1045") || e.code == QLatin1String("1044") ||
           e.code == QLatin1String("4151") || e.code == QLatin1String("1698");
}

// Copies the settings of `like`, so the connection reaches the same server and database. Only the
// credentials and the connection name change.
Result<Db> connectAs(const Db& like, const QString& userName, const QString& password,
                     const QString& connectionName)
{
    ConnectionSettings s = like.settings();
    s.user = userName;
    s.password = password;
    return Db::connect(s, connectionName);
}

} // namespace

Result<LoginCheck> signInWithOwnAccount(const Db& loginDb, const QString& userName,
                                        const QString& password, const QString& connectionName,
                                        Db& out)
{
    // Both fields empty means the program should end. A user "JOAO" with an empty password gets
    // PasswordRequired, and an overlong password is denied without contacting the server.
    if (userName.isEmpty() && password.isEmpty())
        return LoginCheck::EndProgram;
    if (password.isEmpty())
        return LoginCheck::PasswordRequired;
    if (userName.isEmpty() || password.size() > kMaxPasswordLength)
        return LoginCheck::AccessDenied;
    auto db = connectAs(loginDb, userName, password, connectionName);
    // A refusal becomes AccessDenied, so a wrong password and a locked account look the same.
    // Other failures, such as an unreachable server, are returned as errors.
    if (!db) {
        if (refusedSignIn(db.error()))
            return LoginCheck::AccessDenied;
        return db.error();
    }
    // `out` is assigned only on success.
    out = std::move(*db);
    return LoginCheck::Granted;
}

Result<bool> accountPasswordMatches(const Db& db, const QString& userName,
                                    const QString& password)
{
    if (password.isEmpty())
        return false;
    // A fresh UUID gives each probe its own connection name, apart from the caller's.
    auto probe = connectAs(db, userName, password,
                           QStringLiteral("arvo_probe_") + QUuid::createUuid().toString());
    if (!probe)
        return refusedSignIn(probe.error()) ? Result<bool>(false) : Result<bool>(probe.error());
    // Only whether the connection opened matters, so it is closed at once.
    probe->close();
    return true;
}

Status changeOwnAccountPassword(Db& db, const QString& newPassword)
{
    // The new password goes in as a quoted literal, through db.quote.
    return db.execRaw(QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(db.quote(newPassword)));
}

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 20; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

} // namespace arvo
