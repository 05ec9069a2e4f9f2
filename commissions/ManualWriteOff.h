#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// What the operator does with one installment of one proposal.
enum class ManualAction {
    WriteOff,   ///< "Baixar": credit the producer and settle the brokerage's receivable
    Anticipate, ///< "Antecipar Comissão": credit before the insurer pays
    Pay,        ///< "Pagar Comissão": the same credit, with the ordinary history
};

struct ManualWriteOffRequest
{
    int proposal = 0;      ///< seguros.codigo
    QString installment;   ///< as typed: "1" to "6"
    double value = 0;      ///< the installment's value, reais
    QString account;       ///< contascorrente.conta ("Baixar" only)
    QDate paymentDate;     ///< "Data Recto." ("Baixar" only)
    QString invoice;       ///< "Nº da Fatura": docorigem of the receivable and cash row
    QString user;
    QDate today;           ///< ledger and audit date; the current date when invalid
    double encPme = 0;     ///< parametros.encPME, percent
    double encInd = 0;     ///< parametros.encInd, percent
    int company = 1;       ///< empresa of a new receivable
};

struct ManualWriteOffOutcome
{
    double credit = 0;          ///< credited to the producer; 0 when nothing was
    bool credited = false;
    bool charged = false;       ///< production charge written
    bool receivableCreated = false;
    bool settled = false;
    qint64 cashCode = 0;        ///< the cash-book row of the settlement
};

enum class ProposalSearch { Proposal, Name, Contract };

/// The proposals offered for a manual write-off: by number, by contract, or by a part of the
/// insured's name; ordered by proposal number. Columns: codigo, nomesegurado, proposta, contrato,
/// apelido, fantasia, produto (name), vlrcomissionado, com1..com6, desccom, vendedor, produtor.
Result<Rows> writeOffProposals(Db& db, ProposalSearch by, const QString& text);

/// The installment typed, when it is a number from 1 to 6.
std::optional<int> installmentNumber(const QString& text);

/// Writes off or anticipates one installment: the producer's credit (once per proposal and
/// installment), its production charge, the receivable (settled, with its cash-book row, on
/// "Baixar"; only its invoice on anticipation) and the audit rows, all in one transaction.
/// Refused with nothing written for a bad installment, a missing field, a proposal without
/// number, an installment already settled, or while a statement import runs.
Result<ManualWriteOffOutcome> writeOffInstallment(Db& db, const ManualWriteOffRequest& request,
                                                  ManualAction action);

} // namespace arvo
