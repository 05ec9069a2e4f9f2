#pragma once

// The brokerage's head office and branches (`empresas`). Other tables refer to a branch by its
// key; receivables carry it in `docreceber.empresa`.

#include "core/Registry.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace arvo {

/// `empresas`, ordered by name, audited as "EMPRESAS".
RegistryTable companiesTable();

/// The columns the companies screen writes, in the order of its update.
const QStringList& companyColumns();

/// A document of 11 (CPF) or 14 (CNPJ) digits; no check digits are verified.
bool companyDocumentLengthOk(const QString& document);

/// Whether a company already has this CNPJ/CPF.
Result<bool> companyDocumentExists(Db& db, const QString& document);

/// Gravar: inserts (no `key`; `cadastro` = `today`) or updates the company from `values`
/// (column -> text; missing columns are stored empty, texts are cut to their column widths),
/// and writes the audit row "I" or "A" (historico = name, favorecido = key, obs = CNPJ/CPF);
/// both or neither. Returns the company's key.
Result<qint64> saveCompany(Db& db, std::optional<qint64> key, const QVariantMap& values,
                           const QString& user, QDate today);

/// The refusal when receivables belong to the company, or nothing when it may go.
Result<std::optional<QString>> companyInUse(Db& db, qint64 key);

/// Excluir: writes the audit row "E" and deletes the company, both or neither.
Status deleteCompany(Db& db, qint64 key, const QString& name, const QString& document,
                     const QString& user);

} // namespace arvo
