/*
 * Implements individual-receivables, which regenerates receivables for one proposal or, with
 * --all, passes 0 in place of the proposal code. Progress goes to the error stream, and the counts
 * returned go to the output stream.
 */
#include "cli/Commands.h"

#include "production/IndividualReceivables.h"

#include <QElapsedTimer>

namespace arvo::cli {

int individualReceivables(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("individual-receivables"),
         QStringLiteral("individual-receivables (--proposal CODE | --all)"),
         {valueOption("proposal", "Proposal code.", "code"),
          flagOption("all", "Every individual and adhesion proposal.")},
         &individualReceivables}};
} // namespace

int individualReceivables(CliContext& ctx)
{
    const bool all = ctx.isSet(QStringLiteral("all"));
    const QString code = ctx.option(QStringLiteral("proposal"));
    // Exactly one of --all and --proposal must be given. Both at once gives true == true and is
    // refused, and neither gives false == false and is refused too.
    if (all == !code.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe --proposal CODIGO ou --all."), {}});
    bool numeric = false;
    const int proposalCode = code.toInt(&numeric);
    // Only positive integers pass, so "abc", "0" and "-3" are refused. Under --all the empty code
    // fails toInt, but that result is ignored.
    if (!all && (!numeric || proposalCode <= 0))
        return fail(ctx, Error{QStringLiteral("Código de proposta inválido: ") + code, {}});

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    QElapsedTimer timer;
    timer.start();
    auto out = regenerateIndividualReceivables(
        open->db, 1,
        [&ctx](qint64 done, qint64 total, const QString&) {
            // Unlike the import commands, this prints on every callback once a total is known.
            if (total > 0) {
                ctx.err << "arvo: " << done << "/" << total << "\n";
                ctx.err.flush();
            }
        },
        all ? 0 : proposalCode);
    if (!out)
        return fail(ctx, out.error());
    // A single proposal that produced a count of zero is reported as not found. This is decided
    // after the regeneration call returns.
    if (!all && out->proposals == 0)
        return fail(ctx, Error{QStringLiteral("Proposta individual/adesão %1 não encontrada.").arg(code), {}});
    ctx.out << "propostas: " << out->proposals << "\n"
            << "sem taxa do produto: " << out->withoutRate << "\n"
            << "sem vigência: " << out->withoutEffective << "\n"
            << "parcelas gravadas: " << out->written << "\n";
    ctx.err << "arvo: " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
