#include "cli/Terminal.h"

#include <QtGlobal>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace arvo::cli {

namespace {

int g_errFd = STDERR_FILENO;

void writeLine(const QByteArray& line)
{
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(g_errFd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Qt's warnings (fonts, platform plugin, connection bookkeeping) say nothing a user of the
    // tool can act on; a fatal one ends the process and is worth its line.
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("ARVO_DEBUG"))
        writeLine("arvo: " + message.simplified().toUtf8() + '\n');
}

/// A duplicate of `fd` for our own writes; `fd` itself then points at /dev/null.
int divert(int fd)
{
    std::fflush(fd == STDOUT_FILENO ? stdout : stderr);
    const int own = ::dup(fd);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (own < 0 || null < 0) {
        if (null >= 0)
            ::close(null);
        if (own >= 0)
            ::close(own);
        return fd;
    }
    ::fcntl(own, F_SETFD, FD_CLOEXEC);
    ::dup2(null, fd);
    ::close(null);
    return own;
}

} // namespace

Terminal::Terminal()
{
    int outFd = STDOUT_FILENO;
    if (!qEnvironmentVariableIsSet("ARVO_DEBUG")) {
        outFd = divert(STDOUT_FILENO);
        g_errFd = divert(STDERR_FILENO);
    }
    m_outFile.open(outFd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    m_errFile.open(g_errFd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    m_out.setDevice(&m_outFile);
    m_err.setDevice(&m_errFile);
    qInstallMessageHandler(onQtMessage);
}

Terminal::~Terminal()
{
    m_out.flush();
    m_err.flush();
    qInstallMessageHandler(nullptr);
}

} // namespace arvo::cli
