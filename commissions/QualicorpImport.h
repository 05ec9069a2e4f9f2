#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace arvo {

/// The sections of the administrator's lifetime-contract spreadsheet whose contracts were paid.
inline const QString kQualicorpPaid = QStringLiteral("Prêmio liquidado");
inline const QString kQualicorpRecovered = QStringLiteral("Inadimplente recuperado");

struct QualicorpImportRequest
{
    QString filePath;
    QDate creditDate;   ///< "Data Crédito": vencto of every receivable
    int branch = 0;     ///< empresas.codigo
    QString user;
    QDate today;        ///< audit date; the current date when invalid
    bool dryRun = false; ///< run everything, then roll it back
};

struct QualicorpImportOutcome
{
    int inserted = 0;
    int updated = 0;
    int ignored = 0;        ///< contract rows of the sections that were not paid
    QStringList skipped;    ///< one message per contract row whose insurer matches nothing
};

/// Reads the spreadsheet (from row 9 while column 6 holds text), then, in one transaction,
/// writes or updates the second-installment receivable of every contract of the paid sections.
/// Nothing is written when a cell it needs cannot be read or when the branch or date is missing.
Result<QualicorpImportOutcome> importQualicorp(Db& db, const QualicorpImportRequest& request,
                                               const Progress& progress = {});

/// One line of "Documentos à Receber em: ...".
struct DueReceivable
{
    int parc = 0;
    QString doc;
    double value = 0;   ///< liquido
    int client = 0;
    QDate emission;
    QDate due;
    QString insurer;    ///< clientes.fantasia
    QString seller;     ///< the proposal's seller, empty when no proposal matches
};

/// The receivables of `branch` due on `date`.
Result<QList<DueReceivable>> receivablesDueOn(Db& db, const QDate& date, int branch);

/// The branches' names (empresas.fantasia), sorted.
Result<QStringList> qualicorpBranchNames(Db& db);

/// The spreadsheets "Vital*" of `folder` (xls, xlsx, ods), sorted by name.
QStringList lifetimeStatementFiles(const QString& folder);

/// The code of the branch whose fantasia is `name`; an Error "Filial não Cadastrada!" otherwise.
Result<int> qualicorpBranch(Db& db, const QString& name);

} // namespace arvo
