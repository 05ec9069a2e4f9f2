#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace arvo {

/// What the producers' payment statements select: the ledger rows of a period, narrowed by the
/// optional filters. Codes are those of the registries (clientes, adma, fornecedores).
struct PaymentFilter
{
    QDate start;
    QDate end;
    std::optional<int> insurer;        ///< conta_produtor.seguradora
    std::optional<int> administrator;  ///< seguros.administradora of the row's proposal
    std::optional<int> producer;       ///< conta_produtor.repasse
    bool anticipation = false;         ///< only "ANTECIPAÇÃO" rows
    bool noAnticipation = false;       ///< no "ANTECIPAÇÃO" rows
    QString docOrigem;                 ///< the statement file the rows came from; empty: any
};

/// One run of the payment statements.
struct PaymentRunRequest
{
    PaymentFilter filter;
    QDate paymentDate;
    QString insurerName;    ///< shown in the summary's title when an insurer is chosen
    bool writePdfs = false; ///< one PDF statement per producer in pdfFolder
    QString pdfFolder;
    bool record = false;    ///< record the payments (ledger debit, cash-book row, audit row)
    QString contaCaixa;     ///< parametros.ContaCaixa: the account the cash-book rows go to
    QString user;           ///< written as the operator of the cash-book and audit rows
};

/// A producer's line of the summary and what the run did for it.
struct ProducerPayment
{
    int producer = 0;   ///< fornecedores.codigo (conta_produtor.repasse)
    QString name;       ///< fornecedores.nome
    double credito = 0; ///< the summary's sums
    double debito = 0;
    double balance = 0; ///< credits minus debits the payment is made of (reais)
    bool paid = false;  ///< a payment debit was recorded by this run
};

struct PaymentRunResult
{
    Rows detail;                    ///< the detail statement, by producer (column produtor)
    QStringList pdfFiles;           ///< in producer order
    Rows summary;                   ///< one row per producer
    Rows summaryByInsurer;          ///< one row per producer and insurer
    QList<ProducerPayment> payments; ///< one per summary row, in its order
    bool recorded = false;          ///< the payments were recorded (all of them)
    Rows bankTransfers;             ///< the payments of the date for the bank-transfer sheet
};

/// Draws one producer's statement (its rows of the detail statement) into the PDF file `path`.
using StatementPdfWriter = std::function<Status(const QString& path, const Rows& producerRows)>;

/// Runs the payment statements: makes sure the placeholder proposal 0 exists, removes the
/// payment date's zero-value commission credits and charge debits, selects the detail
/// statement (calling `detailReady` with it, so a screen can preview it before anything is
/// recorded), writes one PDF per producer when asked, builds the summaries and, when asked,
/// records the payments. Recording is all or nothing: on any failure no payment of this run is
/// stored and the error says so. A repeated run for the same payment date replaces the
/// payments of the producers it pays, never those of other producers.
Result<PaymentRunResult> runPaymentStatements(Db& db, const PaymentRunRequest& request,
                                              const std::function<void(const Rows&)>& detailReady,
                                              const StatementPdfWriter& writePdf,
                                              const Progress& progress = {});

/// Creates the placeholder proposal 0 manual ledger rows point to, when it is missing. Changes
/// no other proposal; safe to run again and from two seats at once.
Status ensurePlaceholderProposal(Db& db);

/// The detail statement: the ledger rows of the filter whose insurer, insured, seller and
/// proposal exist, ordered by producer and code. Besides the ledger columns each row carries
/// the producer's registry data (repasse_nome, repasse_apelido, repasse_cnpj, banco, agencia,
/// cc, tipocc) and recebido: "N/L" without a proposal, "SIM" when the brokerage received the
/// installment, else "NÃO".
Result<Rows> paymentDetail(Db& db, const PaymentFilter& filter);

/// What each producer is owed, one row per producer ordered by name: produtor, nome,
/// corretora, desconto, premio, credito, debito.
Result<Rows> paymentSummary(Db& db, const PaymentFilter& filter);

/// The summary by producer and insurer: produtor, nome, fantasia, premio, credito, debito.
Result<Rows> paymentSummaryByInsurer(Db& db, const PaymentFilter& filter);

/// The payment debits recorded on `paymentDate` for `producers`, one row per producer:
/// repasse, nome, data, banco, agencia, cc, tipocc, homepage (the PIX key), credito, debito.
Result<Rows> bankTransferRows(Db& db, const QDate& paymentDate, const QList<int>& producers);

/// Writes the bank-transfer sheet: headings in row 1, one producer per row from row 2.
Status writeBankTransferSheet(const QString& path, const Rows& transfers);

/// The statement files the period's ledger rows came from, in name order.
Result<QStringList> paymentDocOrigins(Db& db, const QDate& start, const QDate& end);

/// "Pagamento dos Repasses em " + date, with " - Filial: " + insurer when one is chosen.
QString paymentSummaryTitle(const QDate& paymentDate, const QString& insurerName);

/// The payment screen's filter lists as (codigo, name) rows, ordered by name.
enum class PaymentFilterList { Insurers, Administrators, Producers };
Result<Rows> paymentFilterChoices(Db& db, PaymentFilterList list);

} // namespace arvo
