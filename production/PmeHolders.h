#pragma once

#include "platform/db/Db.h"
#include "production/IndividualProposal.h"
#include "production/ProposalDependants.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// A holder of a PME proposal, as the holders grid lists it.
struct HolderRow
{
    int code = 0; ///< seguros_clientes.codigo
    QString cpf, nome, sexo, rg, carencia, convenio, tipo;
    std::optional<QDate> dtnasc, emissaorg;
    int seguro = 0;
};

/// The proposal's holders, ordered by name.
Result<QList<HolderRow>> listHolders(Db& db, int proposal);

/// The holder tab as typed. Sex and marital status are list entries ("MASCULINO",
/// "C-CASADO"); "Carência" is "NÃO" or "SIM"; CPF and CEP as digits; dates dd/mm/yyyy.
struct HolderForm
{
    QString cpf, nome, rg, orgao, expedicao, dtnasc, sexo, endereco, bairro, cidade, estado, cep,
        email, peso, altura, profissao, estcivil, nacionalidade, mae, carencia, convenio;
    bool aposentado = false, tempoServico = false, invalidez = false;
};

/// A stored holder with its link to the proposal, as the holder tab shows it.
struct LoadedHolder
{
    int code = 0;
    HolderForm form;
};
Result<std::optional<LoadedHolder>> loadHolder(Db& db, int proposal, int holder);

/// The first empty required field of the holder tab, in the screen's order, or nothing.
std::optional<ProposalRefusal> missingHolderField(const HolderForm& form);

struct HolderSaveOutcome
{
    std::optional<ProposalRefusal> refusal;
    int holder = 0;
    bool personCreated = false;
};

/// Gravar of the holder tab. Insert (`changing` empty) finds the person by CPF, creates it
/// through sp_i_titulares when missing and links it to the proposal with its waiting-period
/// credit; change updates the person (sp_a_titulares) and the link's credit. Audit row
/// "TITULAR". One transaction.
Result<HolderSaveOutcome> saveHolder(Db& db, int proposal, std::optional<int> changing,
                                     const HolderForm& form, const ProposalContext& context);

/// DEL in the holders grid: audit row and the holder's link removed; the person and the
/// holder's dependants stay.
Status deleteHolder(Db& db, int proposal, const HolderRow& row, const ProposalContext& context);

/// "Conjugar Terceiro": the selected holder also becomes a dependant of the holder whose code
/// was typed. A typed text that is not a whole number writes nothing and is refused.
Result<std::optional<ProposalRefusal>> conjugateHolder(Db& db, const HolderRow& selected,
                                                       const QString& typedHolder);

/// The dependants of one holder of the proposal, ordered by date of birth.
Result<QList<DependantRow>> listHolderDependants(Db& db, int proposal, int holder);

/// The first empty required field of the PME dependant tab, in its order, or nothing.
std::optional<ProposalRefusal> missingPmeDependantField(const DependantForm& form);

/// Gravar of the dependant tab: as the individual one, but the link belongs to `holder`.
/// Audit row "TERCEIRO" with the company's name. One transaction.
Result<DependantSaveOutcome> savePmeDependant(Db& db, int proposal, int holder,
                                              std::optional<int> changing,
                                              const DependantForm& form,
                                              const QString& companyName,
                                              const ProposalContext& context);

/// DEL in the dependant grid: the link of this dependant under this holder only.
Status deletePmeDependant(Db& db, int proposal, int holder, const DependantRow& row,
                          const ProposalContext& context);

} // namespace arvo
