/*
 * Wraps a Qt MySQL connection. connect() opens it through openOne and retries once on a fallback
 * host, but only when the first server could not be reached. Each new session then gets sql_mode
 * and the utf8mb4 character set. exec, select and the methods built on them bind only the named
 * parameters the SQL mentions, and every failure becomes an Error carrying the server text and the
 * native code. Results come back as Rows whose Row values share one lowercase column index.
 * Transaction begins on construction and rolls back in its destructor unless commit ran first.
 */
#include "platform/db/Db.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <variant>

namespace arvo {

namespace {

Error sqlError(const QSqlError& error, const QString& sql)
{
    // The server's own text is preferred, and the driver text is used when the server gave none.
    QString server = error.databaseText().trimmed();
    if (server.isEmpty())
        server = error.driverText().trimmed();
    // A batch statement can be many kilobytes long: its beginning says which one failed.
    QString detail = shortened(sql, 200);
    // The native code goes in front of the SQL excerpt in the detail and is also kept as the
    // Error's code.
    if (!error.nativeErrorCode().isEmpty())
        detail = QStringLiteral("[%1] %2").arg(error.nativeErrorCode(), detail);
    return Error{QStringLiteral("Erro no banco de dados: ") + shortened(server, 300), detail,
                 error.nativeErrorCode()};
}

// Finds :name only as a whole placeholder. An occurrence followed by a letter, digit or underscore
// belongs to a longer name: for name id, :idx is skipped and the search resumes after it, while
// :id) matches.
bool mentions(const QString& sql, const QString& name)
{
    const QString placeholder = QLatin1Char(':') + name;
    qsizetype from = 0;
    while ((from = sql.indexOf(placeholder, from, Qt::CaseSensitive)) >= 0) {
        const qsizetype end = from + placeholder.size();
        if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')))
            return true;
        from = end;
    }
    return false;
}

// Only mentioned keys are bound, so one Params map can carry extra entries without binding names
// this query lacks.
void bindAll(QSqlQuery& query, const QString& sql, const Params& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (mentions(sql, it.key()))
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
    }
}

// Client errors that mean the server could not be reached at all (no route, refused, unknown
// name, dropped during the handshake). Anything else, an access denied above all, came from a
// server that answered.
bool unreachable(const QString& nativeCode)
{
    static const QStringList codes{QStringLiteral("2002"), QStringLiteral("2003"),
                                   QStringLiteral("2005"), QStringLiteral("2006"),
                                   QStringLiteral("2013")};
    return codes.contains(nativeCode);
}

// unreachable tells connect() whether the fallback host may be tried.
struct OpenFailure
{
    Error error;
    bool unreachable = false;
};

QString tlsOptions(TlsMode mode, const QString& caFile)
{
    // Off adds nothing. Preferred and Required add the same options, and Required is enforced
    // afterwards in openOne by checking the session cipher.
    if (mode == TlsMode::Off)
        return {};
    // With a CA the server's certificate chain must lead to it; without one the link is
    // encrypted with whatever certificate the server shows.
    QString options = QStringLiteral(";SSL_CIPHER=ALL");
    if (!caFile.isEmpty())
        options += QStringLiteral(";SSL_CA=") + caFile;
    return options;
}

std::variant<Db, OpenFailure> openOne(const ConnectionSettings& s, const QString& host,
                                      TlsMode tls, const QString& name)
{
    // Reusing a connection name removes the earlier registration, so the new settings take effect.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    if (!db.isValid())
        return OpenFailure{
            Error{QStringLiteral("O driver MySQL do Qt não está instalado (QMYSQL)."), {}}, false};
    // The timeout is at least one second, so a setting of 0 or below becomes 1.
    QString options =
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(qMax(1, s.connectTimeoutSeconds));
    const QString where = s.unixSocket.isEmpty()
                              ? QStringLiteral("host %1:%2").arg(host, QString::number(s.port))
                              : QStringLiteral("socket ") + s.unixSocket;
    // A socket connection ignores the host and port and always runs without TLS, which also skips
    // the Required check below.
    if (!s.unixSocket.isEmpty()) {
        db.setHostName(QStringLiteral("localhost"));
        options += QStringLiteral(";UNIX_SOCKET=") + s.unixSocket;
        tls = TlsMode::Off;
    } else {
        db.setHostName(host);
        db.setPort(s.port);
        options += tlsOptions(tls, s.tlsCaFile);
    }
    db.setConnectOptions(options);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    // drop releases the handle before removing its name, so a failed attempt leaves no registered
    // connection behind.
    auto drop = [&db, &name]() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    };
    if (!db.open()) {
        const QSqlError error = db.lastError();
        // There is no SQL to show, so the detail becomes where the attempt went, for example host
        // db1:3306.
        Error e = sqlError(error, {});
        e.detail = where;
        drop();
        return OpenFailure{e, unreachable(error.nativeErrorCode())};
    }
    Db handle(db);
    if (tls == TlsMode::Required) {
        // The client library falls back to a plain link when the server offers no TLS.
        auto cipher = handle.selectOne(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        // A failed query, no row, or an empty Ssl_cipher value in the second column all mean the
        // link is not encrypted, and the connection is closed.
        if (!cipher || !*cipher || (**cipher).value(1).toString().isEmpty()) {
            drop();
            return OpenFailure{Error{QStringLiteral("O servidor %1 não aceita conexão "
                                                    "criptografada (TLS), exigida para ele.")
                                         .arg(host),
                                     where},
                               false};
        }
    }
    // A failure in these session settings returns with unreachable false, so connect() never tries
    // the fallback for it.
    if (auto st = handle.execRaw(QStringLiteral("SET SESSION sql_mode = '%1'")
                                     .arg(QString::fromLatin1(kSqlMode)));
        !st)
        return OpenFailure{st.error(), false};
    if (auto st = handle.execRaw(QStringLiteral("SET NAMES utf8mb4")); !st)
        return OpenFailure{st.error(), false};
    return handle;
}

} // namespace

// Lookup is by lowercase name, so value("Conta") and value("conta") read the same column. An
// unknown column, or a Row with no index, gives an invalid QVariant.
QVariant Row::value(const QString& column) const
{
    if (!m_index)
        return {};
    const auto it = m_index->constFind(column.toLower());
    return it == m_index->cend() ? QVariant() : m_values.value(*it);
}

bool Row::has(const QString& column) const
{
    return m_index && m_index->contains(column.toLower());
}

// One index is built per result and shared by every Row, while columns keeps the original
// spelling. If two columns differ only in case, the later one wins in the index.
Rows readRows(QSqlQuery& query)
{
    Rows result;
    const QSqlRecord record = query.record();
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < record.count(); ++i) {
        result.columns << record.fieldName(i);
        index->insert(record.fieldName(i).toLower(), i);
    }
    std::shared_ptr<const QHash<QString, int>> shared = index;
    const int count = record.count();
    while (query.next()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values << query.value(i);
        result.rows << Row(shared, std::move(values));
    }
    return result;
}

Error queryError(const QSqlQuery& query, const QString& sql)
{
    return sqlError(query.lastError(), sql);
}

Result<Db> Db::connect(const ConnectionSettings& settings, const QString& connectionName)
{
    auto first = openOne(settings, settings.host, settings.tls, connectionName);
    if (auto* db = std::get_if<Db>(&first)) {
        db->m_settings = std::make_shared<const ConnectionSettings>(settings);
        return std::move(*db);
    }
    const OpenFailure& failed = std::get<OpenFailure>(first);
    // The fallback host only stands in for a server that cannot be reached: after an access
    // denied (or any other answer) the same credentials never go to a second host.
    if (!failed.unreachable || !settings.unixSocket.isEmpty() || settings.fallbackHost.isEmpty())
        return failed.error;
    auto second =
        openOne(settings, settings.fallbackHost, settings.fallbackTls, connectionName);
    if (auto* db = std::get_if<Db>(&second)) {
        db->m_settings = std::make_shared<const ConnectionSettings>(settings);
        return std::move(*db);
    }
    const Error& again = std::get<OpenFailure>(second).error;
    // When both hosts fail, the detail joins both messages with where each attempt went, and the
    // code is the second attempt's.
    return Error{QStringLiteral("Não foi possível conectar ao banco de dados."),
                 failed.error.message + " (" + failed.error.detail + ")\n" + again.message +
                     " (" + again.detail + ")",
                 again.code};
}

bool parseTlsMode(const QString& text, TlsMode& mode)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("off"))
        mode = TlsMode::Off;
    else if (t == QLatin1String("preferred"))
        mode = TlsMode::Preferred;
    else if (t == QLatin1String("required"))
        mode = TlsMode::Required;
    else
        return false;
    return true;
}

QString tlsModeName(TlsMode mode)
{
    switch (mode) {
    case TlsMode::Off: return QStringLiteral("off");
    case TlsMode::Preferred: return QStringLiteral("preferred");
    case TlsMode::Required: return QStringLiteral("required");
    }
    return {};
}

bool isLocalHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    if (h.isEmpty() || h == QLatin1String("localhost") || h == QLatin1String("::1") ||
        h == QLatin1String("[::1]"))
        return true;
    // 127.0.0.0/8, written as a dotted address.
    const QStringList parts = h.split(QLatin1Char('.'));
    bool numeric = parts.size() == 4;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        numeric = numeric && ok && n >= 0 && n <= 255;
    }
    return numeric && parts.first() == QLatin1String("127");
}

ConnectionSettings Db::settings() const
{
    // A Db not created by connect() has no stored settings and returns the defaults.
    return m_settings ? *m_settings : ConnectionSettings{};
}

void Db::close()
{
    // The name is read before the handle is reset, because removeDatabase expects no handle to be
    // holding the connection.
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QString Db::databaseName() const
{
    return m_db.databaseName();
}

Result<qint64> Db::exec(const QString& sql, const Params& params)
{
    QSqlQuery query(m_db);
    // Without parameters the SQL runs directly and no binding happens. With parameters it is
    // prepared first, so an unmentioned key is never bound.
    if (params.isEmpty()) {
        if (!query.exec(sql))
            return queryError(query, sql);
        return qint64(query.numRowsAffected());
    }
    if (!query.prepare(sql))
        return queryError(query, sql);
    bindAll(query, sql, params);
    if (!query.exec())
        return queryError(query, sql);
    return qint64(query.numRowsAffected());
}

Status Db::execRaw(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return queryError(query, sql);
    return {};
}

Result<Rows> Db::select(const QString& sql, const Params& params)
{
    QSqlQuery query(m_db);
    // Forward-only suits the single pass readRows makes over the results.
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!query.exec(sql))
            return queryError(query, sql);
    } else {
        if (!query.prepare(sql))
            return queryError(query, sql);
        bindAll(query, sql, params);
        if (!query.exec())
            return queryError(query, sql);
    }
    return readRows(query);
}

Result<std::optional<Row>> Db::selectOne(const QString& sql, const Params& params)
{
    auto rows = select(sql, params);
    if (!rows)
        return rows.error();
    // An empty result is a success holding no row, which is distinct from an error.
    if (rows->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(rows->rows.first());
}

Result<QVariant> Db::scalar(const QString& sql, const Params& params)
{
    auto row = selectOne(sql, params);
    if (!row)
        return row.error();
    // No row gives a null QVariant, the same result as a NULL in the first column.
    if (!row->has_value())
        return QVariant();
    return (*row)->value(0);
}

// Each listed name becomes a placeholder, in order, and a name missing from params is bound as an
// invalid QVariant. Procedure p with names a and b runs CALL p(:a, :b).
Status Db::call(const QString& procedure, const QStringList& names, const Params& params)
{
    QStringList holders;
    for (const QString& n : names)
        holders << QLatin1Char(':') + n;
    const QString sql = QStringLiteral("CALL %1(%2)").arg(procedure, holders.join(", "));
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        return queryError(query, sql);
    for (const QString& n : names)
        query.bindValue(QLatin1Char(':') + n, params.value(n));
    if (!query.exec())
        return queryError(query, sql);
    return {};
}

Result<qint64> Db::lastInsertId()
{
    // The query runs on this connection, so MySQL reports the id from this session's last insert.
    auto id = scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!id)
        return id.error();
    return id->toLongLong();
}

Result<Statement> Db::prepare(const QString& sql)
{
    // The query lives on the heap, so a Statement can be moved without disturbing the prepared
    // query.
    auto query = std::make_unique<QSqlQuery>(m_db);
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        return queryError(*query, sql);
    return Statement(std::move(query), sql);
}

QString Db::quote(const QVariant& value) const
{
    if (value.isNull())
        return QStringLiteral("NULL");
    // The driver writes a double with six significant digits; an amount keeps every digit.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    QSqlField field(QStringLiteral("v"), value.metaType());
    field.setValue(value);
    return m_db.driver()->formatValue(field);
}

QString looseKey(const QString& text)
{
    QString out;
    // KD normalization splits accented letters into a base letter plus a mark, and the marks are
    // dropped. Trailing spaces are then removed and the text case-folded, so "Ação " and "acao"
    // give the same key. Leading spaces are kept.
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (!c.isMark())
            out += c;
    }
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out.toCaseFolded();
}

QString Db::quoteName(const QString& name)
{
    QString escaped = name;
    // Backticks inside the name are doubled, so a`b becomes `a``b`.
    escaped.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

Status Db::begin()
{
    if (!m_db.transaction())
        return sqlError(m_db.lastError(), QStringLiteral("START TRANSACTION"));
    return {};
}

Status Db::commit()
{
    if (!m_db.commit())
        return sqlError(m_db.lastError(), QStringLiteral("COMMIT"));
    return {};
}

Status Db::rollback()
{
    if (!m_db.rollback())
        return sqlError(m_db.lastError(), QStringLiteral("ROLLBACK"));
    return {};
}

Statement::Statement(std::unique_ptr<QSqlQuery> query, QString sql)
    : m_query(std::move(query)), m_sql(std::move(sql))
{
}

Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Result<qint64> Statement::exec(const Params& params)
{
    bindAll(*m_query, m_sql, params);
    if (!m_query->exec())
        return queryError(*m_query, m_sql);
    return qint64(m_query->numRowsAffected());
}

Result<Rows> Statement::select(const Params& params)
{
    bindAll(*m_query, m_sql, params);
    if (!m_query->exec())
        return queryError(*m_query, m_sql);
    Rows rows = readRows(*m_query);
    // finish() releases the result set so the same prepared query can run again.
    m_query->finish();
    return rows;
}

// begin() runs in the initializer list. If it failed, m_active stays false and the destructor
// never rolls back a transaction that was never started.
Transaction::Transaction(Db& db) : m_db(db), m_started(db.begin())
{
    m_active = m_started.ok();
}

Transaction::~Transaction()
{
    if (m_active)
        (void)m_db.rollback();
}

Status Transaction::commit()
{
    // A second commit reports that the transaction has already ended. If begin had failed, that
    // original error is returned instead.
    if (!m_active)
        return m_started.ok() ? Status(Error{QStringLiteral("Transação já encerrada."), {}})
                              : m_started;
    // m_active is cleared before committing, so the destructor does not roll back even when the
    // commit itself fails.
    m_active = false;
    return m_db.commit();
}

} // namespace arvo
