#pragma once

#include "platform/db/Db.h"
#include "production/IndividualProposal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// A dependant of an individual or adhesion proposal, as the dependant grid lists it.
struct DependantRow
{
    int code = 0;       ///< seguros_clientes.codigo of the dependant
    int favorecido = 0; ///< link key: the dependant's own code on individual proposals
    QString cpf, nome, sexo, estcivil, mae, peso, altura, parentesco, carencia, convenio;
    std::optional<QDate> dtnasc;
};

/// The proposal's dependants, ordered by date of birth.
Result<QList<DependantRow>> listDependants(Db& db, int proposal);

/// The dependant tab as typed. Sex and marital status are the list entries ("MASCULINO",
/// "S-SOLTEIRO"), "Carência" is "NÃO" or "SIM"; the CPF is stored as digits.
struct DependantForm
{
    QString cpf, nome, sexo, dtnasc, peso, altura, estcivil, mae, parentesco, carencia, convenio;
};

/// The first empty required field of the dependant tab, in the screen's order, or nothing.
std::optional<ProposalRefusal> missingDependantField(const DependantForm& form);

struct DependantSaveOutcome
{
    std::optional<ProposalRefusal> refusal;
    int dependant = 0;  ///< the person's seguros_clientes.codigo
    bool personCreated = false;
};

/// Gravar of the dependant tab: insert (`changing` empty) finds the person by CPF, or by name
/// and mother when the CPF is empty, creates it through sp_i_terceiros when missing and links
/// it to the proposal (a second link when it is already linked); change updates the selected
/// person (sp_a_terceiros) and its link (sp_a_seguros_idterceiros). Audit row "TERCEIRO" with
/// the insured's name. One transaction.
Result<DependantSaveOutcome> saveDependant(Db& db, int proposal, std::optional<int> changing,
                                           const DependantForm& form, const QString& insuredName,
                                           const ProposalContext& context);

/// DEL in the dependant grid: audit row and the link removed; the person stays.
Status deleteDependant(Db& db, int proposal, const DependantRow& row, const QString& insuredName,
                       const ProposalContext& context);

/// A row of the proposal's history.
struct HistoryRow
{
    std::optional<QDate> data;
    QString hora; ///< hhmm
    QString historico;
    QString operador;
    std::optional<QDate> operacao;
};
Result<QList<HistoryRow>> listHistory(Db& db, int proposal);

/// "Incluir": appends a note when the note, the date and the time are all filled; false when
/// one is empty (nothing written). An impossible date or time is refused with an Error whose
/// message is for the user.
Result<bool> addHistoryNote(Db& db, int proposal, const QString& note, const QString& dateText,
                            const QString& timeText, const ProposalContext& context);

} // namespace arvo
