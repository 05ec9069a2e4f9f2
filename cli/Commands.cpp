/*
 * Keeps the registry of subcommands and reports, filled by registration objects when they are
 * constructed and searched by name. Helpers parse the date, month and numeric options, each
 * returning the fallback when the option is unset and an Error naming the option when the text is
 * invalid. Other helpers check that an output file or folder can be written, print a failure as
 * one line, and open the database connection through a Unix socket, the configured server or the
 * embedded one. The lists are function-local statics, so a registration object in another
 * translation unit finds its list constructed no matter which static initializer runs first.
 */
#include "cli/Commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace arvo::cli {

namespace {

// Built on first use, so CommandRegistration can append to it during static initialization.
QList<CommandInfo>& commandList()
{
    static QList<CommandInfo> list;
    return list;
}

QList<ReportInfo>& reportList()
{
    static QList<ReportInfo> list;
    return list;
}

// Linear search; with duplicate names the first registered wins. The pointer refers into the list
// and stays valid only while the list is not appended to.
const CommandInfo* findIn(const QList<CommandInfo>& list, const QString& name)
{
    for (const CommandInfo& c : list) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

int report(CliContext& ctx);

/// Asks for the database password on the terminal, without echo; empty when the input is not
/// a terminal.
QString askPassword(QTextStream& err, const QString& user)
{
    if (!::isatty(STDIN_FILENO))
        return {};
    err << "Senha do banco de dados para " << user << ": ";
    err.flush();
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string line;
    std::getline(std::cin, line);
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << "\n";
    err.flush();
    return QString::fromLocal8Bit(line);
}

// The `report` subcommand; the report's own name and options reach it through
// CliContext::reportName.
const CommandRegistration reportCommand{
    {QStringLiteral("report"), QStringLiteral("report NAME [options] (--pdf FILE | --xlsx FILE)"),
     {}, &report, true}};

/// `arvo report NAME`: main() has already parsed the report's own options; this only dispatches.
int report(CliContext& ctx)
{
    // An unknown name fails with the name in the message; the report's run function gets the same
    // context.
    const ReportInfo* r = findReport(ctx.reportName);
    if (!r)
        return fail(ctx, Error{QStringLiteral("Relatório desconhecido: ") + ctx.reportName, {}});
    return r->run(ctx);
}

} // namespace

QCommandLineOption valueOption(const char* name, const char* help, const char* value)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help),
                              QString::fromLatin1(value));
}

QCommandLineOption flagOption(const char* name, const char* help)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help));
}

// Connection options shared by every subcommand; CliContext carries the resulting socket and
// configuration.
QList<QCommandLineOption> connectionOptions()
{
    return {
        valueOption("socket", "Unix socket of the server.", "path"),
        valueOption("host", "Database host.", "host"),
        valueOption("port", "Database port.", "port"),
        valueOption("user", "Database user.", "user"),
        // Refused with a pointer to ARVO_DB_PASSWORD: a password here shows in `ps`.
        valueOption("password", "Refused: use ARVO_DB_PASSWORD.", "password"),
        valueOption("database", "Database name.", "name"),
    };
}

CommandRegistration::CommandRegistration(CommandInfo info)
{
    commandList().append(std::move(info));
}

// Every report gets --pdf and --xlsx in addition to its own options, and is marked as drawing.
ReportRegistration::ReportRegistration(ReportInfo info)
{
    info.draws = true;
    info.options << valueOption("pdf", "Write the report to this PDF file.", "file")
                 << valueOption("xlsx", "Write the report to this workbook.", "file");
    reportList().append(std::move(info));
}

const QList<CommandInfo>& commands()
{
    return commandList();
}

const QList<ReportInfo>& reports()
{
    return reportList();
}

const CommandInfo* findCommand(const QString& name)
{
    return findIn(commandList(), name);
}

const ReportInfo* findReport(const QString& name)
{
    return findIn(reportList(), name);
}

// One usage per line: subcommands first, in registration order, then each report prefixed with
// "report ".
QString commandSummary()
{
    QStringList lines;
    for (const CommandInfo& c : commands())
        lines << c.usage;
    for (const ReportInfo& r : reports())
        lines << QStringLiteral("report ") + r.usage;
    return lines.join(QStringLiteral("\n"));
}

// Opening in Append mode tests write access without truncating an existing file; a file created
// only by this test is removed again.
Status checkWritable(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Error{QStringLiteral("O arquivo de saída é uma pasta: ") + path, {}};
    if (!info.dir().exists())
        return Error{QStringLiteral("A pasta do arquivo de saída não existe: ") + info.absolutePath(),
                     {}};
    const bool existed = info.exists();
    QFile f(path);
    if (!f.open(QIODevice::Append))
        return Error{QStringLiteral("Não é possível gravar o arquivo de saída: ") + path,
                     f.errorString()};
    f.close();
    if (!existed)
        f.remove();
    return {};
}

// Walks up to the nearest existing ancestor, so a folder not yet created is accepted when that
// ancestor is a writable folder: for /out/a/b with only /out present, /out is checked.
Status checkWritableFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return Error{QStringLiteral("A pasta de saída não está configurada."), {}};
    QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    if (!info.isDir() || !info.isWritable())
        return Error{QStringLiteral("Não é possível gravar na pasta: ") + folder, {}};
    return {};
}

// Exactly one of --pdf or --xlsx is accepted; giving both is refused like giving neither.
Result<ReportOutput> reportOutput(CliContext& ctx)
{
    const bool pdf = ctx.isSet(QStringLiteral("pdf"));
    const bool xlsx = ctx.isSet(QStringLiteral("xlsx"));
    if (pdf == xlsx)
        return Error{QStringLiteral("Informe uma saída: --pdf ARQUIVO ou --xlsx ARQUIVO."), {}};
    ReportOutput out;
    out.kind = pdf ? ReportOutput::Pdf : ReportOutput::Xlsx;
    out.path = ctx.option(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    if (out.path.isEmpty())
        return Error{QStringLiteral("Informe o arquivo de saída."), {}};
    if (auto st = checkWritable(out.path); !st)
        return st.error();
    return out;
}

Result<QDate> dateOption(CliContext& ctx, const QString& name, QDate fallback)
{
    if (!ctx.isSet(name))
        return fallback;
    const QString text = ctx.option(name);
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return Error{QStringLiteral("Data inválida em --%1: %2 (use DD/MM/AAAA).").arg(name, text), {}};
    return date;
}

// Parses MM/yyyy by prefixing "01/": "03/2024" becomes 1 March 2024.
Result<QDate> monthOption(CliContext& ctx, const QString& name, QDate fallback)
{
    if (!ctx.isSet(name))
        return fallback;
    const QString text = ctx.option(name);
    const QDate date = QDate::fromString(QStringLiteral("01/") + text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return Error{QStringLiteral("Mês inválido em --%1: %2 (use MM/AAAA).").arg(name, text), {}};
    return date;
}

// The bounds are inclusive: min and max themselves are accepted.
Result<int> intOption(CliContext& ctx, const QString& name, int fallback, int min, int max)
{
    if (!ctx.isSet(name))
        return fallback;
    const QString text = ctx.option(name);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return Error{QStringLiteral("Número inválido em --%1: %2 (de %3 a %4).")
                         .arg(name, text, QString::number(min), QString::number(max)),
                     {}};
    return value;
}

// A comma is taken as the decimal separator, so "2,5" reads as 2.5; infinite and NaN results are
// refused.
Result<double> numberOption(CliContext& ctx, const QString& name, double fallback)
{
    if (!ctx.isSet(name))
        return fallback;
    const QString text = ctx.option(name);
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !qIsFinite(value))
        return Error{QStringLiteral("Número inválido em --%1: %2.").arg(name, text), {}};
    return value;
}

// Always returns 1, so commands can return its result as their exit code.
int fail(CliContext& ctx, const Error& error)
{
    // One line: the message in full, the technical detail kept short.
    QString line = error.message.simplified();
    if (!error.detail.isEmpty())
        line += QStringLiteral(" (") +
                shortened(QString(error.detail).replace(QLatin1Char('\n'), QLatin1String("; ")), 300) +
                QStringLiteral(")");
    ctx.err << "arvo: " << line << "\n";
    ctx.err.flush();
    return 1;
}

// Three paths: a socket connects with the configured user and password and never prompts; a
// configured server, or the embedded server reached without a database, connects directly; the
// embedded server with a database goes through openDatabase, which refuses a missing database.
Result<OpenDatabase> CliContext::connect(const QString& database) const
{
    const CliContext& ctx = *this;
    const QString name = QStringLiteral("arvo_cli");
    if (!socket.isEmpty()) {
        ConnectionSettings s;
        s.unixSocket = socket;
        s.user = config.user;
        s.password = config.password;
        s.database = database;
        auto db = Db::connect(s, name);
        if (!db)
            return db.error();
        OpenDatabase open;
        open.db = std::move(*db);
        return open;
    }
    AppConfig c = config;
    c.database = database;
    if (!c.usesEmbeddedServer() || database.isEmpty()) {
        if (c.usesEmbeddedServer()) {
            // The embedded server, reached without selecting a database.
            OpenDatabase open;
            // The server is owned by the returned OpenDatabase, so it keeps running as long as the
            // connection it serves.
            open.server = std::make_unique<PrivateServer>(c.embeddedDataDir);
            if (auto st = open.server->start(); !st)
                return st.error();
            auto db = Db::connect(open.server->settings(), name);
            if (!db)
                return db.error();
            open.db = std::move(*db);
            return open;
        }
        auto s = c.connection();
        // Prompts only when no password came from the configuration; without a terminal the
        // password stays empty.
        if (s.password.isEmpty())
            s.password = askPassword(ctx.err, s.user);
        auto db = Db::connect(s, name);
        if (!db)
            return db.error();
        OpenDatabase open;
        open.db = std::move(*db);
        return open;
    }
    // Only init-db creates: a mistyped name must not become a new database with ADMIN/ADMIN.
    if (!QFileInfo::exists(c.embeddedDataDir))
        return Error{QStringLiteral("O banco local ainda não existe (pasta %1). Crie-o com: arvo "
                                    "init-db")
                         .arg(c.embeddedDataDir),
                     {}};
    return openDatabase(c, name, {}, MissingDatabase::Refuse);
}

} // namespace arvo::cli
