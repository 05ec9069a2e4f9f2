/*
 * Implements pme-receivables, which writes receivables for one PME proposal or for all of them.
 * The user and the bank account from the parameters are shared with both paths through a
 * PmeRunContext. A single proposal is loaded first and refused if it is not found. Each path
 * prints its own counts along with any stop messages that were returned.
 */
#include "cli/Commands.h"

#include "core/Parameters.h"
#include "production/PmeReceivables.h"

#include <QElapsedTimer>

namespace arvo::cli {

int pmeReceivables(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("pme-receivables"),
         QStringLiteral("pme-receivables (--proposal CODE | --all) [--operator NAME]"),
         {valueOption("proposal", "Proposal code.", "code"),
          flagOption("all", "Every PME proposal with an effective date."),
          valueOption("operator", "User name written in the audit rows (default ARVO).", "name")},
         &pmeReceivables}};
} // namespace

int pmeReceivables(CliContext& ctx)
{
    const bool all = ctx.isSet(QStringLiteral("all"));
    const QString code = ctx.option(QStringLiteral("proposal"));
    // Exactly one of --all and --proposal is required. Both, or neither, is refused.
    if (all == !code.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe --proposal CODIGO ou --all."), {}});
    bool numeric = false;
    const int proposalCode = code.toInt(&numeric);
    // Only positive integer codes pass. Under --all the code is not checked.
    if (!all && (!numeric || proposalCode <= 0))
        return fail(ctx, Error{QStringLiteral("Código de proposta inválido: ") + code, {}});

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    auto params = loadParameters(db);
    if (!params)
        return fail(ctx, params.error());
    PmeRunContext run;
    run.user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                     : QStringLiteral("ARVO");
    // The bank account always comes from the parameters; this command has no option for it.
    run.bankAccount = params->contaBanco;

    QElapsedTimer timer;
    timer.start();
    if (!all) {
        auto proposal = loadPmeProposal(db, proposalCode);
        if (!proposal)
            return fail(ctx, proposal.error());
        // A missing proposal is an error here, not a zero count.
        if (!proposal->has_value())
            return fail(ctx, Error{QStringLiteral("Proposta PME %1 não encontrada.").arg(code), {}});
        auto out = writePmeReceivables(db, **proposal, run);
        if (!out)
            return fail(ctx, out.error());
        ctx.out << "parcelas gravadas: " << out->written << "\n"
                << "parcelas já existentes: " << out->alreadyThere << "\n";
        // A stop message is printed after the counts, and the command still ends with 0.
        if (!out->stopMessage.isEmpty())
            ctx.out << "interrompido: " << out->stopMessage << "\n";
    } else {
        auto out = writeAllPmeReceivables(db, run, [&ctx](qint64 done, qint64 total, const QString&) {
            // Prints at the last item and at every 1000th. For example, with a total of 2500 it
            // prints at 1000, 2000 and 2500.
            if (done == total || done % 1000 == 0) {
                ctx.err << "arvo: " << done << "/" << total << "\n";
                ctx.err.flush();
            }
        });
        if (!out)
            return fail(ctx, out.error());
        ctx.out << "propostas: " << out->proposals << "\n"
                << "parcelas gravadas: " << out->written << "\n"
                << "propostas interrompidas: " << out->stopped << "\n";
        // Each stop message of the whole run is listed after the totals.
        for (const QString& m : out->stopMessages)
            ctx.out << "interrompido: " << m << "\n";
    }
    ctx.err << "arvo: " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
