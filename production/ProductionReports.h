#pragma once

#include "production/ProductionFilter.h"

#include <QList>
#include <QString>

namespace arvo {

/// The fields of the sales-map screens, as typed or chosen (names, not codes).
struct SalesMapRequest
{
    DateRange cadastro; ///< individual map only
    DateRange producao;
    DateRange vigencia;
    QString seguradora;
    QString produto;
    QString vendedor;
    QString produtor;
    QString supervisor;
    QString status;
    QString administradora;
};

/// What a report run found: its composed title, its rows and the totals of its summary line.
struct ProductionReport
{
    QString title;
    Rows rows;
    qint64 count = 0;   ///< listed proposals (the summary's "QTD"/"Propostas")
    double total = 0;   ///< the summed amount
    qint64 lives = 0;   ///< summed lives (PME: health lives)
    qint64 lives2 = 0;  ///< PME: summed dental lives
};

/// The individual/adhesion sales map, analytic: every non-PME proposal with its seller,
/// insurer, product and insured, its producer's nickname as `repasse` (empty without one).
/// Columns: codigo, proposta, vendedor, produtor, producao, efetivacao, vlrcomissionado, vidas,
/// apelido, fantasia, nome, nomesegurado, fone1, cnpj_cpf, email, repasse. Ordered by production.
/// A name that is not registered is refused with its message.
Result<ProductionReport> individualSalesMap(Db& db, const SalesMapRequest& request);
/// The synthetic individual map: count and premium per insurer of the individual plans ("02"),
/// highest premium first. Columns qtd, total, fantasia.
Result<ProductionReport> individualSalesSummary(Db& db, const SalesMapRequest& request);

/// The PME sales map, analytic (line "01"; without a status, status 7 is left out). Extra
/// columns: repasse (producer's trade name), repasseapelido, supervisor, titulares (the
/// proposal's holder rows). Ordered by production and proposal number.
Result<ProductionReport> pmeSalesMap(Db& db, const SalesMapRequest& request);
/// The synthetic PME map: count, premium and lives (every age band) per insurer; `lives` of the
/// result is the overall health + dental lives.
Result<ProductionReport> pmeSalesSummary(Db& db, const SalesMapRequest& request);

/// The fields of the general production screen.
struct GeneralRequest
{
    DateRange period;
    bool byEffective = false; ///< "Efetivação" instead of "Produção"
    QString vendedor;
    QString seguradora;
    QString filial;
    QString canal;
    QString origem;
};

/// The general summary: one row per line code with tipo, produto (the line's name), qtd, total,
/// meta (the goal of the period end's month, null without one), percentual (qtd / goal x 100,
/// 0 without a goal or with a goal of 0). An empty period start is refused with
/// "Preencha o Período!".
Result<ProductionReport> generalProduction(Db& db, const GeneralRequest& request);

/// The auto/RE/consortium report's fields.
struct AutoRequest
{
    enum Line { Auto, Re, Consorcio } line = Auto;
    DateRange producao;
    DateRange vigencia;
    QString seguradora;
    QString filial;
    QString vendedor;
    QString status; ///< one of autoStatusItems(), or empty
};
QStringList autoStatusItems();

/// The listing of auto, RE or consortium proposals, ordered by production and proposal.
Result<ProductionReport> autoListing(Db& db, const AutoRequest& request);
/// Count and premium per insurer, highest premium first.
Result<ProductionReport> autoSummary(Db& db, const AutoRequest& request);

} // namespace arvo
