/*
 * Manages the usuarios table: creating and editing users with their permission levels and branch,
 * deleting them, and checking and changing passwords. saveUser validates input before touching the
 * database. Inside one transaction it then checks for a duplicate name, writes the row and an
 * audit entry, and commits. Only after that does it update the server-side account, when the
 * database manages per-user accounts. Passwords live as Argon2id hashes in senha_hash with senha
 * emptied, or both are cleared when the server keeps them. changePassword chooses between the
 * server account and the row by whether the session signed in with its own account.
 */
#include "core/Users.h"

#include "core/Audit.h"
#include "core/Login.h"
#include "core/Password.h"
#include "core/Permissions.h"
#include "core/UsersDbAccounts.h"

namespace arvo {

// Grants level "5" in every permission column, sets matriz "S" and branch 0, and stores the name
// trimmed and upper-cased, unlike saveUser, which stores it as given. No duplicate check or audit
// row is made here.
Status createFullAccessUser(Db& db, const QString& name, const QString& password)
{
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return Error{QStringLiteral("Não foi possível proteger a senha (memória insuficiente)."),
                     {}};
    const QString sql = QStringLiteral(
        "INSERT INTO usuarios (nome, senha, senha_hash, cadastro, producao, movimentacao,"
        " financeiro, usuarios, parametros, rh, pme, individual, auto, tabelas, filial, matriz)"
        " VALUES (:nome, '', :hash, '5', '5', '5', '5', '5', '5', '5', '5', '5', '5', '5', 0,"
        " 'S')");
    auto done = db.exec(sql, {{QStringLiteral("nome"), name.trimmed().toUpper()},
                              {QStringLiteral("hash"), hash}});
    if (!done)
        return done.error();
    return {};
}

// Four columns take any level from 0 to 5, the other permission columns take only 0 or 5, and an
// unknown column gives an empty set, so levelAccepted refuses every level for it. The column is
// lower-cased first, so "RH" gives "012345".
QString acceptedLevels(const QString& column)
{
    static const QStringList allSix{QStringLiteral("cadastro"), QStringLiteral("movimentacao"),
                                    QStringLiteral("financeiro"), QStringLiteral("rh")};
    const QString c = column.toLower();
    if (allSix.contains(c))
        return QStringLiteral("012345");
    if (permissionColumns().contains(c))
        return QStringLiteral("05");
    return {};
}

bool levelAccepted(const QString& column, const QString& level)
{
    // The single-character check stops values such as "01" from passing the substring test against
    // "012345".
    return level.size() == 1 && acceptedLevels(column).contains(level);
}

const QStringList& levelLegend()
{
    static const QStringList legend{
        QStringLiteral("0 - SEM ACESSO"),
        QStringLiteral("1 - CONSULTA"),
        QStringLiteral("2 - INCLUI/CONSULTA"),
        QStringLiteral("3 - INCLUI/CONSULTA/ALTERA"),
        QStringLiteral("4 - INCLUI/CONSULTA/ALTERA/EXCLUI"),
        QStringLiteral("5 - ACESSO COMPLETO"),
    };
    return legend;
}

QString userRefusalText(UserRefusal refusal)
{
    switch (refusal) {
    case UserRefusal::NameRequired: return QStringLiteral("Nome do Usuário Deve Ser Preenchido");
    case UserRefusal::PasswordRequired:
        return QStringLiteral("Senha do Usuário Deve Ser Preenchida");
    case UserRefusal::InvalidLevel: return QStringLiteral("Tipo de Acesso inválido!");
    case UserRefusal::UnknownBranch: return QStringLiteral("Filial não Cadastrada");
    case UserRefusal::NameTaken: return QStringLiteral("Registro já cadastrado!");
    case UserRefusal::PasswordTooLong: return passwordTooLongText();
    }
    // Every enumerator returns inside the switch; this empty return only covers values outside the
    // enum.
    return {};
}

Result<Rows> listUsers(Db& db)
{
    return db.select(QStringLiteral("select * from usuarios\norder by nome, codigo"));
}

Result<Rows> listBranches(Db& db)
{
    return db.select(QStringLiteral("select * from empresas order by codigo"));
}

// An empty optional means no branch has that fantasia name, while an error means the query itself
// failed.
Result<std::optional<qint64>> branchCode(Db& db, const QString& fantasia)
{
    auto row = db.selectOne(
        QStringLiteral("select codigo from empresas where fantasia = :fantasia order by codigo"),
        {{QStringLiteral("fantasia"), fantasia}});
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->value(0).toLongLong());
}

Result<QString> branchName(Db& db, qint64 codigo)
{
    // Codes below 1, including the 0 that new users without a branch receive, give an empty name
    // without a query.
    if (codigo < 1)
        return QString();
    auto name = db.scalar(QStringLiteral("select fantasia from empresas where codigo = :codigo"),
                          {{QStringLiteral("codigo"), codigo}});
    if (!name)
        return name.error();
    return name->toString();
}

namespace {

// Whether storing `name` for row `key` would give a second user the same login name. The
// column comparison ignores case and accents, so the exact text is compared here. A row that
// keeps its own name passes even when earlier data left namesakes of it.
Result<bool> nameUsedByAnother(Db& db, const QString& name, std::optional<qint64> key)
{
    auto rows = db.select(QStringLiteral("select codigo, nome from usuarios where nome = :nome"),
                          {{QStringLiteral("nome"), name}});
    if (!rows)
        return rows.error();
    // Worked case: editing row 7 named "ANA" while rows 3 and 7 both hold "ANA" returns false, but
    // inserting "ANA" with no key returns true.
    bool other = false;
    for (const Row& r : *rows) {
        // Rows the database matched loosely but whose exact text differs are not counted as
        // namesakes.
        if (r["nome"].toString() != name)
            continue;
        if (key && r["codigo"].toLongLong() == *key)
            return false;
        other = true;
    }
    return other;
}

// Writes one USUARIOS audit row with the user's name as its history. The operation is "I", "A" or
// "E", as saveUser and deleteUser pass it.
Status auditUser(Db& db, const QString& op, const QString& name, const QString& currentUser)
{
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = currentUser;
    e.rotina = QStringLiteral("USUARIOS");
    e.operacao = op;
    e.historico = name;
    return writeAudit(db, e, AuditWay::DirectInsert);
}

// The column names the field the refusal concerns; no key is set on a refused result.
UserSaved refused(UserRefusal refusal, const QString& column = {})
{
    UserSaved out;
    out.refusal = refusal;
    out.column = column;
    return out;
}

} // namespace

// Refusals come back as a UserSaved value rather than an error. Errors are kept for database,
// hashing or account failures.
Result<UserSaved> saveUser(Db& db, std::optional<qint64> key, const UserInput& input,
                           const QString& currentUser)
{
    if (input.nome.trimmed().isEmpty())
        return refused(UserRefusal::NameRequired, QStringLiteral("nome"));
    // A new user needs a password. An edit with an empty password keeps the stored one, because
    // the password columns are then left out of the update.
    if (!key && input.password.isEmpty())
        return refused(UserRefusal::PasswordRequired, QStringLiteral("senha"));
    // Length counts UTF-16 code units and is checked before any query runs.
    if (input.password.size() > kMaxPasswordLength)
        return refused(UserRefusal::PasswordTooLong, QStringLiteral("senha"));

    Params params;
    params[QStringLiteral("nome")] = input.nome;
    for (const QString& column : permissionColumns()) {
        // A missing or blank level becomes "0", so a column absent from input.levels denies
        // access. The first unaccepted column, in permissionColumns order, is the one reported.
        QString level = input.levels.value(column).trimmed();
        if (level.isEmpty())
            level = QStringLiteral("0");
        if (!levelAccepted(column, level))
            return refused(UserRefusal::InvalidLevel, column);
        params[column] = level;
    }
    params[QStringLiteral("matriz")] = input.matriz ? QStringLiteral("S") : QStringLiteral("N");

    // The branch is resolved before the transaction starts. An unknown name is a refusal, and an
    // empty one leaves filial unset.
    std::optional<qint64> filial;
    if (!input.filial.isEmpty()) {
        auto code = branchCode(db, input.filial);
        if (!code)
            return code.error();
        if (!*code)
            return refused(UserRefusal::UnknownBranch, QStringLiteral("filial"));
        filial = **code;
    }

    // Everything from the duplicate check to the audit row runs inside this transaction; only the
    // server-account step comes after the commit.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto taken = nameUsedByAnother(db, input.nome, key);
    if (!taken)
        return taken.error();
    if (*taken)
        return refused(UserRefusal::NameTaken, QStringLiteral("nome"));

    // With per-user accounts the server keeps the password; the row holds none.
    auto managed = managesUserAccounts(db);
    if (!managed)
        return managed.error();
    QString oldName;
    // The name before the edit is read here, before the update overwrites it, and is passed to
    // syncUserAccount. It stays empty for a new user.
    if (key) {
        auto old = db.scalar(QStringLiteral("select nome from usuarios where codigo = :codigo"),
                             {{QStringLiteral("codigo"), *key}});
        if (!old)
            return old.error();
        oldName = old->toString();
    }
    QStringList columns{QStringLiteral("nome")};
    if (!input.password.isEmpty() && *managed) {
        columns << QStringLiteral("senha") << QStringLiteral("senha_hash");
        params[QStringLiteral("senha")] = QString(QLatin1String(""));
        // A null QString variant binds SQL NULL to senha_hash, so the row keeps no hash for a
        // password the server holds.
        params[QStringLiteral("senha_hash")] = QVariant(QMetaType::fromType<QString>());
    } else if (!input.password.isEmpty()) {
        // Otherwise the row keeps the password as an Argon2id hash, and the legacy scrambled senha
        // is blanked.
        const QString hash = hashPassword(input.password);
        if (hash.isEmpty())
            return Error{QStringLiteral("Não foi possível proteger a senha (memória insuficiente)."),
                         {}};
        columns << QStringLiteral("senha") << QStringLiteral("senha_hash");
        params[QStringLiteral("senha")] = QString(QLatin1String(""));
        params[QStringLiteral("senha_hash")] = hash;
    }
    // Every level column and matriz are always written. filial is written only when a branch was
    // given, or as 0 for a new user, so an edit without a branch keeps the stored one.
    columns << permissionColumns() << QStringLiteral("matriz");
    if (filial) {
        columns << QStringLiteral("filial");
        params[QStringLiteral("filial")] = *filial;
    } else if (!key) {
        // A new user without a branch gets the "none" value rather than NULL.
        columns << QStringLiteral("filial");
        params[QStringLiteral("filial")] = 0;
    }

    qint64 savedKey = 0;
    if (!key) {
        // The statement names exactly the chosen columns, each bound to a parameter of the same
        // name.
        QStringList binds;
        for (const QString& c : columns)
            binds << u':' + c;
        auto inserted = db.exec(QStringLiteral("insert into usuarios (") + columns.join(u',') +
                                    QStringLiteral(")\nvalues (") + binds.join(u',') + u')',
                                params);
        if (!inserted)
            return inserted.error();
        // The new codigo becomes the returned key and the one passed to the account sync.
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        savedKey = *id;
    } else {
        QStringList assignments;
        for (const QString& c : columns)
            assignments << c + QStringLiteral(" = :") + c;
        params[QStringLiteral("codigo")] = *key;
        auto updated = db.exec(QStringLiteral("update usuarios set ") +
                                   assignments.join(QStringLiteral(", ")) +
                                   QStringLiteral("\nwhere codigo = :codigo"),
                               params);
        if (!updated)
            return updated.error();
        savedKey = *key;
    }
    // "A" marks an edit and "I" an insert; a failed audit write returns before the commit.
    if (Status audited = auditUser(db, key ? QStringLiteral("A") : QStringLiteral("I"),
                                   input.nome, currentUser);
        !audited)
        return audited.error();
    if (Status committed = tx.commit(); !committed)
        return committed.error();
    // This step runs after the commit, so if it fails the row stays saved. The error says so and
    // carries the server's message as detail.
    if (*managed) {
        if (Status st = syncUserAccount(db, savedKey, oldName, input.password); !st)
            return Error{QStringLiteral("O usuário foi gravado, mas a sua conta no servidor não "
                                        "foi atualizada."),
                         st.error().text()};
    }
    UserSaved out;
    out.key = savedKey;
    return out;
}

Status deleteUser(Db& db, qint64 key, const QString& name, const QString& currentUser)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written before the delete, inside the same transaction.
    if (Status audited = auditUser(db, QStringLiteral("E"), name, currentUser); !audited)
        return audited;
    auto deleted = db.exec(QStringLiteral("delete from usuarios\nwhere codigo = :codigo"),
                           {{QStringLiteral("codigo"), key}});
    if (!deleted)
        return deleted.error();
    // Locking runs only after the commit and only when the server manages accounts, so its failure
    // is reported although the row is already gone.
    auto managed = managesUserAccounts(db);
    if (!managed)
        return managed.error();
    if (Status committed = tx.commit(); !committed)
        return committed;
    // The account stays, locked: its name keeps matching the audit rows it wrote.
    return *managed ? lockUserAccount(db, name) : Status{};
}

// An unknown user never matches. A session signed in with its own server account has the server
// check the password; otherwise the stored row is checked, and any match result other than None
// counts.
Result<bool> currentPasswordMatches(Db& db, const QString& userName, const QString& typed)
{
    auto user = findUser(db, userName);
    if (!user)
        return user.error();
    if (!*user)
        return false;
    auto own = signedInWithOwnAccount(db);
    if (!own)
        return own.error();
    if (*own)
        return accountPasswordMatches(db, userName, typed);
    return matchUserPassword(**user, typed) != PasswordMatch::None;
}

// Checks run in a fixed order: unknown user, wrong current password, differing confirmation, empty
// new password, then excess length. The first failure is the result, so an empty new password with
// an empty confirmation gives NewRequired, while a mismatched pair gives Different even when one
// side is empty.
Result<PasswordChange> changePassword(Db& db, const QString& userName, const QString& current,
                                      const QString& newPassword, const QString& confirmation)
{
    auto user = findUser(db, userName);
    if (!user)
        return user.error();
    if (!*user)
        return PasswordChange::UnknownUser;
    auto matches = currentPasswordMatches(db, userName, current);
    if (!matches)
        return matches.error();
    if (!*matches)
        return PasswordChange::WrongCurrent;
    if (newPassword != confirmation)
        return PasswordChange::Different;
    if (newPassword.isEmpty())
        return PasswordChange::NewRequired;
    if (newPassword.size() > kMaxPasswordLength)
        return PasswordChange::TooLong;
    auto own = signedInWithOwnAccount(db);
    if (!own)
        return own.error();
    // The new password goes to the session's own server account, or otherwise as a hash into the
    // row found by its codigo.
    Status st = *own ? changeOwnAccountPassword(db, newPassword)
                     : storePasswordHash(db, (*user)->value(QStringLiteral("codigo")), newPassword);
    if (!st)
        return st.error();
    return PasswordChange::Changed;
}

} // namespace arvo
