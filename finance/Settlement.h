#pragma once

#include "core/Audit.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// What differs between documents to receive and documents to pay: the table, its party
/// column, the width of its document column and the texts the settlement writes.
struct DocumentKind
{
    QString table;            ///< "docreceber"
    QString partyColumn;      ///< "cliente": the insurer or creditor
    QString partyTable;       ///< where the party's name is read ("clientes")
    QString partyNameColumn;  ///< "nome"
    int docWidth = 20;        ///< characters of the `doc` column
    int originWidth = 50;     ///< characters of the `docorigem` column
    QString rotina;           ///< audit routine, "DOC. RECEBER"
    QString cashTipo;         ///< "C": a settlement brings money in; its cancellation is the other
    QString fullText;         ///< cash history of a full settlement, followed by the party name
    QString partialText;      ///< ... of a payment on account
    QString cancelText;       ///< ... of the reversing row of a cancellation
    QString defaultTipo;      ///< document type of a remainder whose document has none
    QString netColumn = QStringLiteral("liquido"); ///< the amount a settlement pays off
    QString nfColumn = QStringLiteral("nf");       ///< policy/invoice column; empty: none
    /// The settled document keeps only what was paid of its net value (the rest moves to the
    /// remainder); false where the net column is the document's own value.
    bool givesUpNet = true;
    /// Below finance level "5" a settlement must carry today's date and cannot be cancelled.
    bool levelRules = true;
    /// Interest, discount, remark, payment means and cost centre are stored with the settlement.
    bool paymentDetails = false;
    /// Columns of the settled document the remainder copies, and fixed assignments it gets.
    QStringList remainderCopies = {QStringLiteral("empresa")};
    QString remainderFixed;   ///< e.g. "fixa = 'N'"; empty: none

    /// Documents to receive (`docreceber`).
    static const DocumentKind& receivable();
    /// Documents to pay (`docpagar`).
    static const DocumentKind& payable();
};

/// A settlement as the operator confirms it.
struct SettlementRequest
{
    qint64 cod = 0;
    QString conta;       ///< contascorrente.conta credited (or debited)
    QString planoconta;  ///< chart-of-accounts code
    QDate pgto;
    double valorpago = 0; ///< reais
    QString docorigem;
    /// A payment below the net value: write the remainder as a new open document.
    bool writeRemainder = true;
    QString auditObs = QStringLiteral("BAIXA MANUAL");
    QString financeLevel; ///< usuarios.financeiro of the operator: "5" may use any date
    QDate today;          ///< the date a payment must carry below level "5"
    QString auditHistory;  ///< replaces the document's history in the audit row when set
    std::optional<qint64> auditParty; ///< replaces the party as the audit row's favorecido
    QString cashHistory;   ///< replaces the kind's text and party name in the cash row when set
    /// Of `valorpago`: interest paid on top and discount taken off. The document is paid off
    /// by valorpago - juros + desconto; the cash book carries valorpago - juros.
    double juros = 0;
    double desconto = 0;
    // Stored only by kinds with paymentDetails.
    std::optional<QString> obs;
    QString pagtoem;
    QString centrocusto;
    QString planojuros;
};

struct SettlementOutcome
{
    qint64 cashCode = 0;
    bool partial = false;               ///< paid less than the net value
    std::optional<QString> remainderDoc; ///< the new document's number
    std::optional<qint64> remainderCod;
};

/// The message of a missing settlement field.
QString settlementFieldsMessage();

/// Below finance level "5" a settlement must carry today's date; nothing when `pgto` is allowed.
std::optional<QString> settlementDateRefusal(const QString& financeLevel, const QDate& pgto,
                                             const QDate& today);

/// Settles document `cod`: the document, its audit row ("B"), the cash-book row and, for a
/// payment below the net value, the remainder document (whose net value the settled document
/// gives up) are written in one transaction. Refused, with nothing written, when the document is
/// no longer open (another seat settled it first), when a field is missing, when the date is
/// not allowed or when the remainder's number does not fit the document column.
Result<SettlementOutcome> settleDocument(Db& db, const DocumentKind& kind,
                                         const SettlementRequest& request, const QString& user,
                                         const AuditStamp& stamp = AuditStamp::now());

/// The same settlement inside the caller's transaction, for callers that write more with it:
/// no date rule and no chart-of-accounts code required. Refused when the document is not open.
Result<SettlementOutcome> settleDocumentWithin(Db& db, const DocumentKind& kind,
                                               const SettlementRequest& request,
                                               const QString& user,
                                               const AuditStamp& stamp = AuditStamp::now());

/// The message a cancellation below finance level "5" gets.
QString cancelRefusedMessage();

/// Cancels the settlement of document `cod`: the audit row ("C", `reason`), the reversing
/// cash-book row on the same account and date, and the document open again, in one
/// transaction. Refused below finance level "5" and when the document is not settled.
/// Returns the reversing row's code.
Result<qint64> cancelSettlement(Db& db, const DocumentKind& kind, qint64 cod,
                                const QString& reason, const QString& financeLevel,
                                const QString& user, const AuditStamp& stamp = AuditStamp::now());

/// The number of the remainder of `doc` of `party`: the part before the first "/", a "/" and
/// the next suffix no document of that party uses yet ("123" -> "123/01" -> "123/02"),
/// two digits at least. Fails when it would not fit `kind.docWidth`.
Result<QString> nextRemainderDoc(Db& db, const DocumentKind& kind, qint64 party,
                                 const QString& doc);

/// The audit history of a document: doc + " " + party name + " " + nf.
QString documentHistory(const QString& doc, const QString& partyName, const QString& nf);

/// The name of `party` in `kind.partyTable`; empty when there is none.
Result<QString> partyName(Db& db, const DocumentKind& kind, qint64 party);

} // namespace arvo
