/*
 * Provides the production report commands: general production, the individual and PME sales maps,
 * and the auto, RE and consórcio report. The options helper builds each option list from --from,
 * --to and --by, an optional --synthetic, and the name filters. Each handler calls startReport to
 * get the output, date range, --by value and connection, copies options into its request type and
 * runs the query. It then passes the ReportDef and rows to writeReport, which writes the PDF
 * itself or calls the given lambda for the workbook. Both sales maps go through salesMap,
 * differing in their allowed --by values and their query and export functions.
 */
#include "cli/ReportSupport.h"

#include "production/ProductionReports.h"
#include "production/screens/ProductionReportDefs.h"

namespace arvo::cli {

int productionGeneral(CliContext& ctx);
int individualMap(CliContext& ctx);
int pmeMap(CliContext& ctx);
int autoReport(CliContext& ctx);

namespace {

// `by` is only the help text for --by. --synthetic is added when `synthetic` is true, and the
// name-filter options always come last.
QList<QCommandLineOption> options(const char* by, const QStringList& names, bool synthetic)
{
    QList<QCommandLineOption> o{valueOption("from", "First day of the range.", "dd/mm/yyyy"),
                                valueOption("to", "Last day of the range.", "dd/mm/yyyy"),
                                valueOption("by", by, "field")};
    if (synthetic)
        o << flagOption("synthetic", "The per-insurer summary instead of the listing.");
    return o + nameFilterOptions(names);
}

// The filter set shared by individual-map and pme-map; mapRequest reads every one of these.
const QStringList kMapFilters = {QStringLiteral("insurer"),       QStringLiteral("product"),
                                 QStringLiteral("seller"),        QStringLiteral("producer"),
                                 QStringLiteral("supervisor"),    QStringLiteral("status"),
                                 QStringLiteral("administrator")};

const ReportRegistration general{
    {QStringLiteral("production-general"),
     QStringLiteral("production-general --from DD/MM/YYYY --to DD/MM/YYYY "
                    "[--by producao|efetivacao] [--seller N] [--insurer N] [--branch N] "
                    "[--channel N] [--origin N] (--pdf FILE | --xlsx FILE)"),
     options("producao (default) or efetivacao.",
             {QStringLiteral("seller"), QStringLiteral("insurer"), QStringLiteral("branch"),
              QStringLiteral("channel"), QStringLiteral("origin")},
             false),
     &productionGeneral}};
const ReportRegistration individual{
    {QStringLiteral("individual-map"),
     QStringLiteral("individual-map [--from DD/MM/YYYY --to DD/MM/YYYY "
                    "[--by producao|vigencia|cadastro]] [--synthetic] [filters by name] "
                    "(--pdf FILE | --xlsx FILE)"),
     options("producao (default), vigencia or cadastro.", kMapFilters, true), &individualMap}};
const ReportRegistration pme{
    {QStringLiteral("pme-map"),
     QStringLiteral("pme-map [--from DD/MM/YYYY --to DD/MM/YYYY [--by producao|vigencia]] "
                    "[--synthetic] [filters by name] (--pdf FILE | --xlsx FILE)"),
     options("producao (default) or vigencia.", kMapFilters, true), &pmeMap}};
// The auto report adds --line after the shared options; autoReport validates it.
const ReportRegistration autos{
    {QStringLiteral("auto"),
     QStringLiteral("auto [--line auto|re|consorcio] [--from DD/MM/YYYY --to DD/MM/YYYY "
                    "[--by producao|vigencia]] [--synthetic] [--insurer N] [--branch N] "
                    "[--seller N] [--status ITEM] (--pdf FILE | --xlsx FILE)"),
     options("producao (default) or vigencia.",
             {QStringLiteral("insurer"), QStringLiteral("branch"), QStringLiteral("seller"),
              QStringLiteral("status")},
             true) +
         QList<QCommandLineOption>{valueOption("line", "auto (default), re or consorcio.", "line")},
     &autoReport}};

// Only one of cadastro, vigencia or producao receives the range, chosen by --by. Any other value
// lands in producao, which is also what byOption returns when --by is absent, since "producao" is
// listed first.
SalesMapRequest mapRequest(CliContext& ctx, const ReportStart& s)
{
    SalesMapRequest q;
    if (s.by == QLatin1String("cadastro"))
        q.cadastro = s.range;
    else if (s.by == QLatin1String("vigencia"))
        q.vigencia = s.range;
    else
        q.producao = s.range;
    q.seguradora = ctx.option(QStringLiteral("insurer"));
    q.produto = ctx.option(QStringLiteral("product"));
    q.vendedor = ctx.option(QStringLiteral("seller"));
    q.produtor = ctx.option(QStringLiteral("producer"));
    q.supervisor = ctx.option(QStringLiteral("supervisor"));
    q.status = ctx.option(QStringLiteral("status"));
    q.administradora = ctx.option(QStringLiteral("administrator"));
    return q;
}

int salesMap(CliContext& ctx, bool pmeMap)
{
    // pme-map accepts only producao and vigencia, so "--by cadastro" fails in byOption for the PME
    // map but not for the individual one.
    QStringList by{QStringLiteral("producao"), QStringLiteral("vigencia")};
    if (!pmeMap)
        by << QStringLiteral("cadastro");
    auto s = startReport(ctx, by);
    if (!s)
        return fail(ctx, s.error());
    Db& db = s->open->db;
    const SalesMapRequest q = mapRequest(ctx, *s);
    // In summary mode the ReportDef is kept in a local so that the PDF path and the workbook
    // lambda use the same definition. The lambda captures by reference, which works because
    // writeReport calls it before returning.
    if (ctx.isSet(QStringLiteral("synthetic"))) {
        auto r = pmeMap ? pmeSalesSummary(db, q) : individualSalesSummary(db, q);
        if (!r)
            return fail(ctx, r.error());
        const report::ReportDef def = pmeMap ? pmeSummaryReport(*r) : individualSummaryReport(*r);
        return writeReport(ctx, s->out, def, r->rows,
                           [&](const QString& path) { return exportReport(path, def, r->rows); });
    }
    auto r = pmeMap ? pmeSalesMap(db, q) : individualSalesMap(db, q);
    if (!r)
        return fail(ctx, r.error());
    // The listing PDF uses the map's report definition, while the workbook goes through the
    // map-specific export functions rather than exportReport.
    return writeReport(ctx, s->out, pmeMap ? pmeMapReport(*r) : individualMapReport(*r), r->rows,
                       [&](const QString& path) {
                           return pmeMap ? exportPmeMap(path, *r) : exportIndividualMap(path, *r);
                       });
}

} // namespace

int productionGeneral(CliContext& ctx)
{
    auto s = startReport(ctx, {QStringLiteral("producao"), QStringLiteral("efetivacao")});
    if (!s)
        return fail(ctx, s.error());
    GeneralRequest q;
    q.period = s->range;
    // Any --by other than efetivacao, including the default, leaves byEffective false.
    q.byEffective = s->by == QLatin1String("efetivacao");
    q.vendedor = ctx.option(QStringLiteral("seller"));
    q.seguradora = ctx.option(QStringLiteral("insurer"));
    q.filial = ctx.option(QStringLiteral("branch"));
    q.canal = ctx.option(QStringLiteral("channel"));
    q.origem = ctx.option(QStringLiteral("origin"));
    auto r = generalProduction(s->open->db, q);
    if (!r)
        return fail(ctx, r.error());
    const report::ReportDef def = generalReport(*r);
    return writeReport(ctx, s->out, def, r->rows,
                       [&](const QString& path) { return exportReport(path, def, r->rows); });
}

int individualMap(CliContext& ctx)
{
    return salesMap(ctx, false);
}

int pmeMap(CliContext& ctx)
{
    return salesMap(ctx, true);
}

int autoReport(CliContext& ctx)
{
    AutoRequest q;
    const QString line = ctx.option(QStringLiteral("line"));
    // --line is validated before startReport, so a bad value fails before the output is checked or
    // a connection is opened. Empty or "auto" leave q.line untouched.
    if (line == QLatin1String("re"))
        q.line = AutoRequest::Re;
    else if (line == QLatin1String("consorcio"))
        q.line = AutoRequest::Consorcio;
    else if (!line.isEmpty() && line != QLatin1String("auto"))
        return fail(ctx, Error{QStringLiteral("--line aceita: auto, re, consorcio"), line});
    // After this call the range goes into vigencia when --by is vigencia, and otherwise into
    // producao.
    auto s = startReport(ctx, {QStringLiteral("producao"), QStringLiteral("vigencia")});
    if (!s)
        return fail(ctx, s.error());
    (s->by == QLatin1String("vigencia") ? q.vigencia : q.producao) = s->range;
    q.seguradora = ctx.option(QStringLiteral("insurer"));
    q.filial = ctx.option(QStringLiteral("branch"));
    q.vendedor = ctx.option(QStringLiteral("seller"));
    q.status = ctx.option(QStringLiteral("status"));
    const bool synthetic = ctx.isSet(QStringLiteral("synthetic"));
    // The conditional operator needs both query functions to yield a common type, so one `r`
    // serves the summary and the listing.
    auto r = synthetic ? autoSummary(s->open->db, q) : autoListing(s->open->db, q);
    if (!r)
        return fail(ctx, r.error());
    const report::ReportDef def = synthetic ? autoSummaryReport(*r) : autoListingReport(*r);
    return writeReport(ctx, s->out, def, r->rows,
                       [&](const QString& path) { return exportReport(path, def, r->rows); });
}

} // namespace arvo::cli
