#pragma once

#include "production/ProductionFilter.h"
#include "production/CurvaAbcTable.h"
#include "production/ProductionReports.h"

#include <QList>

namespace arvo {

/// The ABC class cut-offs, in cumulative percent of the ranking's total.
struct AbcCutoffs
{
    double a = 80;
    double b = 95;
};

/// The class of each ranked row, in order: "A" while the cumulative share including the row is
/// at most `a` percent (the first row is always "A"), "B" up to `b`, "C" after. Also the
/// cumulative percentages. An all-zero ranking is all "C".
struct AbcClasses
{
    QStringList classes;
    QList<double> cumulative;
};
AbcClasses abcClasses(const QList<double>& values, AbcCutoffs cutoffs = {});

/// The ranked rows with two more columns: `acumulado` (cumulative percent) and `classe`, by the
/// values of `valueColumn`.
Rows withAbcClasses(const Rows& rows, const QString& valueColumn, AbcCutoffs cutoffs = {});

/// The fields of the individual and PME ranking screens.
struct AbcRankingRequest
{
    DateRange period;
    bool byEffective = false;   ///< "Efetivação"
    bool bySeller = false;      ///< "Produtor" (sellers) instead of "Repasse" (producers)
    QString produtor;
    QString vendedor;
    QString seguradora;
    QString status;
    QString supervisor;
    QString administradora;
};

/// The ranking: columns vendedor (the code), fantasia (the name), total, tvidas, highest total
/// first; `total` and `lives` of the result are the column sums (`count` the ranked rows).
/// Both dates are required ("Preencha o Período!").
Result<ProductionReport> individualAbcRanking(Db& db, const AbcRankingRequest& request);
/// The same over PME proposals, lives = health + dental lives.
Result<ProductionReport> pmeAbcRanking(Db& db, const AbcRankingRequest& request);

/// The "Curva ABC" option of the general production screen.
struct GeneralAbcRequest
{
    enum Mode { ByValue, ByLives, TotalsOnly } mode = ByValue;
    DateRange period;
    bool byEffective = false;
    QString seguradora;
    QString filial;
    QString vendedor;
};

/// The per-seller, per-line production the run writes into `curvaabc`, computed in one query.
Result<QList<CurvaAbcLine>> generalAbcLines(Db& db, const GeneralAbcRequest& request,
                                            QString* title = nullptr);

/// Runs the option: rebuilds `curvaabc` (or, with TotalsOnly, recomputes the totals of the rows
/// left by the previous run) and reads it back, all under the table's lock. Rows as
/// readCurvaAbc(); the title is empty for TotalsOnly (the screen keeps its previous one).
Result<ProductionReport> generalAbc(Db& db, const GeneralAbcRequest& request);

} // namespace arvo
