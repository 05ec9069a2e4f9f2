#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "production/SheetImport.h"

#include <QString>

#include <optional>

namespace arvo {

/// The code of the status new imported proposals take: the one named "IMPLANTADA", alone or
/// after its two-digit code ("06-IMPLANTADA"); nothing when none is registered.
Result<std::optional<int>> implantedStatus(Db& db);

struct PmeProposalImportRequest
{
    QString insurer;  ///< clientes.fantasia
    QString product;  ///< produtos.nome of an active product: rows without a product take it
    QString user;
    bool dryRun = false;
    Progress progress;
};

/// Creates the PME proposals of an administrator's sheet (data from row 3 while column 1 is
/// filled), with their companies; for a proposal already present only its producer is refreshed.
/// Each row is written whole or not at all; rows that cannot be imported are skipped and
/// reported. Refuses to start (Error, nothing written) when the insurer, the product or the
/// "IMPLANTADA" status is not registered.
Result<SheetImportRun> importPmeProposals(Db& db, const Sheet& sheet,
                                     const PmeProposalImportRequest& request);

struct PlatformImportRequest
{
    enum Kind { Proposals, Sellers } kind = Proposals;
    bool cleanBase = false; ///< Proposals: first delete every proposal and its holder links
    QString user;
    bool dryRun = false;
    Progress progress;
};

/// The platform export: option Proposals creates the "IMPLANTADA" rows' proposals, sellers and
/// insured persons (data from row 2 while column 7 holds a number above 0); option Sellers
/// creates sellers and producers (while column 1 is filled). Rows already present are reported
/// as "Cadastrada: NUMBER"; re-running a file creates nothing twice.
Result<SheetImportRun> importPlatform(Db& db, const Sheet& sheet, const PlatformImportRequest& request);

/// The Imperatriz base: counts the rows of insurer "BRADESCO" with column 55 filled, reporting
/// progress; writes nothing.
int scanImperatrizBase(const Sheet& sheet, const Progress& progress);

} // namespace arvo
