#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"
#include "production/IndividualProposal.h"
#include "production/PmeReceivables.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// The company tab of a PME proposal as typed. Masks removed where digits are stored (CNPJ,
/// CEP, telephones); dates dd/mm/yyyy, empty when no digit was typed; money as typed.
struct PmeForm
{
    bool insert = true;
    int code = 0; ///< the loaded proposal (change)

    // company
    QString cnpj, nome, fantasia, contato, endereco, bairro, cidade, estado, cep, fone1, fone2,
        fone3, email, home;
    // proposal
    QString produto, vendedor, status, proposta, seguradora, valor, producao, efetivacao,
        vencto1a, valor1a, pgto1a, vlrparcelas, produtor, supervisor, administradora;
    QString tipoSPG = QStringLiteral("1");  ///< "1" 2 a 29, "2" 30 a 99, "3" 100 a 199
    QString ntitular = QStringLiteral("1"); ///< "1" one holder, "2" more
    QString vidasSaude = QStringLiteral("0"), vidasDental = QStringLiteral("0");
    QString contrato, contratoii;
    QString acomodacao;                       ///< list entry ("ENFERMARIA") or empty
    QString reembolso;                        ///< 2 digits, 0 when empty
    QString tipoAdesao = QStringLiteral("O"); ///< "O" or "C"
    bool pagarVital = false;
};

/// The checks before saving, in the screen's order, ending with the lives rule.
std::optional<ProposalRefusal> missingPmeField(const PmeForm& form);

/// Status names begin with a two-digit code and a hyphen ("08-CANCELADA"): the code.
QString statusCode(const QString& statusName);
/// The name after its code ("CANCELADA"); the whole text when it has no code.
QString statusNameAfterCode(const QString& statusName);

struct PmeSaveOutcome
{
    std::optional<ProposalRefusal> refusal; ///< set when nothing was saved
    int code = 0;
    int company = 0;
    bool companyCreated = false;
    bool receivablesRun = false;
    PmeReceivablesOutcome receivables;
    /// The receivables could not be generated (the proposal is saved): the insurer's name
    /// as typed, the plain message the screen shows.
    QString receivablesMessage;
};

/// Gravar of the company tab: validates, stores the company (sp_i_segurados /
/// sp_a_segurados), the proposal (sp_i_segurospme / sp_a_segurospme), its status history row
/// and the audit row in one transaction. A change of a proposal that is not cancelled and has
/// a number and an effective date then writes its missing receivables with the PME engine.
Result<PmeSaveOutcome> savePmeProposal(Db& db, const PmeForm& form, const ProposalContext& context,
                                       const QString& bankAccount);

/// A stored proposal as the company tab shows it (names for keys, dates as dd/mm/yyyy,
/// money "#,##0.00" or empty, radio codes as stored).
struct LoadedPme
{
    PmeForm form;
    int company = 0;
    QString statusName;
    std::optional<QDate> dtcancel;
};
Result<std::optional<LoadedPme>> loadPme(Db& db, int code);

/// The consultation tab's options.
enum class PmeSearch { Proposta, Contrato, Nome, Fantasia, Cnpj, Geral };
/// PME proposals (line "01"), ordered by proposal number; the text is bound, never pasted.
/// Columns: codigo, nomesegurado, proposta, contrato, producao, efetivacao, apelido,
/// fantasia, nome, operador, data_operacao, status_prop.
Result<Rows> searchPmeProposals(Db& db, PmeSearch option, const QString& text);
/// The insured company registered under this CNPJ (digits), the oldest when several share
/// it; empty when none.
Result<std::optional<Row>> findPmeCompany(Db& db, const QString& cnpj);

/// What the `pme` permission level does to "Novo", "Alterar" and "Excluir" when the company
/// tab returns to browsing.
enum class PmeButtons { Enable, Disable, Leave };
PmeButtons pmeButtonsForLevel(const QString& level);
/// Whether the level may cancel a proposal ("0" may not).
bool pmeMayCancel(const QString& level);
/// The user's `usuarios.pme` text; empty when the user is not found.
Result<QString> pmeLevel(Db& db, const QString& userName);

/// Excluir: audit row, holder and dependant links, the proposal and its receivables (same
/// number, same insurer), in one transaction.
Status deletePmeProposal(Db& db, int code, const ProposalContext& context);

struct CancelOutcome
{
    std::optional<ProposalRefusal> refusal; ///< the date could not be read: nothing changed
    int receivablesDeleted = 0;
    int settledKept = 0; ///< settled receivables due on or after the date, left in place
};

/// F3: removes the open receivables due on or after the typed date (dd/mm/yyyy), sets status
/// 8 and dtcancel, and writes the audit row, in one transaction.
Result<CancelOutcome> cancelPmeProposal(Db& db, int code, const QString& dateText,
                                        const ProposalContext& context);

/// F5: the receivables of the listed proposals, skipping cancelled ones and those without a
/// number or an effective date.
Result<PmeBatchOutcome> regeneratePmeReceivables(Db& db, const QList<int>& codes,
                                                 const PmeRunContext& context,
                                                 const Progress& progress = {});

/// F12: every ledger row of a proposal takes the proposal's current number. Returns the rows
/// changed.
Result<qint64> copyProposalNumbersToLedger(Db& db);

/// "Antecipar Comissão" refuses a proposal whose status name, after its code, begins with
/// CANCEL or DECLIN.
bool anticipationBlocked(const QString& statusName);

struct AnticipationOutcome
{
    bool blocked = false;      ///< "Proposta Cancelada ou Declinada"
    bool ledgerRowAdded = false;
    bool centralRowAdded = false;
};

/// Steps after the confirmation: the "ANTECIPAÇÃO PME" ledger row when the proposal has none,
/// and the central-manager row (once) when its supervisor is one of the managers.
/// `produtor` and `repasse` are the screen's "Produtor" and "Repasse" texts.
Result<AnticipationOutcome> anticipatePmeCommission(Db& db, int code, const QString& produtor,
                                                    const QString& repasse,
                                                    const ProposalContext& context);

} // namespace arvo
