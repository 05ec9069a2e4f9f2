#pragma once

#include "core/AppConfig.h"
#include "core/Progress.h"
#include "platform/db/Db.h"
#include "platform/db/PrivateServer.h"

#include <memory>

namespace arvo {

/// An open connection to the program's database and, for the embedded default, the private
/// server it runs on (stopped when this is destroyed).
struct OpenDatabase
{
    Db db;
    std::unique_ptr<PrivateServer> server;

    OpenDatabase() = default;
    OpenDatabase(OpenDatabase&&) noexcept = default;
    OpenDatabase& operator=(OpenDatabase&&) noexcept = default;
    ~OpenDatabase();
};

/// Creates `database` from the schema on the server `db` is connected to, with a first user
/// holding every permission. The connection then uses `database`.
/// Brings a database created by an earlier version up to the current tables (the embedded
/// database does this at every start; a shared server's administrator runs it once).
Status upgradeDatabase(Db& db);

Status initDatabase(Db& db, const QString& database, const QString& admin,
                    const QString& adminPassword);

/// What openDatabase does when the embedded server has no such database.
enum class MissingDatabase {
    Create, ///< create it with the user ADMIN, password ADMIN (the program's first start)
    Refuse, ///< give an Error (batch jobs: a mistyped name must not become a new database)
};

/// Opens the configured database: the configured host, then its fallback. With no host
/// configured, starts the private server in the configured data folder and, on first start,
/// creates the database with the user ADMIN, password ADMIN (or refuses, as asked).
Result<OpenDatabase> openDatabase(const AppConfig& config, const QString& connectionName,
                                  const Progress& progress = {},
                                  MissingDatabase missing = MissingDatabase::Create);

} // namespace arvo
