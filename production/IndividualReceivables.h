#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arvo {

/// What the receivables of an individual or adhesion proposal are computed from.
struct IndividualReceivableSource
{
    int code = 0;        ///< seguros.codigo (docreceber.producao)
    int insurer = 0;     ///< clientes.codigo (docreceber.cliente)
    QString number;      ///< proposal number (docreceber.doc)
    QDate effective;     ///< effective date; invalid: no receivables
    double premium = 0;  ///< commission base, reais
};

/// One expected installment.
struct IndividualInstallment
{
    int parc = 0;
    QDate vencto;
    double liquido = 0;
};

/// Installments 3 to 24 (the insurer pays nothing on the first two): installment 3 expects
/// premium x p3 / 100, installments 4 to 24 premium x p4 / 100 (percent). Installment n is due
/// on the effective day n - 1 months after the effective month, the 28th when that day does
/// not exist. Empty when there is no effective date.
QList<IndividualInstallment> planIndividualReceivables(const IndividualReceivableSource& source,
                                                       double p3, double p4);

/// A proposal and the percentages its receivables use.
struct IndividualReceivableJob
{
    IndividualReceivableSource source;
    double p3 = 0;
    double p4 = 0;
};

struct IndividualReceivablesOutcome
{
    int written = 0;      ///< installments stored now
    int alreadyThere = 0; ///< installments found stored (by insurer, number and installment)
};

/// How a write shares the caller's work.
enum class ReceivableWriteMode {
    OwnTransaction,   ///< takes the proposals' locks and runs in its own transaction
    CallerTransaction ///< the caller holds the locks (receivableLockName) and a transaction
};

/// Stores the installments 3..24 each job does not have yet, with docreceber.empresa =
/// `company`. An installment counts as stored when a row with the same insurer, proposal
/// number and installment exists, whoever wrote it; it is never stored twice, also when
/// several seats run at once.
Result<IndividualReceivablesOutcome> writeIndividualReceivables(
    Db& db, const QList<IndividualReceivableJob>& jobs, int company,
    ReceivableWriteMode mode = ReceivableWriteMode::OwnTransaction);

struct IndividualRegenerationOutcome
{
    int proposals = 0;         ///< individual and adhesion proposals read
    int withoutRate = 0;       ///< skipped: their product has no commission rate row
    int withoutEffective = 0;  ///< skipped: no effective date yet
    int written = 0;           ///< installments stored
};

/// The regeneration key of the proposal screen: the receivables of every individual ("02")
/// and adhesion ("05") proposal with an insurer, an insured and a product, each with com3 and
/// com4 of its product's commission rate row as p3 and p4; proposals whose product has no
/// rate row are skipped. Reads are set-based; writes go in chunks, each under its proposals'
/// locks. Reports progress per chunk. `onlyProposal` > 0 limits the run to that proposal.
Result<IndividualRegenerationOutcome> regenerateIndividualReceivables(
    Db& db, int company, const Progress& progress = {}, int onlyProposal = 0);

} // namespace arvo
