/*
 * Registers the three ABC-curve reports and turns their command-line options into ranking
 * requests. The individual and PME reports share one path that differs only in which ranking query
 * runs, while the general report builds its own request with a lives-or-premium mode. Each path
 * reads and checks the class cutoffs, opens the report's database and period through startReport,
 * runs the query, adds ABC classes over the "total" column and hands the result to writeReport.
 * The registration objects at namespace scope add the reports to the command registry when they
 * are constructed, before main runs.
 */
#include "cli/ReportSupport.h"

#include "production/AbcCurves.h"
#include "production/screens/ProductionReportDefs.h"

namespace arvo::cli {

// Declared ahead so the registrations below can take their addresses before the bodies appear.
int abcIndividual(CliContext& ctx);
int abcPme(CliContext& ctx);
int abcGeneral(CliContext& ctx);

namespace {

// When a help text is given, a --group option with that help is added; abc-general passes nullptr
// and so has no --group.
QList<QCommandLineOption> common(const char* group)
{
    QList<QCommandLineOption> o{valueOption("from", "First day of the period.", "dd/mm/yyyy"),
                                valueOption("to", "Last day of the period.", "dd/mm/yyyy"),
                                valueOption("by", "producao (default) or efetivacao.", "field"),
                                valueOption("cutoff-a", "Class A up to this cumulative percent (80).", "percent"),
                                valueOption("cutoff-b", "Class B up to this cumulative percent (95).", "percent")};
    if (group)
        o << valueOption("group", group, "repasse|produtor");
    return o;
}

// Option names of the name filters offered by both rankings; ranking() reads each one into the
// matching request field.
const QStringList kRankingFilters = {QStringLiteral("producer"), QStringLiteral("seller"),
                                     QStringLiteral("insurer"),  QStringLiteral("status"),
                                     QStringLiteral("supervisor"), QStringLiteral("administrator")};
const char* const kGroupHelp = "repasse (producers, default) or produtor (sellers).";
const char* const kRankingUsage =
    " --from DD/MM/YYYY --to DD/MM/YYYY [--by producao|efetivacao] [--group repasse|produtor] "
    "[--cutoff-a P --cutoff-b P] [filters by name] (--pdf FILE | --xlsx FILE)";

// Each registration appends its report to the registry at construction, which also adds --pdf and
// --xlsx to these options.
const ReportRegistration individual{
    {QStringLiteral("abc-individual"), QStringLiteral("abc-individual") + QLatin1String(kRankingUsage),
     common(kGroupHelp) + nameFilterOptions(kRankingFilters), &abcIndividual}};
const ReportRegistration pme{
    {QStringLiteral("abc-pme"), QStringLiteral("abc-pme") + QLatin1String(kRankingUsage),
     common(kGroupHelp) + nameFilterOptions(kRankingFilters), &abcPme}};
const ReportRegistration general{
    {QStringLiteral("abc-general"),
     QStringLiteral("abc-general --from DD/MM/YYYY --to DD/MM/YYYY [--by producao|efetivacao] "
                    "[--by-lives] [--insurer N] [--branch N] [--seller N] [--cutoff-a P --cutoff-b P] "
                    "(--pdf FILE | --xlsx FILE)"),
     common(nullptr) + QList<QCommandLineOption>{flagOption("by-lives", "Rank by lives instead of premium.")} +
         nameFilterOptions({QStringLiteral("insurer"), QStringLiteral("branch"), QStringLiteral("seller")}),
     &abcGeneral}};

// Defaults are 80 and 95; accepted when 0 < A <= B <= 100, so A=90 with B=85 is refused, while
// A=B=100 is accepted.
Result<AbcCutoffs> cutoffOptions(CliContext& ctx)
{
    auto a = numberOption(ctx, QStringLiteral("cutoff-a"), 80);
    if (!a)
        return a.error();
    auto b = numberOption(ctx, QStringLiteral("cutoff-b"), 95);
    if (!b)
        return b.error();
    // Checked before any database work, so bad cutoffs fail without connecting.
    if (*a <= 0 || *a > 100 || *b < *a || *b > 100)
        return Error{QStringLiteral("Cortes inválidos: use 0 < A <= B <= 100."), {}};
    return AbcCutoffs{*a, *b};
}

int ranking(CliContext& ctx, bool pmeRanking)
{
    auto cut = cutoffOptions(ctx);
    if (!cut)
        return fail(ctx, cut.error());
    const QString group = ctx.option(QStringLiteral("group"));
    // An empty --group counts as repasse: bySeller below is true only for "produtor".
    if (!group.isEmpty() && group != QLatin1String("repasse") && group != QLatin1String("produtor"))
        return fail(ctx, Error{QStringLiteral("--group aceita: repasse, produtor"), group});
    auto s = startReport(ctx, {QStringLiteral("producao"), QStringLiteral("efetivacao")});
    if (!s)
        return fail(ctx, s.error());
    AbcRankingRequest q;
    q.period = s->range;
    q.byEffective = s->by == QLatin1String("efetivacao");
    q.bySeller = group == QLatin1String("produtor");
    q.produtor = ctx.option(QStringLiteral("producer"));
    q.vendedor = ctx.option(QStringLiteral("seller"));
    q.seguradora = ctx.option(QStringLiteral("insurer"));
    q.status = ctx.option(QStringLiteral("status"));
    q.supervisor = ctx.option(QStringLiteral("supervisor"));
    q.administradora = ctx.option(QStringLiteral("administrator"));
    auto r = pmeRanking ? pmeAbcRanking(s->open->db, q) : individualAbcRanking(s->open->db, q);
    if (!r)
        return fail(ctx, r.error());
    // Copy taken before the classes are added: the workbook export gets these unclassified rows,
    // while the drawn report gets the classified ones.
    const ProductionReport plain = *r;
    r->rows = withAbcClasses(r->rows, QStringLiteral("total"), *cut);
    return writeReport(ctx, s->out, abcRankingReport(*r, q.bySeller, *cut), r->rows,
                       [&](const QString& path) { return exportAbcRanking(path, plain, q.bySeller); });
}

} // namespace

int abcIndividual(CliContext& ctx)
{
    return ranking(ctx, false);
}

int abcPme(CliContext& ctx)
{
    return ranking(ctx, true);
}

int abcGeneral(CliContext& ctx)
{
    auto cut = cutoffOptions(ctx);
    if (!cut)
        return fail(ctx, cut.error());
    auto s = startReport(ctx, {QStringLiteral("producao"), QStringLiteral("efetivacao")});
    if (!s)
        return fail(ctx, s.error());
    GeneralAbcRequest q;
    q.mode = ctx.isSet(QStringLiteral("by-lives")) ? GeneralAbcRequest::ByLives
                                                   : GeneralAbcRequest::ByValue;
    q.period = s->range;
    q.byEffective = s->by == QLatin1String("efetivacao");
    q.seguradora = ctx.option(QStringLiteral("insurer"));
    q.filial = ctx.option(QStringLiteral("branch"));
    q.vendedor = ctx.option(QStringLiteral("seller"));
    auto r = generalAbc(s->open->db, q);
    if (!r)
        return fail(ctx, r.error());
    // Unlike ranking(), the export here receives the rows with their ABC classes already added.
    r->rows = withAbcClasses(r->rows, QStringLiteral("total"), *cut);
    const report::ReportDef def = generalAbcReport(*r, *cut);
    return writeReport(ctx, s->out, def, r->rows,
                       [&](const QString& path) { return exportReport(path, def, r->rows); });
}

} // namespace arvo::cli
