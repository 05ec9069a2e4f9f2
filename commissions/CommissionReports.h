#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arvo {

/// One seller's result of the call-centre run, summed over the lines of the month.
struct CallCenterLine
{
    int vendedor = 0;
    QString nome;
    int lives = 0;
    int boleto = 0;
    int card = 0;
    double amount = 0;
};

/// "Gerar Comissão Call Center": for each goal row of the start date's month (lines "01" and
/// "02"; others have no pricing rule and are skipped), pays every seller of the branch per
/// life, replaces that seller's credit of the month and line in this branch's ledger (owner
/// `repasse` = the seller), writes the audit rows, and rebuilds `curvaabc` with the ranking.
/// The ledger writes are one transaction. Returns the ranking, highest amount first.
Result<QList<CallCenterLine>> runCallCenterCommissions(Db& db, const QDate& start, const QDate& end,
                                                       const QString& branch, const QString& user,
                                                       const Progress& progress = {});

/// The brokerage's split of one auto/RE/consortium/life proposal.
struct AutoReSplit
{
    double comissao = 0, produtor = 0, imposto = 0, gerente = 0, corretora = 0;
};
AutoReSplit autoReSplit(double premium, double comA, double descA, double txadm, double comGA);

/// The general listing's shares of one proposal.
struct GeneralShares
{
    double p1 = 0, p2 = 0, p3 = 0, corretora2 = 0, corretora3 = 0, imposto = 0;
};
GeneralShares generalShares(double premium, double com2, double com3);

/// Filters of the two listings; names as chosen (empty for none; unknown names are refused).
struct CommissionListingFilter
{
    QDate start, end;
    QString seguradora;
    QString vendedor;   ///< general listing only
    QString tipo;       ///< auto/RE listing: "03", "04", "06" or "07"
};
Result<Rows> commissionGeneralRows(Db& db, const CommissionListingFilter& f);
Result<Rows> autoReRows(Db& db, const CommissionListingFilter& f);
/// How many listed proposals the auto/RE rate refresh would change.
Result<qint64> countAutoReRateChanges(Db& db, const CommissionListingFilter& f);
/// Sets com1 of every listed proposal from its schedule row (0 when none), in one statement.
Result<qint64> refreshAutoReRates(Db& db, const CommissionListingFilter& f);

} // namespace arvo
