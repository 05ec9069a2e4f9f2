#pragma once

// Producers, sellers, suppliers and employees: the `fornecedores` registry.
//
// `empresa` holds the seller's branch (empresas.codigo): the production and commission
// reports read it that way, and only the branch assignment writes it. The producer a person
// is paid through ("Repasse", a legal-person row of this table) lives in `repasse`, so saving
// the general data never overwrites a branch and assigning a branch never loses a Repasse.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace arvo {

/// How the search tab finds people.
enum class ProducerSearch { Codigo, Nome, Fantasia, Cnpj, Cpf, Geral };

/// The search tab's query. Código matches the key (a text that is not a number finds
/// nothing), Nome and Fantasia anywhere in the column, CNPJ and CPF the whole number (its
/// digits); Geral lists every row ordered by name.
Result<Rows> searchProducers(Db& db, ProducerSearch option, const QString& text);

/// One row by its key; empty when it is gone.
Result<std::optional<Row>> loadProducer(Db& db, qint64 key);

/// The key of a person with this CNPJ or CPF (digits), if any.
Result<std::optional<qint64>> producerByCnpj(Db& db, const QString& cnpj);
Result<std::optional<qint64>> producerByCpf(Db& db, const QString& cpf);

/// The document a receipt takes from a person: the CPF of a natural person (`tipo` "F"),
/// the CNPJ otherwise.
QString producerDocument(const Row& row);

/// The "Repasse" choices: the `apelido` of every legal person, in table order (empty ones
/// left out).
Result<QStringList> repasseNames(Db& db);
/// The key of the row with this `apelido`; empty when none.
Result<std::optional<qint64>> producerByApelido(Db& db, const QString& apelido);
/// The `apelido` of the row `key`; empty text when `key` is below 1 or the row is gone.
Result<QString> apelidoOf(Db& db, qint64 key);

/// The columns Gravar writes, as the data tabs hold them. Texts are stored as given (cut to
/// their column widths); dates and counts are left empty (NULL) when missing.
struct ProducerData
{
    QString tipo, cnpj, ie, im, cpf, rg, orgaoemissor;
    QString nome, fantasia, contato, endereco, bairro, cidade, estado, cep;
    QString fone1, fone2, fone3, email, homepage, apelido, funcao, situacao;
    QString banco, agencia, cc, sexo, obs;
    bool tipocc = false;       ///< "S"/"N"
    bool pagarvital = false;   ///< 1 / NULL
    bool debencargos = false;  ///< 1 / NULL
    std::optional<QDate> dtnasc;
    qint64 repasse = 0;        ///< fornecedores.codigo of the Repasse; 0 for none
    QString inss_pis, departamento, pai, mae, cnh, planosaude, ctps;
    std::optional<int> nfilhos, ndependentes;
    std::optional<QDate> dtadmissao, dtdemissao, dtcnh;
    double salario = 0;        ///< reais
    double premio = 0;         ///< reais
    bool com2setorPME = false; ///< "S"/"N"
};

/// Gravar: inserts (`key` empty) or updates the row, then writes the audit row (rotina
/// "FORNECEDOR", "I" or "A", the name, the key), all or nothing. Salary and bonus are written
/// only when `writePay` (a user of R.H. level 5, or any insert); otherwise the stored ones stay.
/// `empresa` (the branch), `planoconta` and `contacontabil` are never touched. Returns the key.
Result<qint64> saveProducer(Db& db, std::optional<qint64> key, const ProducerData& data,
                            bool writePay, const QString& user);

/// Why a person may not be deleted: "Fornecedor com Movimentação" when a proposal names them
/// as seller or producer, a payable as supplier, or a ledger row as its owner; nothing when
/// the row is free.
Result<std::optional<QString>> producerInUse(Db& db, qint64 key);

/// Excluir: audit row "E" (obs = CNPJ + " " + CPF) and the deletion, all or nothing.
Status deleteProducer(Db& db, qint64 key, const QString& user);

/// Outcome of copying a person into the clients.
enum class ClientCopy { Inserted, AlreadyThere };

/// "Cliente": copies the stored row `key` into `clientes` (document = CNPJ when there is one,
/// else CPF, with I.E. or R.G.), unless a client already has that document (or, for a person
/// without any document, that name). Writes the audit row "CLIENTE" "I" with
/// "Cliente Inserido Via Cad. Fornecedor".
Result<ClientCopy> copyProducerToClient(Db& db, qint64 key, const QString& user);

} // namespace arvo
