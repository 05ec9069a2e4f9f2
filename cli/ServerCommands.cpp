/*
 * Implements the serve and stop-server commands over PrivateServer. Each registration pairs a
 * command with its usage line and options. serve resolves the data folder and an optional loopback
 * TCP port, starts the server either detached or inside this process, writes the port into the
 * data folder and prints the socket path. In-process, a 100 ms timer watches a flag set by SIGINT
 * or SIGTERM and the server's running state, and leaves the event loop on either. The exit status
 * then tells a requested stop apart from one the server made by itself.
 */
#include "cli/Commands.h"

#include "platform/db/PrivateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace arvo::cli {

int serve(CliContext& ctx);
int stopServer(CliContext& ctx);

namespace {

const CommandRegistration serveRegistration{
    {QStringLiteral("serve"),
     QStringLiteral("serve [--datadir DIR] [--detach] [--fast] [--tcp-port N|auto]"),
     {valueOption("datadir", "Data folder of the private server.", "dir"),
      flagOption("detach", "Leave the server running in the background."),
      flagOption("fast", "Trade durability for speed (tests, benchmarks)."),
      valueOption("tcp-port", "Also listen on 127.0.0.1 at this port (or auto).", "port")},
     &serve}};
const CommandRegistration stopRegistration{
    {QStringLiteral("stop-server"), QStringLiteral("stop-server [--datadir DIR]"),
     {valueOption("datadir", "Data folder of the private server.", "dir")}, &stopServer}};

// Written only by the signal handler and read by the poll timer in serve; an atomic flag is what a
// handler may safely set.
std::atomic_bool g_stop{false};

extern "C" void onSignal(int)
{
    g_stop = true;
}

// --datadir wins, otherwise the configured embedded data folder, so serve and stop-server address
// the same folder by default.
QString dataDir(CliContext& ctx)
{
    return ctx.isSet(QStringLiteral("datadir")) ? ctx.option(QStringLiteral("datadir"))
                                                : ctx.config.embeddedDataDir;
}

/// --tcp-port N, or "auto" for a free loopback port.
Result<int> tcpPort(CliContext& ctx)
{
    // 0 means no TCP listener; the server is then reached only through its socket.
    if (!ctx.isSet(QStringLiteral("tcp-port")))
        return 0;
    const QString value = ctx.option(QStringLiteral("tcp-port"));
    // "auto" parses as 0 here and is replaced below; any other non-number also gives 0 and falls
    // to the range check.
    int port = value.toInt();
    if (value == QLatin1String("auto")) {
        // Listening on port 0 lets the system pick a free loopback port; its number is kept and
        // the probe closes when the function returns.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return Error{QStringLiteral("Nenhuma porta livre."), probe.errorString()};
        port = probe.serverPort();
    }
    if (port <= 0 || port > 65535)
        return Error{QStringLiteral("Porta inválida: ") + value, {}};
    return port;
}

/// Tells clients the port in DIR/tcp-port (written once the data folder exists).
void publishPort(const QString& dir, int port)
{
    QFile f(QDir(dir).filePath(QStringLiteral("tcp-port")));
    // Without a TCP port the file is removed, so a file left by an earlier run does not point
    // clients at a port nothing listens on.
    if (port <= 0) {
        f.remove();
        return;
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(port));
}

} // namespace

int serve(CliContext& ctx)
{
    const QString dir = dataDir(ctx);
    PrivateServer::Options options;
    options.durable = !ctx.isSet(QStringLiteral("fast"));
    auto port = tcpPort(ctx);
    if (!port)
        return fail(ctx, port.error());
    options.port = *port;
    QElapsedTimer timer;
    timer.start();
    if (ctx.isSet(QStringLiteral("detach"))) {
        if (auto st = PrivateServer::startDetached(dir, options); !st)
            return fail(ctx, st.error());
        publishPort(dir, options.port);
        ctx.out << PrivateServer::socketPathFor(dir) << "\n";
        ctx.err << "arvo: servidor pronto em " << timer.elapsed() << " ms\n";
        return 0;
    }
    PrivateServer server(dir, options);
    if (auto st = server.start(); !st)
        return fail(ctx, st.error());
    publishPort(dir, options.port);
    ctx.out << server.socketPath() << "\n";
    ctx.out.flush();
    ctx.err << "arvo: servidor pronto em " << timer.elapsed() << " ms; Ctrl+C termina\n";
    ctx.err.flush();

    // The handlers go in only after the socket path is printed; until then Ctrl+C keeps its
    // default effect.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&server] {
        if (g_stop || !server.isRunning())
            QCoreApplication::quit();
    });
    poll.start(100);
    QCoreApplication::exec();
    // The loop ends on a signal or because the server stopped running; if no signal set the flag,
    // the server ended by itself, which is reported as a failure after stop().
    const bool crashed = !g_stop;
    if (auto st = server.stop(); !st)
        return fail(ctx, st.error());
    if (crashed)
        return fail(ctx, Error{QStringLiteral("O servidor de banco de dados terminou sozinho."), {}});
    return 0;
}

int stopServer(CliContext& ctx)
{
    // Saying nothing about a folder where nothing runs would hide a mistyped --datadir.
    if (!PrivateServer::runsOn(dataDir(ctx)))
        return fail(ctx, Error{QStringLiteral("Nenhum servidor de banco de dados está rodando em ") +
                                   dataDir(ctx),
                               {}});
    if (auto st = PrivateServer::stopDataDir(dataDir(ctx)); !st)
        return fail(ctx, st.error());
    return 0;
}

} // namespace arvo::cli
