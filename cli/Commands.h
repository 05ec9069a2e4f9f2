#pragma once

#include "cli/CliContext.h"
#include "core/UsersDbAccounts.h"

#include <QCommandLineOption>
#include <QDate>
#include <QList>

namespace arvo::cli {

/// One subcommand: its name, one usage line for the help text, the options it accepts (besides
/// the connection options every command takes) and the function that runs it.
struct CommandInfo
{
    QString name;
    QString usage;
    QList<QCommandLineOption> options;
    Command run = nullptr;
    /// The command draws (PDF, charts) and so needs a GUI application; on the offscreen
    /// platform the tool still opens no window.
    bool draws = false;
};

/// One report of `arvo report NAME`: like a command, and it also takes --pdf FILE / --xlsx FILE
/// (ReportOutput reads them).
using ReportInfo = CommandInfo;

/// Every subcommand, in the order they were registered; `report` lists the reports.
const QList<CommandInfo>& commands();
const QList<ReportInfo>& reports();
const CommandInfo* findCommand(const QString& name);
const ReportInfo* findReport(const QString& name);
QString commandSummary();

/// Registers a command at start-up. Each command file holds one of these at namespace scope:
///   static const CommandRegistration reg{{"name", "usage", {options...}, &run}};
struct CommandRegistration
{
    explicit CommandRegistration(CommandInfo info);
};
struct ReportRegistration
{
    explicit ReportRegistration(ReportInfo info);
};

/// Option builders for the registration tables.
QCommandLineOption valueOption(const char* name, const char* help, const char* value);
QCommandLineOption flagOption(const char* name, const char* help);

/// The connection options every command accepts; they may stand before or after the command.
QList<QCommandLineOption> connectionOptions();

/// The report outputs of `arvo report NAME`: exactly one of --pdf FILE and --xlsx FILE, checked
/// writable before the report touches the database.
struct ReportOutput
{
    enum Kind { Pdf, Xlsx } kind = Pdf;
    QString path;
};
Result<ReportOutput> reportOutput(CliContext& ctx);

/// Fails unless `path` can be created or overwritten (its folder exists and is writable). Call it
/// for every output file before anything is written to the database.
Status checkWritable(const QString& path);
/// Fails unless files can be written into `folder`: it is a writable folder, or can be created
/// under its nearest existing parent (nothing is created here).
Status checkWritableFolder(const QString& folder);

/// Reads an option as a date dd/mm/yyyy, an integer or a decimal; an absent option gives the
/// fallback, a malformed one an error naming the option.
Result<QDate> dateOption(CliContext& ctx, const QString& name, QDate fallback = {});
Result<int> intOption(CliContext& ctx, const QString& name, int fallback, int min, int max);
/// Reads an option as a month MM/YYYY: the first day of that month.
Result<QDate> monthOption(CliContext& ctx, const QString& name, QDate fallback = {});
Result<double> numberOption(CliContext& ctx, const QString& name, double fallback);

/// Prints what setting up per-user accounts created: the login account's password and each
/// new account's first password, one line each, and the tables every user may write.
void printAccounts(CliContext& ctx, const AccountsSetUp& setUp);

} // namespace arvo::cli
