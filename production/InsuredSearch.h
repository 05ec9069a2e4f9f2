#pragma once

#include "platform/db/Db.h"

#include <QString>

namespace arvo {

/// How the insured look-up finds rows of seguros_clientes.
enum class InsuredSearchBy { Nome, CnpjCpf, Geral };

/// The insured look-up: by name anywhere in `nome`, by the whole stored document (bare digits;
/// a partial or masked document finds nothing), or every insured; ordered by name. Returns
/// codigo, cnpj_cpf, nome, endereco, bairro, cep, cidade, estado, email, fone1, fone2.
Result<Rows> searchInsured(Db& db, InsuredSearchBy by, const QString& text);

/// The insured's name, or nothing when no insured has `code`.
Result<std::optional<QString>> insuredName(Db& db, qint64 code);

} // namespace arvo
