#pragma once

#include "core/Audit.h"
#include "finance/Settlement.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// A document to pay as the operator types it; empty amounts and invalid dates are stored NULL.
struct PayableInput
{
    std::optional<qint64> fornecedor;
    bool fixa = false; ///< recurring expense
    QString tipo;      ///< formapagto.codigo, or its list entry "NF - NOTA FISCAL"
    QString doc;
    QDate emissao;
    QDate vencto;
    std::optional<double> valor;
    QString localcob;
    std::optional<double> vlrjuros;
    std::optional<double> percjuros; ///< per month
    std::optional<double> multa;     ///< percent of the value
    std::optional<double> descontopgto;
    QDate pgtoI;
    QString obs;
    std::optional<int> banco;
    QString ag;
    QString contaCorrente;
    QString cheque;
    bool vale = false;
};

/// Document `cod` with its creditor's name (`fnome`), type entry (`tipoentry`, "NF - NOTA
/// FISCAL"), account name (`contanome`) and chart name (`planonome`); nothing when gone.
Result<std::optional<Row>> loadPayable(Db& db, qint64 cod);

/// The type list: codigo + " - " + descricao of every `formapagto` row, by code.
Result<QStringList> payableTypes(Db& db);

/// The message of a document saved without creditor, emission, due date or value.
QString payableRequiredMessage();

/// Whether `fornecedor` already has a document numbered `doc`.
Result<bool> payableExists(Db& db, const QString& doc, qint64 fornecedor);

/// Stores a new document and its audit row ("I"); returns its code.
Result<qint64> insertPayable(Db& db, const PayableInput& input, const QString& user,
                             const AuditStamp& stamp = AuditStamp::now());

/// Changes document `cod` (audit row "A"). Settlement fields and the management account are
/// left as they are.
Status updatePayable(Db& db, qint64 cod, const PayableInput& input, const QString& user,
                     const AuditStamp& stamp = AuditStamp::now());

/// Deletes document `cod` after its audit row ("E", obs = `reason`).
Status deletePayable(Db& db, qint64 cod, const QString& reason, const QString& user,
                     const AuditStamp& stamp = AuditStamp::now());

/// The next occurrence of a recurring expense: the same document due 30 days later, not stored.
PayableInput nextOccurrence(const PayableInput& settled);

/// Recomputes the late charges of every open document against the server's date: overdue ones
/// get the days late, interest (monthly rate over a 30-day month), fine and value with charges;
/// the others zeros and their value. One statement; returns how many documents changed.
Result<qint64> refreshLateCharges(Db& db);

/// The amount a settlement proposes: value + interest - discount.
double payableAmountPaid(double valor, double juros, double desconto);

/// A settlement of a document to pay as the operator confirms it.
struct PayableSettlement
{
    qint64 cod = 0;
    QString conta;
    QString planoconta;
    QDate pgto;
    double valorpago = 0;
    double juros = 0;
    double desconto = 0;
    QString docorigem;
    QString obs;     ///< the document's remark
    QString pagtoem; ///< "0".."7"
    bool writeRemainder = true;
};

/// Settles through the shared engine (one transaction, open documents only).
Result<SettlementOutcome> settlePayable(Db& db, const PayableSettlement& settlement,
                                        const QString& user,
                                        const AuditStamp& stamp = AuditStamp::now());

/// The message an operator below finance level "5" gets for an authorisation.
QString authorisationRefusedMessage();

/// Toggles the payment authorisation of `cod` ("S" <-> "N") and records who and when (server
/// date). Level "5" only. Returns the new state.
Result<QString> toggleAuthorisation(Db& db, qint64 cod, const QString& financeLevel,
                                    const QString& user);

} // namespace arvo
