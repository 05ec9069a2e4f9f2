/*
 * Holds helpers shared by the report commands: option lists for name filters, parsing of date
 * ranges and --by, lookups of a single code by name, the startReport sequence and writeReport.
 * startReport fixes the order as output, range, --by and then the connection, so option errors
 * surface before a database is opened. writeReport prints the title and summary lines only after
 * the file has been written.
 */
#include "cli/ReportSupport.h"

#include "production/screens/ProductionReportDefs.h"

namespace arvo::cli {

QList<QCommandLineOption> nameFilterOptions(const QStringList& names)
{
    // A name missing from this table gets nullptr from value(), which QString::fromUtf8 turns into
    // empty help text.
    static const QHash<QString, const char*> help = {
        {QStringLiteral("insurer"), "Insurer (clientes.fantasia)."},
        {QStringLiteral("product"), "Product name."},
        {QStringLiteral("seller"), "Seller nickname."},
        {QStringLiteral("producer"), "Producer (Repasse) trade name."},
        {QStringLiteral("supervisor"), "Supervisor nickname."},
        {QStringLiteral("status"), "Proposal status name."},
        {QStringLiteral("administrator"), "Administrator name."},
        {QStringLiteral("branch"), "Branch (empresas.fantasia)."},
        {QStringLiteral("channel"), "Sales channel."},
        {QStringLiteral("origin"), "Sales origin."},
    };
    QList<QCommandLineOption> out;
    for (const QString& n : names)
        out << QCommandLineOption(n, QString::fromUtf8(help.value(n)), QStringLiteral("name"));
    return out;
}

// When the option is absent, from and to are left exactly as they were. A value without exactly
// one colon leaves them untouched too, so with invalid starting dates a value such as "01/03/2016"
// reaches the validity error.
Status readRange(CliContext& ctx, const QString& name, QDate& from, QDate& to)
{
    if (!ctx.isSet(name))
        return {};
    const QStringList parts = ctx.option(name).split(u':');
    if (parts.size() == 2) {
        from = QDate::fromString(parts[0].trimmed(), QStringLiteral("dd/MM/yyyy"));
        to = QDate::fromString(parts[1].trimmed(), QStringLiteral("dd/MM/yyyy"));
    }
    if (!from.isValid() || !to.isValid())
        return Error{QStringLiteral("Período inválido em --%1: %2 (use DD/MM/AAAA:DD/MM/AAAA).")
                         .arg(name, ctx.option(name)),
                     {}};
    // Equal dates pass; only an end before the start is refused.
    if (to < from)
        return Error{QStringLiteral("Data inferior à data inicial de pesquisa!! (--%1)").arg(name), {}};
    return {};
}

Result<qint64> codeByName(Db& db, const QString& sql, const QString& name, const QString& notFound,
                          const QString& ambiguous)
{
    // The name is trimmed both for the :n binding and for the error text.
    auto rows = db.select(sql, {{QStringLiteral("n"), name.trimmed()}});
    if (!rows)
        return rows.error();
    // No rows gives notFound plus the name, and two or more give ambiguous plus the name.
    if (rows->size() != 1)
        return Error{(rows->isEmpty() ? notFound : ambiguous) + name.trimmed(), {}};
    return (*rows)[0].value(0).toLongLong();
}

Result<DateRange> rangeOption(CliContext& ctx)
{
    auto from = dateOption(ctx, QStringLiteral("from"));
    if (!from)
        return from.error();
    auto to = dateOption(ctx, QStringLiteral("to"));
    if (!to)
        return to.error();
    // Giving only one end is an error. When neither is given, both invalid dates format as empty
    // strings, which leaves the range open.
    if (from->isValid() != to->isValid())
        return Error{QStringLiteral("Informe --from e --to juntos."), {}};
    if (from->isValid() && *to < *from)
        return Error{QStringLiteral("Data inferior à data inicial de pesquisa!!"), {}};
    const QString f = QStringLiteral("dd/MM/yyyy");
    return DateRange{from->toString(f), to->toString(f)};
}

Result<QString> byOption(CliContext& ctx, const QStringList& allowed)
{
    // Absent --by yields the first allowed value, so `allowed` must not be empty.
    if (!ctx.isSet(QStringLiteral("by")))
        return allowed.first();
    const QString by = ctx.option(QStringLiteral("by"));
    if (!allowed.contains(by))
        return Error{QStringLiteral("--by aceita: ") + allowed.join(QStringLiteral(", ")), by};
    return by;
}

Result<ReportStart> startReport(CliContext& ctx, const QStringList& by)
{
    ReportStart s;
    auto out = reportOutput(ctx);
    if (!out)
        return out.error();
    s.out = *out;
    auto range = rangeOption(ctx);
    if (!range)
        return range.error();
    s.range = *range;
    auto b = byOption(ctx, by);
    if (!b)
        return b.error();
    s.by = *b;
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return open.error();
    // The connection is moved into the optional, so the ReportStart owns the open database for the
    // rest of the command.
    s.open.emplace(std::move(open.value()));
    return s;
}


int writeReport(CliContext& ctx, const ReportOutput& out, const report::ReportDef& def,
                const Rows& rows, const std::function<Status(const QString&)>& writeXlsx)
{
    // The PDF is rendered here from def and rows, while the workbook is delegated to the caller's
    // writer.
    const Status written = out.kind == ReportOutput::Pdf ? report::Report(def, rows).writePdf(out.path)
                                                         : writeXlsx(out.path);
    if (!written)
        return fail(ctx, written.error());
    ctx.out << def.title << "\n";
    for (const QString& line : summaryLines(def, rows))
        ctx.out << line << "\n";
    return 0;
}

} // namespace arvo::cli
