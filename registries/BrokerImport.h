#pragma once

// Import of the `corretores` broker list into `fornecedores` as sellers.

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// A broker as it becomes a seller: punctuation removed from the CPF and the telephone
/// (digits only, at most 11), texts cut to the widths of fornecedores, the nickname the first
/// 20 characters of the name.
struct BrokerSeller
{
    QString cpf, rg, nome, endereco, bairro, fone1, email, apelido;
    std::optional<QDate> dtnasc; ///< empty when the stored date cannot be read
};

/// Cleans one `corretores` row.
BrokerSeller brokerSeller(const Row& corretor);

/// Creates a natural-person seller ("VENDEDOR", situação "A", SAO LUIS/MA, CEP 65000000) for
/// every broker whose CPF is not yet registered (a broker without CPF digits: whose name is not
/// yet registered). Running it twice imports each broker once. All or nothing: on an error
/// nothing is stored. Returns how many sellers were created. No audit row is written.
Result<int> importBrokers(Db& db, const Progress& progress = {});

} // namespace arvo
