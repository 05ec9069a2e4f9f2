/*
 * Registers five financial reports and holds the functions that produce them. Each function
 * validates its options and calls reportOutput to learn whether a PDF or a spreadsheet is wanted
 * before connecting. It then fetches the data through the finance routines and writes either a
 * drawn report or a spreadsheet. All but chart then print a short summary to ctx.out. The listings
 * share layoutOption, which turns --layout into an index that callers use to pick from their own
 * parallel choices.
 */
#include "cli/Commands.h"

#include "finance/BankAccounts.h"
#include "finance/screens/FinancialReports.h"
#include "finance/screens/ListingReports.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo::cli {

// Declared outside the anonymous namespace and ahead of the registration tables, so the tables can
// take their addresses before the definitions appear.
int accountStatementCommand(CliContext& ctx);
int chartReportCommand(CliContext& ctx);
int summaryReportCommand(CliContext& ctx);
int suppliersReportCommand(CliContext& ctx);
int clientsReportCommand(CliContext& ctx);

namespace {

// The period is optional for QCommandLineOption; accountStatementCommand itself rejects a missing
// --from or --to.
const ReportRegistration statementRegistration{
    {QStringLiteral("account-statement"),
     QStringLiteral("account-statement --from DD/MM/YYYY --to DD/MM/YYYY [--account CODE] "
                    "(--pdf FILE | --xlsx FILE)"),
     {valueOption("from", "First day of the period.", "date"),
      valueOption("to", "Last day of the period.", "date"),
      valueOption("account", "Account code (all accounts when absent).", "code")},
     &accountStatementCommand}};

const ReportRegistration chartRegistration{
    {QStringLiteral("chart"), QStringLiteral("chart --month M (--pdf FILE | --xlsx FILE)"),
     {valueOption("month", "Month, 1 to 12.", "month")},
     &chartReportCommand}};

const ReportRegistration summaryRegistration{
    {QStringLiteral("summary"), QStringLiteral("summary [--date DD/MM/YYYY] (--pdf FILE | --xlsx FILE)"),
     {valueOption("date", "Date the summary is taken at (the server's date when absent).", "date")},
     &summaryReportCommand}};

const ReportRegistration suppliersRegistration{
    {QStringLiteral("suppliers"),
     QStringLiteral("suppliers [--layout ficha|analitico|sintetico] [--producers] [--month M] "
                    "[--branch CE|MA|PI|NAME] [--repasse NICKNAME] (--pdf FILE | --xlsx FILE)"),
     {valueOption("layout", "ficha, analitico (default) or sintetico.", "layout"),
      flagOption("producers", "Sellers only."),
      valueOption("month", "Birthday month, 1 to 12.", "month"),
      valueOption("branch", "State CE, MA or PI, or a branch name.", "branch"),
      valueOption("repasse", "Producer's nickname.", "nickname")},
     &suppliersReportCommand}};

const ReportRegistration clientsRegistration{
    {QStringLiteral("clients"),
     QStringLiteral("clients [--layout analitico|sintetico|etiquetas] [--month M] [--email] "
                    "(--pdf FILE | --xlsx FILE)"),
     {valueOption("layout", "analitico (default), sintetico or etiquetas (A4, two columns).", "layout"),
      valueOption("month", "Birthday month, 1 to 12.", "month"),
      flagOption("email", "Clients with an e-mail only.")},
     &clientsReportCommand}};

/// --layout among `allowed` (the first when absent).
Result<int> layoutOption(CliContext& ctx, const QStringList& allowed)
{
    // Returns the position of the word in allowed, so callers index parallel arrays with it. With
    // analitico, ficha, sintetico, --layout sintetico yields 2 and an absent option yields 0.
    // Matching is exact, so the case must agree.
    const QString v = ctx.isSet(QStringLiteral("layout")) ? ctx.option(QStringLiteral("layout")) : allowed.first();
    const int i = int(allowed.indexOf(v));
    if (i < 0)
        return Error{QStringLiteral("Use --layout ") + allowed.join(QStringLiteral(", ")) + u'.', {}};
    return i;
}

Status writeListing(const ReportOutput& out, const report::Report& r, const Rows& rows,
                    const QStringList& headings, const QStringList& columns)
{
    // For the spreadsheet, each row is reduced to the values named in columns, in that order, so
    // columns must pair one-to-one with headings.
    if (out.kind == ReportOutput::Pdf)
        return r.writePdf(out.path);
    QList<QVariantList> values;
    for (const Row& row : rows) {
        QVariantList v;
        for (const QString& c : columns)
            v << row.value(c);
        values << v;
    }
    return writeExport(out.path, r.definition().title, headings, values);
}

} // namespace

int accountStatementCommand(CliContext& ctx)
{
    // Both dates are demanded here because dateOption would turn an absent one into an invalid
    // date. The order check below still allows a one-day period where to equals from.
    if (!ctx.isSet(QStringLiteral("from")) || !ctx.isSet(QStringLiteral("to")))
        return fail(ctx, Error{QStringLiteral("Período Inválido"), {}});
    auto from = dateOption(ctx, QStringLiteral("from"));
    if (!from)
        return fail(ctx, from.error());
    auto to = dateOption(ctx, QStringLiteral("to"));
    if (!to)
        return fail(ctx, to.error());
    if (*to < *from)
        return fail(ctx, Error{QStringLiteral("Data inferior à data inicial de pesquisa!!"), {}});
    // The output path is checked before connecting, so an unwritable file fails with the database
    // untouched.
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    // The code is trimmed, so an all-blank --account counts as absent and reaches accountStatement
    // as an empty code.
    const QString conta = ctx.option(QStringLiteral("account")).trimmed();
    QString name;
    if (!conta.isEmpty()) {
        // findBankAccount separates a failed query, returned as an error, from an unknown code,
        // returned as an empty optional. Only a found account supplies the descricao used in the
        // title.
        auto account = findBankAccount(db, conta);
        if (!account)
            return fail(ctx, account.error());
        if (!account->has_value())
            return fail(ctx, Error{QStringLiteral("Conta não cadastrada: ") + conta, {}});
        name = (**account).value(QStringLiteral("descricao")).toString();
    }
    auto statement = accountStatement(db, *from, *to, conta);
    if (!statement)
        return fail(ctx, statement.error());
    const QString title = statementTitle(*from, *to, conta, name);
    // The spreadsheet goes through exportStatement, which also receives the connection and the
    // configured user; the PDF is drawn from the statement and title alone.
    const Status written = output->kind == ReportOutput::Pdf
                               ? statementReport(*statement, title).writePdf(output->path)
                               : exportStatement(db, output->path, *statement, title, ctx.config.user);
    if (!written)
        return fail(ctx, written.error());
    // The opening balance prints with two decimals, so 1234.5 shows as 1234.50, followed by the
    // number of statement lines.
    ctx.out << "Saldo Anterior: " << QString::number(statement->opening, 'f', 2) << "\n"
            << "Movimentos: " << statement->lines.size() << "\n";
    return 0;
}

int chartReportCommand(CliContext& ctx)
{
    // --month is demanded first, so the fallback 0 passed to intOption is not used here; values
    // outside 1 to 12 fail inside intOption.
    if (!ctx.isSet(QStringLiteral("month")))
        return fail(ctx, Error{QStringLiteral("Informe --month (1 a 12)."), {}});
    auto month = intOption(ctx, QStringLiteral("month"), 0, 1, 12);
    if (!month)
        return fail(ctx, month.error());
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto lines = chartReport(open->db, *month);
    if (!lines)
        return fail(ctx, lines.error());
    const report::Report r = chartAccountsReport(*lines, *month);
    Status written;
    if (output->kind == ReportOutput::Pdf) {
        written = r.writePdf(output->path);
    } else {
        // Each ChartLine becomes six cells in the same order as the six headings passed below.
        QList<QVariantList> rows;
        for (const ChartLine& l : *lines)
            rows.append({l.codigo, l.descricao, l.previous, l.credit, l.debit, l.current});
        written = writeExport(output->path, r.definition().title,
                              {QStringLiteral("Código"), QStringLiteral("Descrição"),
                               QStringLiteral("Saldo Anterior"), QStringLiteral("Entrada R$"),
                               QStringLiteral("Saída R$"), QStringLiteral("Saldo Atual")},
                              rows);
    }
    if (!written)
        return fail(ctx, written.error());
    return 0;
}

int summaryReportCommand(CliContext& ctx)
{
    // --date is optional; when absent, an invalid date is passed to managementSummary, and the
    // date actually used is printed from s->today.
    auto date = dateOption(ctx, QStringLiteral("date"));
    if (!date)
        return fail(ctx, date.error());
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto s = managementSummary(open->db, *date);
    if (!s)
        return fail(ctx, s.error());
    // Both figure tables are built once and serve both the spreadsheet and the printed summary.
    const QList<QStringList> figures = summaryFigures(*s);
    const QList<QStringList> ageing = ageingFigures(*s);
    Status written;
    if (output->kind == ReportOutput::Pdf) {
        written = summaryReport(*s).writePdf(output->path);
    } else {
        // Each figures row fills the six headings. An empty row then separates the ageing block,
        // whose rows leave the first % column blank so receivables land under Contas à Receber and
        // payables under Contas à Pagar.
        QList<QVariantList> rows;
        for (const QStringList& f : figures)
            rows.append({f[0], f[1], f[2], f[3], f[4], f[5]});
        rows.append(QVariantList{});
        for (const QStringList& f : ageing)
            rows.append({f[0], f[1], QString(), f[2]});
        written = writeExport(output->path, QStringLiteral("Resumo Financeiro"),
                              {QString(), QStringLiteral("Contas à Receber"), QStringLiteral("%"),
                               QStringLiteral("Contas à Pagar"), QStringLiteral("%"),
                               QStringLiteral("Posição")},
                              rows);
    }
    if (!written)
        return fail(ctx, written.error());
    ctx.out << "Resumo Financeiro em " << s->today.toString(QStringLiteral("dd/MM/yyyy")) << "\n";
    for (const QStringList& f : figures)
        ctx.out << f[0] << ": " << f[1] << " (" << f[2] << "%) | a pagar " << f[3] << " (" << f[4]
                << "%) | posição " << f[5] << "\n";
    for (const QStringList& f : ageing)
        ctx.out << "Atraso " << f[0] << ": receber " << f[1] << " | pagar " << f[2] << "\n";
    for (const QString& c : cashFigures(*s))
        ctx.out << c << "\n";
    return 0;
}

int suppliersReportCommand(CliContext& ctx)
{
    // This order must match layouts below: index 0 analitico gives Analytic, 1 ficha gives Card
    // and 2 sintetico gives Synthetic.
    auto layout = layoutOption(ctx, {QStringLiteral("analitico"), QStringLiteral("ficha"), QStringLiteral("sintetico")});
    if (!layout)
        return fail(ctx, layout.error());
    // An absent --month leaves 0 in f.month; a given one must lie in 1 to 12.
    auto month = intOption(ctx, QStringLiteral("month"), 0, 1, 12);
    if (!month)
        return fail(ctx, month.error());
    SupplierFilter f;
    f.producersOnly = ctx.isSet(QStringLiteral("producers"));
    f.month = *month;
    f.branch = ctx.option(QStringLiteral("branch")).trimmed();
    f.repasse = ctx.option(QStringLiteral("repasse")).trimmed();
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto rows = supplierListing(open->db, f);
    if (!rows)
        return fail(ctx, rows.error());
    static const SupplierLayout layouts[] = {SupplierLayout::Analytic, SupplierLayout::Card,
                                             SupplierLayout::Synthetic};
    const QString title = supplierTitle(f);
    // The layout only shapes the PDF; the spreadsheet export takes just the rows and the title.
    const Status written = output->kind == ReportOutput::Pdf
                               ? supplierReport(*rows, layouts[*layout], title).writePdf(output->path)
                               : exportSuppliers(output->path, *rows, title);
    if (!written)
        return fail(ctx, written.error());
    ctx.out << title << ": " << rows->size() << "\n";
    return 0;
}

int clientsReportCommand(CliContext& ctx)
{
    // Index 0 is analitico, 1 sintetico and 2 etiquetas; only index 0 asks clientReport for the
    // analytic form.
    auto layout = layoutOption(ctx, {QStringLiteral("analitico"), QStringLiteral("sintetico"),
                                     QStringLiteral("etiquetas")});
    if (!layout)
        return fail(ctx, layout.error());
    auto month = intOption(ctx, QStringLiteral("month"), 0, 1, 12);
    if (!month)
        return fail(ctx, month.error());
    ClientFilter f;
    f.month = *month;
    f.emailOnly = ctx.isSet(QStringLiteral("email"));
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto rows = clientListing(open->db, f);
    if (!rows)
        return fail(ctx, rows.error());
    Status written;
    // Labels are written only as a PDF, so etiquetas with --xlsx falls through to the plain
    // listing. In that listing the ten headings and ten column names pair by position: estado
    // fills UF, fone1 Telefone and dtnasc Aniversário.
    if (*layout == 2 && output->kind == ReportOutput::Pdf)
        written = writeLabelsPdf(output->path, *rows);
    else
        written = writeListing(*output, clientReport(*rows, *layout == 0, clientTitle(f)), *rows,
                               {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Endereço"),
                                QStringLiteral("Bairro"), QStringLiteral("Cidade"), QStringLiteral("UF"),
                                QStringLiteral("CEP"), QStringLiteral("Telefone"), QStringLiteral("E-mail"),
                                QStringLiteral("Aniversário")},
                               {QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("endereco"),
                                QStringLiteral("bairro"), QStringLiteral("cidade"), QStringLiteral("estado"),
                                QStringLiteral("cep"), QStringLiteral("fone1"), QStringLiteral("email"),
                                QStringLiteral("dtnasc")});
    if (!written)
        return fail(ctx, written.error());
    ctx.out << "Clientes: " << rows->size() << "\n";
    return 0;
}

} // namespace arvo::cli
