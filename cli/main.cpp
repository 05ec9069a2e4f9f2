// arvo: database set-up and the batch jobs of Velmor Arvo, over the program's own libraries.

#include "cli/CliContext.h"
#include "cli/Commands.h"
#include "cli/Terminal.h"
#include "platform/db/PrivateServer.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <memory>

using namespace arvo;
using namespace arvo::cli;

namespace {

/// What the command line names before the options are parsed: the command, the report of
/// `arvo report NAME`, or an error.
struct Invocation
{
    // Set from the first word that names a command, either one word or a group's two words; null
    // when none did.
    const CommandInfo* command = nullptr;
    // Set only for the report command, from the word that follows it.
    const ReportInfo* report = nullptr;
    // The word as typed, used in error messages and handed to the command context.
    QString reportName;
    bool help = false;
    bool version = false;
    // Non-empty means the command line is refused: main prints it after "arvo:" and exits with 2.
    QString error;
};

// Whether the option called name, under any of its aliases, expects a value, judged by its having
// a value name; an unlisted name counts as a flag.
bool takesValue(const QList<QCommandLineOption>& options, const QString& name)
{
    for (const QCommandLineOption& o : options) {
        if (o.names().contains(name))
            return !o.valueName().isEmpty();
    }
    return false;
}

/// Finds the command (and report) among the arguments. Only connection options may stand before
/// the command; anything else there is refused, since its meaning depends on the command.
Invocation scan(const QStringList& args)
{
    Invocation inv;
    const QList<QCommandLineOption> connection = connectionOptions();
    QStringList words;
    // args[0] is the program itself; i may also jump past an option's separate value or the second
    // word of a group command.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {
            inv.error = QStringLiteral("argumento inesperado: --");
            return inv;
        }
        if (a.startsWith(QLatin1Char('-'))) {
            // Drops one or two leading dashes and any "=value": "--datadir=/tmp/x" gives
            // "datadir", "-h" gives "h".
            const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
            // Help and version are noted wherever they stand and the scan goes on; main acts on
            // them before it looks at inv.error.
            if (name == QLatin1String("help") || name == QLatin1String("h")) {
                inv.help = true;
                continue;
            }
            if (name == QLatin1String("version") || name == QLatin1String("v")) {
                inv.version = true;
                continue;
            }
            const bool hasInlineValue = a.contains(QLatin1Char('='));
            if (!inv.command) {
                bool known = false;
                for (const QCommandLineOption& o : connection)
                    known = known || o.names().contains(name);
                if (!known) {
                    inv.error = QStringLiteral("opção antes do comando: ") + a;
                    return inv;
                }
                // A separate value is skipped so it is not taken for the command: in "--opt V
                // serve" with a valued --opt, V is passed over.
                if (takesValue(connection, name) && !hasInlineValue)
                    ++i;
                continue;
            }
            // After the command: an option it does not take is named as such; the value of an
            // option that takes one is skipped.
            QList<QCommandLineOption> known = connection;
            if (inv.report)
                known += inv.report->options;
            else if (inv.command->name == QLatin1String("report"))
                // Before the report's name only the outputs every report takes are known.
                known << valueOption("pdf", "", "file") << valueOption("xlsx", "", "file");
            else
                known += inv.command->options;
            bool isKnown = false;
            for (const QCommandLineOption& o : known)
                isKnown = isKnown || o.names().contains(name);
            // While report still waits for its name, unknown options are let through, since they
            // may belong to the report named later; the parser in main checks them again.
            const bool reportNameAhead = inv.command->name == QLatin1String("report") && !inv.report;
            if (!isKnown && !reportNameAhead) {
                inv.error = QStringLiteral("opção desconhecida para %1: %2")
                                .arg(inv.report ? QStringLiteral("report ") + inv.reportName
                                                : inv.command->name,
                                     a.section(QLatin1Char('='), 0, 0));
                return inv;
            }
            if (takesValue(known, name) && !hasInlineValue)
                ++i;
            continue;
        }
        words << a;
        if (!inv.command) {
            // A single word is tried first, then that word joined to the next; when the pair
            // matches, i moves past both.
            inv.command = findCommand(a);
            // Commands of a group are named by two words ("rates fill-discounts").
            if (!inv.command && i + 1 < args.size()) {
                inv.command = findCommand(a + QLatin1Char(' ') + args.at(i + 1));
                if (inv.command)
                    ++i;
            }
            if (!inv.command) {
                inv.error = QStringLiteral("comando desconhecido: ") + a;
                return inv;
            }
        } else if (inv.command->name == QLatin1String("report") && !inv.report) {
            inv.reportName = a;
            inv.report = findReport(a);
            if (!inv.report) {
                inv.error = QStringLiteral("relatório desconhecido: ") + a;
                return inv;
            }
        } else {
            // Each command takes one positional word (two for a group) and report one more; any
            // further word is refused.
            inv.error = QStringLiteral("argumento inesperado: ") + a;
            return inv;
        }
    }
    // A missing report name is tolerated together with --help, so "arvo report --help" still shows
    // the usage.
    if (inv.command && inv.command->name == QLatin1String("report") && !inv.report && !inv.help)
        inv.error = QStringLiteral("informe o relatório: arvo report NOME");
    return inv;
}

} // namespace

int main(int argc, char* argv[])
{
    // Only the tool's own lines reach the terminal, from before Qt starts.
    Terminal terminal;
    // Arguments are read before any application object exists, since the scan decides which kind
    // of application to build.
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    const Invocation inv = scan(rawArgs);

    // An exact "--pdf" argument also selects the GUI application, whatever the report's or
    // command's own draws flag says.
    const bool draws = (inv.report && inv.report->draws) || (inv.command && inv.command->draws)
                       || rawArgs.contains(QLatin1String("--pdf"));
    std::unique_ptr<QCoreApplication> gui;
    if (draws) {
        // Reports draw with Qt's painter and charts, which need a GUI application; offscreen,
        // the tool still opens no window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        gui = std::make_unique<QApplication>(argc, argv);
    } else {
        gui = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *gui;
    QCoreApplication::setApplicationName(QStringLiteral("arvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ARVO_VERSION));
    // On Unix QCoreApplication sets the locale from the environment; LC_NUMERIC goes back to "C"
    // afterwards so C-library number conversion keeps a dot as the decimal sign.
    std::setlocale(LC_NUMERIC, "C");

    QTextStream& out = terminal.out();
    QTextStream& err = terminal.err();

    // Answered before any parsing, so --version works even beside a refused argument.
    if (inv.version) {
        out << "arvo " << ARVO_VERSION << "\n";
        return 0;
    }

    // Each command accepts the connection options and its own, nothing else.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmor Arvo: ferramenta de linha de comando"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(connectionOptions());
    if (inv.report)
        parser.addOptions(inv.report->options);
    else if (inv.command)
        parser.addOptions(inv.command->options);
    parser.addPositionalArgument(QStringLiteral("command"), commandSummary());

    // Help wins over any scan error; a bare "arvo" with no command also prints the help text, but
    // exits with 2.
    if (inv.help || (!inv.command && inv.error.isEmpty())) {
        out << parser.helpText();
        return inv.help ? 0 : 2;
    }
    if (!inv.error.isEmpty()) {
        err << "arvo: " << inv.error << "\n";
        return 2;
    }
    // The parser knows only the connection options plus those of the chosen command or report, so
    // any other option fails here.
    if (!parser.parse(app.arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // inv.command is set at this point: a scan without a command either returned the help
            // text above or carried an error.
            const QString owner = inv.report ? QStringLiteral("report ") + inv.reportName
                                             : inv.command->name;
            err << "arvo: opção desconhecida para " << owner << ": --" << unknown.first() << "\n";
        } else {
            err << "arvo: " << parser.errorText() << "\n";
        }
        return 2;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << "arvo " << ARVO_VERSION << "\n";
        return 0;
    }

    AppConfig config = AppConfig::load();
    // A configuration that does not use the embedded server already counts as an explicit
    // connection; --host and --socket make it one too.
    bool explicitConnection = !config.usesEmbeddedServer();
    if (parser.isSet(QStringLiteral("host"))) {
        config.host = parser.value(QStringLiteral("host"));
        config.fallbackHost.clear();
        explicitConnection = true;
    }
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const int port = parser.value(QStringLiteral("port")).toInt(&ok);
        // toInt fails on text; 0 and values above 65535 are refused as well, with exit code 2.
        if (!ok || port <= 0 || port > 65535) {
            err << "arvo: porta inválida: " << parser.value(QStringLiteral("port")) << "\n";
            return 2;
        }
        config.port = port;
    }
    if (parser.isSet(QStringLiteral("user")))
        config.user = parser.value(QStringLiteral("user"));
    // A password on the command line shows in the process list: refused.
    if (parser.isSet(QStringLiteral("password"))) {
        err << "arvo: --password não é aceito (a senha apareceria na lista de processos); "
               "defina ARVO_DB_PASSWORD ou digite a senha quando pedida\n";
        return 2;
    }
    // The environment password replaces the one from the configuration file.
    if (qEnvironmentVariableIsSet("ARVO_DB_PASSWORD"))
        config.password = qEnvironmentVariable("ARVO_DB_PASSWORD");
    // Configuration problems are only warnings; the command still runs.
    for (const QString& line : config.problems)
        err << "arvo: aviso: " << line << "\n";
    if (const QString warning = AppConfig::exposureWarning(AppConfig::path()); !warning.isEmpty())
        err << "arvo: aviso: " << warning << "\n";
    if (parser.isSet(QStringLiteral("database")))
        config.database = parser.value(QStringLiteral("database"));
    const QString socket = parser.value(QStringLiteral("socket"));
    if (!socket.isEmpty()) {
        explicitConnection = true;
        // Connecting through a socket defaults the user to the private server's admin user unless
        // --user names one.
        if (!parser.isSet(QStringLiteral("user")))
            config.user = PrivateServer::adminUser();
    }

    CliContext ctx{parser, config, socket, explicitConnection, out, err, inv.reportName};
    // inv.command is non-null here; its return value becomes the exit code once both streams are
    // flushed.
    const int rc = inv.command->run(ctx);
    out.flush();
    err.flush();
    return rc;
}
