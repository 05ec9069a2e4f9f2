#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The month to close.
struct ReconciliationRequest
{
    QDate month;                ///< any day of the month
    std::optional<int> insurer; ///< clientes.codigo; every insurer when empty
    double tolerance = 0;       ///< reais: a shortfall up to this counts as received in full
    QDate today;                ///< what is overdue; the current date when invalid
};

enum class ReconciliationStatus {
    Received,    ///< received in full (within the tolerance)
    Underpaid,   ///< received below the expected amount minus the tolerance
    NotReceived, ///< open and overdue
    Open,        ///< open, not due yet
    Unexpected,  ///< paid with no expected receivable, or a statement line that matched nothing
};

/// "Recebido", "Recebido a menor", "Não recebido", "A vencer", "Não esperado".
QString reconciliationStatusText(ReconciliationStatus status);

/// One expected installment of the month, or one unexpected payment.
struct ReconciliationLine
{
    ReconciliationStatus status = ReconciliationStatus::Received;
    int insurer = 0;     ///< clientes.codigo; 0 for a line of an administrator's statement
    QString insurerName; ///< the insurer, or the administrator of the statement
    QString doc;         ///< proposal number (docreceber.doc), or the statement key
    int installment = 0;
    int proposal = 0;    ///< seguros.codigo; 0 when unknown
    QDate due;
    double expected = 0; ///< reais
    double received = 0; ///< reais
    double difference = 0; ///< expected - received
    int importRun = 0;   ///< the import run that paid it or holds the line; 0 for none
    int sheetRow = 0;    ///< the statement line of an unmatched line
};

/// Sums of one insurer, or of the whole office.
struct ReconciliationTotals
{
    int insurer = 0;
    QString name;
    double expected = 0;
    double received = 0;
    double difference = 0; ///< of the expected installments
    int counts[5] = {0, 0, 0, 0, 0}; ///< lines per ReconciliationStatus
};

struct Reconciliation
{
    QList<ReconciliationLine> lines;      ///< by insurer, status, document and installment
    QList<ReconciliationTotals> insurers; ///< by name
    ReconciliationTotals office;
    QStringList missingStatements;        ///< insurers with expectations and no statement
};

/// Reconciles a month: the receivables the proposals expect with the month's due date against
/// what was received for them (in place, or by the statement imports that replaced them), the
/// statement lines of the month's imports that matched no proposal and the installments paid
/// without an expected receivable, per insurer and for the office, and the insurers whose
/// statement for the month has not been imported although receivables were expected.
Result<Reconciliation> reconcileCommissions(Db& db, const ReconciliationRequest& request);

} // namespace arvo
