#pragma once

#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace arvo {

/// Filters of the supplier and seller listing; empty ones do not filter.
struct SupplierFilter
{
    bool producersOnly = false; ///< sellers only (`funcao` holding "VEND")
    int month = 0;              ///< birthday month 1..12, 0 any
    QString branch;             ///< "CE", "MA", "PI" filter the state; another text a branch name
    QString repasse;            ///< a producer's nickname
};

/// The branch entries before the branch names: states.
QStringList supplierStates();

/// Every matching row of `fornecedores` by name, with the producer's nickname as `repasse_apelido`.
/// A nickname that is no producer gives the Error "Repasse não Localizado!".
Result<Rows> supplierListing(Db& db, const SupplierFilter& filter);

struct ClientFilter
{
    int month = 0;          ///< birthday month, 0 any
    bool emailOnly = false; ///< "Lista de E-mail": clients with an e-mail only
};

/// The matching rows of `seguros_clientes` by name.
Result<Rows> clientListing(Db& db, const ClientFilter& filter);

} // namespace arvo
