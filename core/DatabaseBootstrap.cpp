#include "core/DatabaseBootstrap.h"

#include "core/Users.h"
#include "platform/db/SchemaLoader.h"

namespace arvo {

OpenDatabase::~OpenDatabase()
{
    // Close the connection before the server it runs on goes away.
    if (server && db.isOpen())
        db.close();
}

Status initDatabase(Db& db, const QString& database, const QString& admin,
                    const QString& adminPassword)
{
    auto existing = databaseExists(db, database);
    if (!existing)
        return existing.error();
    if (*existing)
        return Error{QStringLiteral("O banco de dados %1 já existe.").arg(database), {}};
    Status st = createDatabaseFromSchema(db, database);
    if (st)
        st = createFullAccessUser(db, admin, adminPassword);
    if (!st) {
        // Leave no half-made database behind: the next start must create it again.
        (void)db.execRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + Db::quoteName(database));
    }
    return st;
}

namespace {

/// Runs the schema script `file` when the database has no table `table` yet: tables of our
/// own added after the first databases were created, with the rows they start with.
Status addMissingTable(Db& db, const QString& table, const QString& file)
{
    auto found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                          "table_schema = DATABASE() AND table_name = :t"),
                           {{QStringLiteral("t"), table}});
    if (!found)
        return found.error();
    if (found->toInt() > 0)
        return {};
    for (const auto& [name, text] : schemaScripts()) {
        if (name != file)
            continue;
        for (const QString& statement : splitSqlScript(text)) {
            if (Status st = db.execRaw(statement); !st)
                return st;
        }
        return {};
    }
    return Error{QStringLiteral("O script %1 não faz parte do programa.").arg(file), {}};
}

} // namespace

Status upgradeDatabase(Db& db)
{
    // Columns added after the first databases were created; each statement is a no-op on a
    // database that already has them.
    if (Status st = db.execRaw(
            QStringLiteral("ALTER TABLE fornecedores ADD COLUMN IF NOT EXISTS repasse INT"));
        !st)
        return st;
    // Our own schema files that may run again on an existing database.
    static const QStringList rerunnable{QStringLiteral("50_security.sql"),
                                        QStringLiteral("60_importacoes.sql")};
    for (const auto& [file, text] : schemaScripts()) {
        if (!rerunnable.contains(file))
            continue;
        for (const QString& statement : splitSqlScript(text)) {
            if (Status st = db.execRaw(statement); !st)
                return st;
        }
    }
    return addMissingTable(db, QStringLiteral("layoutsextrato"),
                           QStringLiteral("60_statement_layouts.sql"));
}

Result<OpenDatabase> openDatabase(const AppConfig& config, const QString& connectionName,
                                  const Progress& progress, MissingDatabase missing)
{
    OpenDatabase open;
    if (!config.usesEmbeddedServer()) {
        reportProgress(progress, 0, 0, QStringLiteral("Conectando ao banco de dados..."));
        auto db = Db::connect(config.connection(), connectionName);
        if (!db)
            return db.error();
        open.db = std::move(*db);
        return open;
    }

    reportProgress(progress, 0, 0, QStringLiteral("Iniciando o banco de dados local..."));
    open.server = std::make_unique<PrivateServer>(config.embeddedDataDir);
    if (auto st = open.server->start(); !st)
        return st.error();
    auto db = Db::connect(open.server->settings(), connectionName);
    if (!db)
        return db.error();
    auto exists = databaseExists(*db, config.database);
    if (!exists)
        return exists.error();
    if (!*exists && missing == MissingDatabase::Refuse)
        return Error{QStringLiteral("O banco de dados %1 não existe no banco local. Confira o "
                                    "nome ou crie-o com: arvo init-db --database %1")
                         .arg(config.database),
                     {}};
    if (!*exists) {
        reportProgress(progress, 0, 0, QStringLiteral("Criando o banco de dados..."));
        if (auto st = initDatabase(*db, config.database, QStringLiteral("ADMIN"),
                                   QStringLiteral("ADMIN"));
            !st)
            return st.error();
    }
    db->close();
    auto final = Db::connect(open.server->settings(config.database), connectionName);
    if (!final)
        return final.error();
    if (auto st = upgradeDatabase(*final); !st)
        return st.error();
    open.db = std::move(*final);
    return open;
}

} // namespace arvo
