/*
 * Writes off again, in one transaction and under the retorno lock, the group of a statement line
 * that an earlier import run left unmatched, using the proposal the user chose. rematchImportLine
 * locks the run's importacoes row and the group's importacoes_linhas rows. It rebuilds the run's
 * import request from the stored run columns and checks the proposal against the statement's
 * insurer and administrator. It then sums the group's amounts and passes them to
 * writeOffWithProposal with an ImportRecorder resumed on the same run. A later run that took the
 * installment or recorded the same rows refuses everything; otherwise the history is flushed, the
 * counts grow, one audit row is written and the transaction commits unless it is a dry run.
 */
#include "commissions/ImportRematch.h"

#include "commissions/ImportHistory.h"
#include "commissions/RetornoLock.h"
#include "core/Audit.h"

#include <QStringList>
#include <QTime>

namespace arvo {

namespace {

/// "a importação Nº N (file, dd/mm/yyyy hh:mm)" for each row of codigo, arquivo, momento.
QStringList namedRuns(const Rows& rows)
{
    // Each row gives one phrase; the caller joins them with commas.
    QStringList out;
    for (const Row& r : rows)
        out << QStringLiteral("a importação Nº %1 (%2, %3)")
                   .arg(r["codigo"].toString(), r["arquivo"].toString(),
                        r["momento"].toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    return out;
}

// Both refusals share this text: a later run that imported the same installment, and one that
// recorded the same rows; each query feeding it returns at most three runs.
Error laterRuns(const RematchRequest& req, const Rows& rows)
{
    return Error{QStringLiteral("A linha %1 da importação Nº %2 não pode ser reprocessada: %3 "
                                "importou depois a mesma parcela.")
                     .arg(QString::number(req.line), QString::number(req.run),
                          namedRuns(rows).join(QStringLiteral(", "))),
                 {}};
}

/// The import request of the run, as it was given when the run started.
Result<StatementImportRequest> runRequest(const Row& run, const RematchRequest& req)
{
    // A run stored without layout_def cannot be replayed with its own layout, so it is refused
    // instead of using another layout.
    if (run["layout_def"].isNull())
        return Error{QStringLiteral("A importação Nº %1 foi gravada sem o seu layout; importe o "
                                    "arquivo de novo para baixar a linha.")
                         .arg(req.run),
                     {}};
    auto layout = layoutFromJson(run["layout_def"].toString());
    if (!layout)
        return layout.error();
    StatementImportRequest out;
    out.filePath = run["arquivo"].toString();
    out.paymentDate = run["data_pgto"].toDate();
    out.layout = *layout;
    out.insurer = run["seguradora"].toInt();
    out.administrator = run["administradora"].toInt();
    out.account = run["conta"].toString();
    out.user = req.user;
    // A null empresa falls back to company 1, the same default ImportRunInfo uses.
    out.company = run["empresa"].isNull() ? 1 : run["empresa"].toInt();
    out.today = req.today;
    out.encPme = run["enc_pme"].toDouble();
    out.encInd = run["enc_ind"].toDouble();
    return out;
}

/// The chosen proposal's number; an Error saying why it cannot be the line's.
Result<QString> chosenProposal(Db& db, const Row& run, const StatementLayout& layout, int proposal)
{
    // The name returned is only used in the audit text; the proposal's codigo is what gets
    // written.
    auto found = db.selectOne(QStringLiteral("SELECT proposta, seguradora, administradora FROM "
                                             "seguros WHERE codigo = :p"),
                              {{QStringLiteral("p"), proposal}});
    if (!found)
        return found.error();
    if (!found->has_value())
        return Error{QStringLiteral("A proposta de código %1 não existe.").arg(proposal), {}};
    const Row& s = **found;
    // An empty proposta names the proposal by its codigo: codigo 512 with no proposta gives "512".
    const QString name = s["proposta"].toString().isEmpty() ? QString::number(proposal)
                                                            : s["proposta"].toString();
    // The insurer is compared only when the run has one; a run with a null seguradora accepts a
    // proposal of any insurer.
    if (!run["seguradora"].isNull() && s["seguradora"].toInt() != run["seguradora"].toInt())
        return Error{QStringLiteral("A proposta %1 não é da seguradora do extrato (%2).")
                         .arg(name, run["origem"].toString()),
                     {}};
    // The administrator must match only when the layout matches proposals by administrator
    // proposal.
    if (layout.match == ProposalMatch::AdministratorProposal &&
        s["administradora"].toInt() != run["administradora"].toInt())
        return Error{QStringLiteral("A proposta %1 não é da administradora do extrato (%2).")
                         .arg(name, run["origem"].toString()),
                     {}};
    return name;
}

} // namespace

Result<RematchOutcome> rematchImportLine(Db& db, const RematchRequest& req,
                                         const CommissionRules& rules)
{
    // Nothing else may write the runs' rows meanwhile: no import, analysis or undo.
    RetornoLock lock(db);
    // The lock is taken before the transaction starts, and both are released in reverse order on
    // every early return.
    if (auto st = lock.acquire(); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();

    const Params id{{QStringLiteral("id"), req.run}};
    // FOR UPDATE holds the run row, so a concurrent undo or rematch of the same run waits for this
    // transaction.
    auto head = db.selectOne(QStringLiteral("SELECT codigo, arquivo, seguradora, administradora, "
                                            "origem, data_pgto, conta, situacao, layout_def, "
                                            "empresa, enc_pme, enc_ind FROM importacoes WHERE "
                                            "codigo = :id FOR UPDATE"),
                             id);
    if (!head)
        return head.error();
    if (!head->has_value())
        return Error{QStringLiteral("A importação Nº %1 não existe.").arg(req.run), {}};
    const Row run = **head;
    if (run["situacao"].toString() == QLatin1String("D"))
        return Error{QStringLiteral("A importação Nº %1 foi desfeita; a linha %2 não pode ser "
                                    "reprocessada.")
                         .arg(req.run)
                         .arg(req.line),
                     {}};

    // The self-join returns every line of the group that holds the requested line, ordered by
    // codigo, so row 0 is the group's first stored line; the lines stay locked until commit or
    // rollback.
    auto lines = db.select(QStringLiteral("SELECT L.linha, L.grupo, L.parcela, L.valor_base, "
                                          "L.valor_doc, L.resultado FROM importacoes_linhas L "
                                          "JOIN importacoes_linhas G ON G.importacao = L.importacao "
                                          "AND G.grupo = L.grupo WHERE L.importacao = :id AND "
                                          "G.linha = :l ORDER BY L.codigo FOR UPDATE"),
                           {{QStringLiteral("id"), req.run}, {QStringLiteral("l"), req.line}});
    if (!lines)
        return lines.error();
    if (lines->isEmpty())
        return Error{QStringLiteral("A importação Nº %1 não tem a linha %2.").arg(req.run).arg(req.line),
                     {}};
    // Only the first line's outcome is checked, since the whole group shares it; a null outcome
    // means the line was never processed and is reported that way.
    const QVariant outcome = (*lines)[0]["resultado"];
    if (outcome.toString() != kNotFound)
        return Error{QStringLiteral("A linha %1 da importação Nº %2 não está sem proposta "
                                    "localizada (%3).")
                         .arg(QString::number(req.line), QString::number(req.run),
                              outcome.isNull() ? QStringLiteral("não processada") : outcome.toString()),
                     {}};

    auto request = runRequest(run, req);
    if (!request)
        return request.error();
    auto proposal = chosenProposal(db, run, request->layout, req.proposal);
    if (!proposal)
        return proposal.error();

    // Installment and group code come from the first line, amounts from all of them: lines paying
    // 100.00 and 50.00 give paid 150.00.
    ChosenProposalGroup group;
    group.retornoCode = (*lines)[0]["grupo"].toInt();
    group.installment = (*lines)[0]["parcela"].toInt();
    group.proposal = req.proposal;
    for (const Row& l : *lines) {
        group.base += l["valor_base"].toDouble();
        group.paid += l["valor_doc"].toDouble();
    }

    // A later import that took this installment would see its rows changed under it.
    auto later = db.select(QStringLiteral("SELECT DISTINCT I.codigo, I.arquivo, I.momento FROM "
                                          "importacoes_linhas M JOIN importacoes I ON I.codigo = "
                                          "M.importacao AND I.situacao <> 'D' WHERE M.producao = :p "
                                          "AND M.parcela = :n AND M.importacao > :id ORDER BY "
                                          "I.codigo LIMIT 3"),
                           {{QStringLiteral("p"), req.proposal},
                            {QStringLiteral("n"), group.installment},
                            {QStringLiteral("id"), req.run}});
    if (!later)
        return later.error();
    // Only runs with a higher codigo that are not undone count, and at most three of them are
    // named.
    if (!later->isEmpty())
        return laterRuns(req, *later);

    // Resuming on the original run stores every capture and insert under its codigo, so undoing
    // the run also undoes this write-off.
    ImportRecorder history(db);
    history.resume(req.run);
    auto written = writeOffWithProposal(db, *request, history, group, rules);
    if (!written)
        return written.error();

    // The rows the re-run changed or deleted that a later run recorded too (the rows it
    // inserted are new): undoing either would then be refused for good.
    auto shared = history.laterRunsOfCaptured();
    if (!shared)
        return shared.error();
    if (!shared->isEmpty())
        return laterRuns(req, *shared);
    // Flush only after the shared-rows check, so digests and outcomes are stored only for writes
    // that will be kept.
    if (auto st = history.flush(); !st)
        return st.error();
    if (auto st = history.addToCounts(written->credits, written->charges,
                                      written->receivablesWritten, written->receivablesSettled);
        !st)
        return st.error();

    RematchOutcome out;
    out.run = req.run;
    out.lines = int(lines->size());
    // The marker is the first key of the write-off's outcomes, or empty when it reported none.
    out.marker = written->outcomes.isEmpty() ? QString() : written->outcomes.firstKey();
    out.credits = written->credits;
    out.charges = written->charges;
    out.receivablesWritten = written->receivablesWritten;
    out.receivablesSettled = written->receivablesSettled;
    out.paid = group.paid;

    AuditEntry audit;
    // The date follows req.today when it is valid; the time is always the current one.
    audit.stamp = AuditStamp{req.today.isValid() ? req.today : QDate::currentDate(),
                             QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))};
    audit.operador = req.user;
    audit.rotina = QStringLiteral("Retorno");
    audit.operacao = QStringLiteral("A");
    audit.historico = QStringLiteral("Reprocessar Linha %1 da Importação Nº %2").arg(req.line).arg(req.run);
    audit.valor = group.paid;
    // The note is cut to 70 characters.
    audit.obs = (QStringLiteral("Proposta ") + *proposal + QStringLiteral(" - ") +
                 run["arquivo"].toString())
                    .left(70);
    if (auto st = writeAudit(db, audit); !st)
        return st.error();
    // A dry run performs every write and the audit before returning, so its outcome matches what a
    // real run would report.
    if (req.dryRun)
        return out; // rolled back as the transaction goes out of scope
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

} // namespace arvo
