#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "production/SheetImport.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arvo {

/// One commission receivable a PME policy makes the brokerage expect.
struct PolicyReceivable
{
    int parc = 0;
    QDate vencto;
    double valor = 0;   ///< reais
    double liquido = 0; ///< reais
    bool received = false; ///< the first installment, received in full on the bank account
};

/// The receivables of a policy of `insurer` (its trade name, compared exactly): 65 for
/// "BRADESCO" (2 % from the 4th) and "SULAMÉRICA" (5 % from the 4th), 4 for "AMIL" (70 % from
/// the 2nd); none for any other insurer. `premium` is the proposal's commissioned amount.
QList<PolicyReceivable> policyReceivables(const QString& insurer, double premium,
                                          const QDate& effective);

/// Due date of installment n (1-based): the effective day, n - 1 months on; the 28th where that
/// day does not exist in the month.
QDate policyDueDate(const QDate& effective, int n);

struct PolicyImportRequest
{
    QString user;
    bool dryRun = false;
    Progress progress;
};

/// Writes each sheet row's policy number and dates into the matching PME proposal (data from
/// row 4 while column 1 is filled; 3 policy, 4 company name, 7 first payment, 8 effective date)
/// and creates its receivables once. Each row is written whole or not at all; rows without a
/// company name, with dates that are not dates, or that match no proposal are skipped and
/// reported. With dryRun everything runs and nothing is kept.
Result<SheetImportRun> importPolicies(Db& db, const Sheet& sheet, const PolicyImportRequest& request);

} // namespace arvo
