/*
 * Provides the receivables command. It builds a ReceivablesReportRequest from the options,
 * resolves insurer and administrator names to codes and consults the receivables. It writes a PDF
 * or workbook either as one line per insurer (--group) or as the document listing, which --break
 * groups by insurer. All option parsing, including the output check, happens before the database
 * is opened. The consult runs in every mode because its row count and totals are printed at the
 * end and its date becomes the filter's today.
 */
#include "cli/Commands.h"
#include "cli/ReportSupport.h"

#include "core/InputHelpers.h"
#include "finance/screens/ReceivablesReport.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo::cli {

// Declared ahead so that the registration below can take its address.
int receivablesReportCommand(CliContext& ctx);

namespace {

const ReportRegistration registration{
    {QStringLiteral("receivables"),
     QStringLiteral("receivables --option vencidas|a-vencer|em-aberto|geral [--insurer NAME] "
                    "[--administrator NAME] [--doc TEXT] [--policy TEXT] [--issued FROM:TO] "
                    "[--due FROM:TO] [--paid FROM:TO] [--type CODE] [--tax PERCENT] "
                    "[--group | --break] (--pdf FILE | --xlsx FILE)"),
     {valueOption("option", "vencidas, a-vencer, em-aberto or geral.", "option"),
      valueOption("insurer", "Insurer (trade name or name).", "name"),
      valueOption("administrator", "Administrator name.", "name"),
      valueOption("doc", "Document/proposal starting with.", "text"),
      valueOption("policy", "Policy starting with.", "text"),
      valueOption("issued", "Issue dates DD/MM/YYYY:DD/MM/YYYY.", "range"),
      valueOption("due", "Due dates DD/MM/YYYY:DD/MM/YYYY.", "range"),
      valueOption("paid", "Payment dates DD/MM/YYYY:DD/MM/YYYY.", "range"),
      valueOption("type", "Document type code (OU, NF ...).", "code"),
      valueOption("tax", "Tax rate in percent for the summary.", "percent"),
      flagOption("group", "One line per insurer."),
      flagOption("break", "Group the documents by insurer.")},
     &receivablesReportCommand}};

} // namespace

int receivablesReportCommand(CliContext& ctx)
{
    ReceivablesReportRequest request;
    // A reference into the request, so every filter field set through f is also what
    // buildReceivablesReport later sees in request.
    ReceivableFilter& f = request.filter;
    auto option = documentOption<ReceivableOption>(ctx);
    if (!option)
        return fail(ctx, option.error());
    f.option = *option;
    request.grouped = ctx.isSet(QStringLiteral("group"));
    f.breakByInsurer = ctx.isSet(QStringLiteral("break"));
    // The two layouts exclude each other, and this is checked before any range or number parsing.
    if (request.grouped && f.breakByInsurer)
        return fail(ctx, Error{QStringLiteral("Use --group ou --break, não os dois."), {}});
    f.doc = ctx.option(QStringLiteral("doc"));
    f.policy = ctx.option(QStringLiteral("policy"));
    // The type code is trimmed and upper-cased, so " nf" is stored as "NF".
    f.tipo = ctx.option(QStringLiteral("type")).trimmed().toUpper();
    if (auto st = readDocumentRanges(ctx, f); !st)
        return fail(ctx, st.error());
    // --tax is parsed only when given; otherwise taxPercent keeps its initial value, and the
    // closing summary line depends on it being nonzero.
    if (ctx.isSet(QStringLiteral("tax"))) {
        auto tax = numberOption(ctx, QStringLiteral("tax"), 0);
        if (!tax)
            return fail(ctx, tax.error());
        request.taxPercent = *tax;
    }
    auto output = reportOutput(ctx);
    if (!output)
        return fail(ctx, output.error());

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    if (ctx.isSet(QStringLiteral("insurer"))) {
        // The query matches a trade name or a name. UNION drops duplicate codes, so a client
        // matched by both columns counts once, and only two distinct codes make the name
        // ambiguous.
        auto code = codeByName(db,
                               QStringLiteral("SELECT codigo FROM clientes WHERE fantasia = :n "
                                              "UNION SELECT codigo FROM clientes WHERE nome = :n"),
                               ctx.option(QStringLiteral("insurer")),
                               QStringLiteral("Seguradora não cadastrada: "),
                               QStringLiteral("Mais de uma seguradora com o nome "));
        if (!code)
            return fail(ctx, code.error());
        f.insurer = *code;
    }
    if (ctx.isSet(QStringLiteral("administrator"))) {
        // The trimmed administrator name is kept in the request in addition to being resolved to a
        // code.
        request.administratorName = ctx.option(QStringLiteral("administrator")).trimmed();
        auto code = codeByName(db, QStringLiteral("SELECT codigo FROM adma WHERE nome = :n"),
                               request.administratorName,
                               QStringLiteral("Administradora não cadastrada: "),
                               QStringLiteral("Mais de uma administradora com o nome "));
        if (!code)
            return fail(ctx, code.error());
        f.administrator = *code;
    }

    // Proposal data is asked for only in the document listing, not in the per-insurer layout.
    f.withProposal = !request.grouped;
    auto consult = consultReceivables(db, f);
    if (!consult)
        return fail(ctx, consult.error());
    // The consult's date is copied into the filter so that the grouped builders below, which read
    // f, use the same reference day as the totals printed at the end.
    f.today = consult->today;

    Status written;
    if (request.grouped) {
        auto report = buildReceivablesReport(db, request);
        if (!report)
            return fail(ctx, report.error());
        // In grouped mode buildReceivablesReport runs even for a workbook, but only the PDF uses
        // its result. The workbook comes from a separate per-insurer query written as two columns,
        // insurer and value.
        if (output->kind == ReportOutput::Pdf) {
            written = report->writePdf(output->path);
        } else {
            auto rows = receivablesByInsurer(db, f);
            if (!rows)
                return fail(ctx, rows.error());
            QList<QVariantList> values;
            for (const Row& r : *rows)
                values.append({r.value(0), r.value(1)});
            written = writeExport(output->path, receivablesGroupedTitle(request),
                                  {QStringLiteral("Seguradora"), QStringLiteral("Valor R$")}, values);
        }
    } else if (output->kind == ReportOutput::Pdf) {
        written = report::Report(receivablesReport(request), consult->rows).writePdf(output->path);
    } else {
        written = exportReceivables(output->path, receivablesTitle(request), consult->rows);
    }
    if (!written)
        return fail(ctx, written.error());

    // The totals always come from the document consult, even when a grouped layout was written.
    printDocumentTotals(ctx, consult->rows.size(), consult->totals);
    if (request.taxPercent)
        ctx.out << receivablesSummary(consult->rows, request.taxPercent) << "\n";
    return 0;
}

} // namespace arvo::cli
