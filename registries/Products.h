#pragma once

// Products (`produtos`): each tied to an insurer (`clientes.codigo` in `seguradora`) and
// chosen by name in the proposal screens (`seguros.produto`).

#include "core/Registry.h"
#include "platform/db/Db.h"

#include <QLocale>
#include <QStringList>

#include <optional>

namespace arvo {

/// `produtos`, audited as "PRODUTOS".
RegistryTable productsTable();

/// Every client's trade name, in table order (the "Seguradora" drop-down).
Result<QStringList> productInsurerNames(Db& db);

/// The client whose trade name is `fantasia`; nothing when none is.
Result<std::optional<qint64>> insurerByName(Db& db, const QString& fantasia);

/// Every product with its insurer's trade name in `seguradora_nome` (empty when `seguradora`
/// is 0 or less, or unknown), ordered by that name and then the product name.
Result<Rows> productRows(Db& db);

/// Gravar: a new product (no `key`: audit row "I", then the row) or a change of the product
/// `key` (no audit row). Fails with "Seguradora não Cadastrada!" when no client has the trade
/// name `insurer`. Returns the product's key.
Result<qint64> saveProduct(Db& db, std::optional<qint64> key, const QString& name,
                           const QString& insurer, const QString& user);

/// The refusal when a proposal uses the product, or nothing when it may go.
Result<std::optional<QString>> productInUse(Db& db, qint64 key);

/// Excluir: audit row "E" and the deletion, both or neither.
Status deleteProduct(Db& db, qint64 key, const QString& name, const QString& user);

/// The commission typed in the input box, read with the decimal separator of `locale`; an
/// empty text is 0, a text that is not a number is an error.
Result<double> commissionFromText(const QString& text, const QLocale& locale = QLocale());

/// Stores the product's commission (percent).
Status setProductCommission(Db& db, qint64 key, double commission);

} // namespace arvo
