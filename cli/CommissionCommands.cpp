/*
 * Registers the commission subcommands and reports at start-up and holds the functions they run.
 * Each function checks its own options first, then opens the configured database through the
 * context and calls one commissions routine. It then either prints counts and totals to ctx.out
 * or, for the two reports, builds a report definition and hands it to writeReport. Every failure
 * returns through fail, so the first bad option or database error ends the command.
 */
#include "cli/ReportSupport.h"

#include "commissions/CommissionRates.h"
#include "commissions/CommissionReports.h"
#include "commissions/screens/CommissionReportDefs.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "production/screens/ProductionReportDefs.h"

namespace arvo::cli {

namespace {

// Gives the --operator value when the option is set, even if it is set to an empty string, and
// ARVO otherwise.
QString operatorName(CliContext& ctx)
{
    return ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                 : QStringLiteral("ARVO");
}

// Used in both the copy-to-proposals and callcenter-commissions option lists, so both accept the
// same --operator spelling and help text.
const QCommandLineOption kOperator =
    valueOption("operator", "User name written in the audit rows (default ARVO).", "name");

/// Runs one of the proposal batch fills and prints how many proposals it changed.
int runFill(CliContext& ctx, Result<qint64> (*fill)(Db&))
{
    // The function pointer decides which batch fill runs on this connection, and its count of
    // changed proposals is the only output.
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto n = fill(open->db);
    if (!n)
        return fail(ctx, n.error());
    // FIM DE PROCESSAMENTO is printed only after a successful fill, so its presence marks a
    // completed run.
    ctx.out << "propostas alteradas: " << *n << "\nFIM DE PROCESSAMENTO\n";
    return 0;
}

int fillDefaultPme(CliContext& ctx)
{
    return runFill(ctx, &fillDefaultPmeRates);
}

int fillDiscounts(CliContext& ctx)
{
    return runFill(ctx, &fillCommissionDiscounts);
}

int copyToProposals(CliContext& ctx)
{
    const QString insurer = ctx.option(QStringLiteral("insurer"));
    const QString type = ctx.option(QStringLiteral("type"));
    const QString producer = ctx.option(QStringLiteral("producer"));
    // All three keys are checked before connecting, so a missing one fails without opening the
    // database. --administrator stays optional and is passed on even when empty.
    if (insurer.isEmpty() || type.isEmpty() || producer.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe --insurer, --type e --producer."), {}});
    // --base-date is optional; when it is absent, dateOption returns its default, an invalid
    // QDate, and rateCopyFor receives that date unchanged.
    auto base = dateOption(ctx, QStringLiteral("base-date"));
    if (!base)
        return fail(ctx, base.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto copy = rateCopyFor(open->db, insurer, type, producer,
                            ctx.option(QStringLiteral("administrator")), *base);
    if (!copy)
        return fail(ctx, copy.error());
    // The copy is looked up first and applied second, so when the lookup fails
    // copyRatesToProposals is never called.
    auto n = copyRatesToProposals(open->db, *copy, operatorName(ctx));
    if (!n)
        return fail(ctx, n.error());
    ctx.out << "propostas alteradas: " << *n << "\n";
    return 0;
}

int callCenter(CliContext& ctx)
{
    // Neither date is required here; an absent one reaches runCallCenterCommissions as an invalid
    // QDate.
    auto from = dateOption(ctx, QStringLiteral("from"));
    if (!from)
        return fail(ctx, from.error());
    auto to = dateOption(ctx, QStringLiteral("to"));
    if (!to)
        return fail(ctx, to.error());
    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    auto lines = runCallCenterCommissions(open->db, *from, *to, ctx.option(QStringLiteral("branch")),
                                          operatorName(ctx));
    if (!lines)
        return fail(ctx, lines.error());
    // The grand total is summed from the same lines that are printed, so it equals the sum of the
    // amounts shown. For lines of 10.50 and 4.50, the last line shows moneyForDisplay(15.0).
    double total = 0;
    for (const CallCenterLine& l : *lines) {
        ctx.out << l.nome << "\tvidas " << l.lives << "\tboleto " << l.boleto << "\tcartão "
                << l.card << "\t" << moneyForDisplay(l.amount) << "\n";
        total += l.amount;
    }
    ctx.out << "Total Geral\t" << moneyForDisplay(total) << "\n";
    return 0;
}

// Both period strings in the ReportStart are parsed as dd/MM/yyyy, but only the start must parse;
// the end is stored as parsed. --insurer is copied as typed, and it is empty when absent.
Result<CommissionListingFilter> listingFilter(CliContext& ctx, const ReportStart& s)
{
    CommissionListingFilter f;
    f.start = QDate::fromString(s.range.start, QStringLiteral("dd/MM/yyyy"));
    f.end = QDate::fromString(s.range.end, QStringLiteral("dd/MM/yyyy"));
    if (!f.start.isValid())
        return Error{QStringLiteral("Digite o Período da Produção!"), {}};
    f.seguradora = ctx.option(QStringLiteral("insurer"));
    return f;
}

int commissionGeneral(CliContext& ctx)
{
    auto s = startReport(ctx, {QStringLiteral("producao")});
    if (!s)
        return fail(ctx, s.error());
    auto f = listingFilter(ctx, *s);
    if (!f)
        return fail(ctx, f.error());
    // Only this report takes --seller, so the seller is set here after the shared filter is built;
    // auto-re leaves vendedor untouched.
    f->vendedor = ctx.option(QStringLiteral("seller"));
    auto rows = commissionGeneralRows(s->open->db, *f);
    if (!rows)
        return fail(ctx, rows.error());
    const report::ReportDef def = commissionGeneralReport(*f, *rows);
    return writeReport(ctx, s->out, def, *rows,
                       [&](const QString& path) { return exportReport(path, def, *rows); });
}

int autoRe(CliContext& ctx)
{
    // Maps each --line word to the code stored in f.tipo. An absent --line means auto, which gives
    // 03; re gives 04, consorcio 06 and vidas 07.
    static const QHash<QString, QString> lines{{QStringLiteral("auto"), QStringLiteral("03")},
                                               {QStringLiteral("re"), QStringLiteral("04")},
                                               {QStringLiteral("consorcio"), QStringLiteral("06")},
                                               {QStringLiteral("vidas"), QStringLiteral("07")}};
    const QString line = ctx.isSet(QStringLiteral("line")) ? ctx.option(QStringLiteral("line"))
                                                           : QStringLiteral("auto");
    // The word is checked before startReport, so an unknown line fails with the bad word attached
    // to the error and nothing is opened.
    if (!lines.contains(line))
        return fail(ctx, Error{QStringLiteral("--line aceita: auto, re, consorcio, vidas"), line});
    auto s = startReport(ctx, {QStringLiteral("producao")});
    if (!s)
        return fail(ctx, s.error());
    auto f = listingFilter(ctx, *s);
    if (!f)
        return fail(ctx, f.error());
    f->tipo = lines.value(line);
    Db& db = s->open->db;
    // Unless --keep-rates is given, this writes to the database before the listing is read, so the
    // rows fetched below already carry the refreshed com1.
    if (!ctx.isSet(QStringLiteral("keep-rates"))) {
        // As on the screen: com1 of the listed proposals is taken from the schedule first.
        auto n = refreshAutoReRates(db, *f);
        if (!n)
            return fail(ctx, n.error());
        ctx.out << "propostas com a comissão (com1) alterada: " << *n << "\n";
    }
    // The parameters supply txAdm and comGA, which autoReRows does not return but autoReReport
    // needs.
    auto params = loadParameters(db);
    if (!params)
        return fail(ctx, params.error());
    auto rows = autoReRows(db, *f);
    if (!rows)
        return fail(ctx, rows.error());
    const report::ReportDef def = autoReReport(*f, *rows, params->txAdm, params->comGA);
    return writeReport(ctx, s->out, def, *rows,
                       [&](const QString& path) { return exportReport(path, def, *rows); });
}

// Each registration adds its entry during static initialisation. The two fills declare no options,
// so they accept only the connection options.
const CommandRegistration fillPme{
    {QStringLiteral("rates fill-default-pme"), QStringLiteral("rates fill-default-pme"), {}, &fillDefaultPme}};
const CommandRegistration fillDisc{
    {QStringLiteral("rates fill-discounts"), QStringLiteral("rates fill-discounts"), {}, &fillDiscounts}};
const CommandRegistration copyRates{
    {QStringLiteral("rates copy-to-proposals"),
     QStringLiteral("rates copy-to-proposals --insurer NAME --type CODE --producer NICK "
                    "[--administrator NAME] [--base-date DD/MM/YYYY]"),
     {valueOption("insurer", "Insurer (fantasia).", "name"),
      valueOption("type", "Line of business code (01, 02, ...).", "code"),
      valueOption("producer", "Producer (apelido).", "nick"),
      valueOption("administrator", "Administrator (nome).", "name"),
      valueOption("base-date", "Only proposals produced on or after this day.", "dd/mm/yyyy"), kOperator},
     &copyToProposals}};
const CommandRegistration callCenterRun{
    {QStringLiteral("callcenter-commissions"),
     QStringLiteral("callcenter-commissions --from DD/MM/YYYY --to DD/MM/YYYY --branch NAME"),
     {valueOption("from", "First day of the period.", "dd/mm/yyyy"),
      valueOption("to", "Last day of the period.", "dd/mm/yyyy"),
      valueOption("branch", "Branch (empresas.nome).", "name"), kOperator},
     &callCenter}};
// The trailing true sets draws for both reports.
const ReportRegistration generalReport{
    {QStringLiteral("commission-general"),
     QStringLiteral("commission-general --from DD/MM/YYYY --to DD/MM/YYYY [--insurer NAME] "
                    "[--seller NICK] (--pdf FILE | --xlsx FILE)"),
     {valueOption("from", "First day of the period.", "dd/mm/yyyy"),
      valueOption("to", "Last day of the period.", "dd/mm/yyyy"),
      valueOption("insurer", "Insurer (fantasia).", "name"),
      valueOption("seller", "Seller (apelido).", "nick")},
     &commissionGeneral,
     true}};
const ReportRegistration autoReReportReg{
    {QStringLiteral("auto-re"),
     QStringLiteral("auto-re --from DD/MM/YYYY --to DD/MM/YYYY [--line auto|re|consorcio|vidas] "
                    "[--insurer NAME] [--keep-rates] (--pdf FILE | --xlsx FILE)"),
     {valueOption("from", "First day of the period.", "dd/mm/yyyy"),
      valueOption("to", "Last day of the period.", "dd/mm/yyyy"),
      valueOption("line", "auto (default), re, consorcio or vidas.", "line"),
      valueOption("insurer", "Insurer (fantasia).", "name"),
      flagOption("keep-rates", "Do not refresh com1 of the listed proposals from the schedule.")},
     &autoRe,
     true}};

} // namespace

} // namespace arvo::cli
