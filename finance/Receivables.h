#pragma once

#include "core/Audit.h"
#include "core/Progress.h"
#include "finance/ReceivablesQuery.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// A document to receive as the document page edits it.
struct ReceivableInput
{
    std::optional<qint64> cliente; ///< insurer
    QString doc;
    QDate emissao;
    QDate vencto;
    double valor = 0;
    std::optional<double> liquido;
    QString nf;
    std::optional<int> parc;  ///< the installment number asked after "Gravar"
    int empresa = 1;          ///< the operator's branch
};

/// A document as the document page shows it, with the names of its insurer and proposal.
struct ReceivableView
{
    qint64 cod = 0;
    qint64 cliente = 0;
    QString clienteNome;
    QString doc, docorigem, nf;
    QDate emissao, vencto, pgto;
    std::optional<double> valor, liquido, valorpago;
    QString conta, contaNome, planoconta;
    int parc = 0;
    std::optional<qint64> producao;
    QString segurado, vendedor, repasse, adm; ///< empty when the proposal is not found
};

/// Reads document `cod`; nothing when it is gone.
Result<std::optional<ReceivableView>> loadReceivable(Db& db, qint64 cod);

/// Whether `doc` is already a document of `cliente` ("Documento já Lançado").
Result<bool> receivableExists(Db& db, const QString& doc, std::optional<qint64> cliente);

/// "Preenchimento do Vencimento e Valor Obrigatório"
QString dueAndValueRequiredMessage();

/// Inserts a manual document (type "OU") with its audit row ("I"); returns its code.
Result<qint64> insertReceivable(Db& db, const ReceivableInput& input, const QString& user,
                                const AuditStamp& stamp = AuditStamp::now());
/// Changes document `cod` with its audit row ("A").
Status updateReceivable(Db& db, qint64 cod, const ReceivableInput& input, const QString& user,
                        const AuditStamp& stamp = AuditStamp::now());
/// Deletes document `cod` with its audit row ("E", the reason in obs).
Status deleteReceivable(Db& db, qint64 cod, const QString& reason, const QString& user,
                        const AuditStamp& stamp = AuditStamp::now());

/// "Excluir Titulos Consultados": deletes the consulted rows (list statement rows), one audit
/// row each, all or nothing. Returns how many were deleted.
Result<int> deleteConsulted(Db& db, const Rows& consulted, const QString& user,
                            const AuditStamp& stamp = AuditStamp::now());

/// "Processar Parcelas Pagas": for every settled installment (narrowed by the emission range,
/// the due range and the insurer of `filter`), deletes the other, open rows of the same insurer,
/// document and installment that have no policy. Returns how many were deleted.
Result<int> processPaidInstallments(Db& db, const ReceivableFilter& filter,
                                    const Progress& progress = {});

/// "Apagar Registros Inexistentes", over the insurers and documents of the consulted rows:
/// a document whose proposal is cancelled (status 6) loses its open rows; a document without
/// proposal loses all its rows. Returns how many were deleted.
Result<int> deleteWithoutProposal(Db& db, const Rows& consulted,
                                  const Progress& progress = {});

/// "Vincular Contas aos Seguros": documents without proposal (narrowed by the emission range,
/// the insurer and the document of `filter`) get the proposal of the same insurer whose
/// proposal number is the document. Returns how many rows changed.
Result<int> linkAllToProposals(Db& db, const ReceivableFilter& filter);

/// "Vincular Conta ao Seguro": the documents of the row's insurer and document (and policy
/// when `policy` is given) get the proposal of that insurer and number (and contract).
/// Returns how many rows changed; 0 when no proposal matches.
Result<int> linkRowToProposal(Db& db, qint64 cliente, const QString& doc, const QString& policy);

/// "Vincular Conta ao Seguro por Proposta": the row's insurer and document get proposal
/// `producao`; refused when that proposal does not exist.
Result<int> linkRowToProduction(Db& db, qint64 cliente, const QString& doc, qint64 producao);

} // namespace arvo

namespace arvo {

/// What the receivables screen needs when it opens. Opening removes the documents without
/// insurer (sp_d_docscliente0 with 0), as the screen always did.
struct ReceivablesScreenStart
{
    QList<QPair<QString, QString>> accounts;      ///< conta, descricao
    QList<QPair<qint64, QString>> administrators; ///< active ones: codigo, nome
    double percImp = 0;
};
Result<ReceivablesScreenStart> startReceivablesScreen(Db& db);

/// Stores the tax rate the consult's "Imposto (%)" field shows.
Status savePercImp(Db& db, double rate);

/// The operator's finance level (usuarios.financeiro); empty when the user is not found.
Result<QString> financeLevel(Db& db, const QString& user);

} // namespace arvo
