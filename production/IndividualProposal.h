#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// Who saves and when: one stamp per operation, so the history and audit rows agree.
struct ProposalContext
{
    QString user;         ///< current user name (operador)
    QDate today;          ///< the current date when invalid
    QString time;         ///< hh:mm:ss; the current time when empty
    int company = 1;      ///< current company code (docreceber.empresa)
};

/// The drop-downs of the proposal screen, each sorted by name.
struct ProposalLists
{
    QStringList administradoras; ///< adma.nome, active
    QStringList produtos;        ///< produtos.nome, active
    QStringList status;          ///< statusprop.nome, active
    QStringList vendedores;      ///< fornecedores.apelido, funcao VENDEDOR
    QStringList supervisores;    ///< fornecedores.apelido, funcao SUPERVISOR or ADM
    QStringList produtores;      ///< fornecedores.fantasia, tipo J
    QStringList seguradoras;     ///< clientes.fantasia
    QStringList estados;         ///< estados.uf
};
Result<ProposalLists> loadProposalLists(Db& db);

/// What must be registered before a first proposal can be saved, and where; empty when the
/// lists offer an active product and a status.
QString firstStepsText(const ProposalLists& lists);

/// The registries a drop-down name stands for.
enum class ProposalName { Produto, StatusProp, Vendedor, Produtor, Supervisor, Seguradora, Administradora };

/// The message shown when a name of that kind is not registered ("Produto não Cadastrado!").
QString unregisteredMessage(ProposalName kind);
/// The control of that drop-down ("cbproduto").
QString nameField(ProposalName kind);
/// The key of a registered name (the first row with it), or nothing.
Result<std::optional<int>> codeForName(Db& db, ProposalName kind, const QString& name);

/// The proposal tab as typed: texts of the fields, masks removed where the screen stores
/// digits (CEP, telephones). Dates are dd/mm/yyyy texts; empty when no digit was typed.
struct ProposalForm
{
    bool insert = true;  ///< Novo (mode 1) or Alterar (mode 0)
    int code = 0;        ///< the loaded proposal (change)

    QString cpf, nome, endereco, bairro, cidade, estado, cep, fone1, fone2, email, dtnasc, mae;
    QString profissao, entidade; ///< codes as typed

    QString produto, proposta, contrato, seguradora, producao, efetivacao, valor, com1, vidas;
    QString vendedor, produtor, supervisor, status, administradora;
};

/// Why a save did not happen, for the screen to show and to put the focus in `field`.
struct ProposalRefusal
{
    enum Kind {
        Missing,      ///< a required field is empty ("Erro de Preenchimento de Campo")
        Invalid,      ///< a date or number cannot be read ("Data Inválida!")
        Unregistered, ///< a drop-down name is not registered
        Duplicate     ///< same proposal number for the same insurer
    };
    Kind kind = Missing;
    QString field;   ///< control name, e.g. "mecpf"
    QString message; ///< the exact text
    int existingCode = 0; ///< Duplicate: the proposal already saved
};

/// The proposal already saved with that number for that insurer (the first), or nothing.
Result<std::optional<int>> existingProposal(Db& db, const QString& number, int insurer);

/// The checks before saving, in the screen's order: the first empty field, or nothing.
std::optional<ProposalRefusal> missingProposalField(const ProposalForm& form);

struct ProposalSaveOutcome
{
    std::optional<ProposalRefusal> refusal; ///< set when nothing was saved
    int code = 0;                           ///< the saved proposal
    int insured = 0;                        ///< its insured (seguros_clientes.codigo)
    bool insuredCreated = false;
    int receivablesWritten = 0;
};

/// Gravar: validates, refuses unregistered names and a second proposal with the same number
/// for the same insurer, then stores the insured (sp_i_seguradosind / sp_a_seguradosind), the
/// proposal (sp_i_seguros / sp_a_seguros), its status history row (once per status text), the
/// missing receivables of installments 3 to 24 and the audit row, all in one transaction:
/// either everything is stored or nothing. A database error is returned as an Error.
Result<ProposalSaveOutcome> saveIndividualProposal(Db& db, const ProposalForm& form,
                                                   const ProposalContext& context);

/// An insured person as the proposal tab shows it.
struct InsuredRecord
{
    int code = 0;
    QString cpf, nome, endereco, bairro, cidade, estado, cep, fone1, fone2, email, mae;
    std::optional<QDate> dtnasc;
    int profissao = 0;
    QString profissaoNome;
    int entidade = 0;
    QString entidadeNome;
};

/// The insured registered with that CPF/CNPJ (the first), or nothing.
Result<std::optional<InsuredRecord>> findInsuredByCpf(Db& db, const QString& cpf);

/// A loaded proposal with the names its keys stand for (empty when a key names nothing).
struct LoadedProposal
{
    int code = 0;
    QString produto, proposta, contrato, seguradora, vendedor, produtor, supervisor, status,
        administradora, tipo;
    std::optional<QDate> producao, efetivacao;
    double premium = 0;
    double com1 = 0;
    int vidas = 0;
    InsuredRecord insured;
};
Result<std::optional<LoadedProposal>> loadIndividualProposal(Db& db, int code);

/// Name of a profession / an entity by code, or nothing.
Result<std::optional<QString>> professionName(Db& db, int code);
Result<std::optional<QString>> entityName(Db& db, int code);

/// The consultation tab's options.
enum class ProposalSearch { Proposta, Contrato, Nome, CnpjCpf, StatusProp, Geral };

/// Proposals of every line whose seller, insurer, product and insured exist, ordered by
/// proposal number, with the columns codigo, nomesegurado, proposta, contrato, producao,
/// efetivacao, apelido, fantasia, nome, operador, data_operacao. The text is bound, never
/// pasted into the statement.
Result<Rows> searchProposals(Db& db, ProposalSearch option, const QString& text);

/// Excluir: the audit row ("ADESÃO", "E"), then the proposal and its holder and dependant
/// links, in one transaction. History, receivables, ledger and insured rows stay.
Status deleteIndividualProposal(Db& db, int code, const QString& insuredName,
                                const QString& cpfText, const ProposalContext& context);

/// F3: sets the proposal's line code and clears its administrator.
Status changeProposalLine(Db& db, int code, const QString& tipo);

/// The documents of a proposal: PDF files of `folder` whose names begin with the six-digit
/// code, sorted by name.
QStringList dossierFiles(const QString& folder, int code);

} // namespace arvo
