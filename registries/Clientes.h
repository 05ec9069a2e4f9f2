#pragma once

// Clients and insurers (table clientes): the rules of the clients registry.

#include "core/Registry.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace arvo {

/// The registry as the search tab and the audit trail see it: rotina "CLIENTE".
const RegistryTable& clientesTable();

/// A client as typed on the data tab. Texts are stored as given (cut to their column widths);
/// document, CEP and telephones are digits only.
struct ClienteInput
{
    QString cnpjCpf;
    QString ieRg;
    QString nome;
    QString contato;
    QString fantasia;
    QString endereco;
    QString bairro;
    QString cidade;
    QString estado;
    QString cep;
    QString fone1;
    QString fone2;
    QString fone3;
    QString sexo;                  ///< "M", "F" or empty
    std::optional<QDate> dtnasc;
    QString email;
    QString homepage;
    QString obs;                   ///< at most 100 characters are stored
    std::optional<double> taxaPME; ///< reais; nothing when the field is empty
    std::optional<double> taxaInd;
};

/// A required field that Gravar found empty: the field's column and its message.
struct MissingField
{
    QString column;
    QString message;
};

/// The required fields in the order Gravar checks them (document, name, address, district,
/// city), each after trimming blanks; the first empty one, or nothing.
std::optional<MissingField> missingClienteField(const ClienteInput& input);

/// The key of a client whose document is exactly `cnpjCpf`, or nothing.
Result<std::optional<qint64>> findClienteByDocument(Db& db, const QString& cnpjCpf);

/// Whether a document typed into a new record must be checked for a duplicate: 11 (CPF) or
/// 14 (CNPJ) characters.
bool documentHasKnownLength(const QString& cnpjCpf);

/// Gravar of a new client: inserts the row (cadastro = `today`; an empty discount or birth
/// date stays NULL) and writes the audit row "I" with the new key. Returns the key.
Result<qint64> insertCliente(Db& db, const ClienteInput& input, const QDate& today,
                             const QString& currentUser);

/// Gravar of a change: updates every editable column of row `key` (an empty discount is
/// stored as 0, an empty birth date as the zero date) and writes the audit row "A".
Status updateCliente(Db& db, qint64 key, const ClienteInput& input, const QString& currentUser);

/// The refusal message when the client still has receivables ("Cliente com Movimentação"),
/// or nothing when it may be deleted. Proposals naming it as insurer are not checked.
Result<std::optional<QString>> clienteInUse(Db& db, qint64 key);

/// Excluir: the audit row "E" (historico = name, favorecido = key, obs = document), then the
/// row, in one transaction.
Status deleteCliente(Db& db, qint64 key, const QString& name, const QString& cnpjCpf,
                     const QString& currentUser);

/// The one-client card of Relatório: its title and its lines (label, value). A document of
/// fewer than 12 characters prints the natural-person card, any other the legal-person card.
struct ClienteCard
{
    QString title;
    QList<QPair<QString, QString>> lines;
};
ClienteCard clienteCard(const Row& cliente);

} // namespace arvo
