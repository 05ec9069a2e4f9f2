#pragma once

#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace arvo {

/// The page header of a producer's account statement.
struct LedgerStatementHeader
{
    QDate start;
    QDate end;
    QString producerNickname; ///< "Repasse:"
    QString banco;
    QString agencia;
    QString conta;
};

/// The producer's account statement "Extrato de Conta de dd/mm/yyyy à dd/mm/yyyy", landscape
/// A4: "Repasse:", "Banco:", "Agência:", "Conta:" under the title; one line per ledger row with
/// the columns Data, Segurado, CIA, Com., Desc., Prêmio, Taxa, Parc, Histórico, Entrada, Saída,
/// Saldo; "Total:" with the credits, the debits and the last row's balance; the footer
/// "VELMOR", "Data/Hora:" and "Pág: n de N".
///
/// The rows carry the ledger listing's columns (listLedger): data, nome (insured), fantasia
/// (insurer), comissao, desconto, premio, taxa, parcelas, historico, credito, debito, saldo.
/// Amounts in reais, rates in percent.
report::ReportDef ledgerStatementReport(const LedgerStatementHeader& header);

/// The statement bound to its rows.
report::Report ledgerStatement(const LedgerStatementHeader& header, const Rows& rows,
                               const QDateTime& printedAt = QDateTime::currentDateTime());

/// Writes the statement as one PDF file at `path` (overwritten when it exists).
Status writeLedgerStatementPdf(const QString& path, const LedgerStatementHeader& header,
                               const Rows& rows,
                               const QDateTime& printedAt = QDateTime::currentDateTime());

/// The page header of the payment report.
struct LedgerPaymentHeader
{
    QString paymentDate; ///< as typed, dd/mm/yyyy
    QString producerName;
    QString banco;
    QString agencia;
    QString tipocc; ///< "S": "Corrente", otherwise "Poupança"
    QString conta;
};

/// The payment report "Data do Pagamento: dd/mm/yyyy", portrait: the producer's bank details
/// under the title; columns Data, Segurado, CIA, Com. %, Desc., Prêmio, Taxa, Parc, Proposta,
/// Valor (the debit); "Total:" with the sum of the debits. Rows as ledgerPayments gives them.
report::ReportDef ledgerPaymentReport(const LedgerPaymentHeader& header);

/// A rate or a small amount with two decimals and a decimal comma ("0.00"); empty for null.
QString twoDecimals(const QVariant& value);

} // namespace arvo
