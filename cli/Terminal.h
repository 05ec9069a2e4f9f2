#pragma once

#include <QFile>
#include <QTextStream>

namespace arvo::cli {

/// The tool's own output streams. From its construction on, whatever else writes to the
/// process's standard output or error (a library's diagnostics, Qt's warnings, a child process
/// that inherits them) goes nowhere, so the terminal shows only the tool's lines; Qt's fatal
/// messages still reach the error stream as one "arvo:" line. With ARVO_DEBUG set nothing is
/// hidden. Construct it first thing in main(), once.
class Terminal
{
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }

private:
    QFile m_outFile;
    QFile m_errFile;
    QTextStream m_out;
    QTextStream m_err;
};

} // namespace arvo::cli
