#pragma once

#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace arvo {

/// What "Relatório" lists from retorno.
struct StatementListingRequest
{
    bool divergences = false; ///< lines whose base differs from the commissioned value (analysis)
    bool byName = false;      ///< ordered by name instead of proposal and installment
};

/// The lines of the last import that matched no proposal ("NÃO LOC.") or carry a negative
/// amount ("VALOR NEGATIVO", left for booking by hand), or after an analysis
/// the lines whose base differs from the commissioned value (compared in cents). Columns:
/// codigo, data_pgto, valor_doc, valor_base, data_baixa, apolice, parcela, fatura, obs, nome,
/// vlrcomissionado, valor_desc, perc.
Result<Rows> statementListing(Db& db, const StatementListingRequest& request);

/// "Relatório de Comissões" or, for divergences, "Relatório de Valores Divergentes: Valor Base
/// X Valor Comissionado"; followed by " - Seguradora: " + insurer when one is chosen.
QString statementListingTitle(bool divergences, const QString& insurer);

/// The headings of the spreadsheet export, in column order.
QStringList statementExportHeadings();

/// Writes the listing as a workbook: the headings in row 1, one line per row from row 2 (dates
/// as dates, amounts as numbers with two decimals, the installment as an integer). Nothing is on
/// disk when it fails.
Status exportStatementListing(const QString& path, const Rows& rows);

} // namespace arvo
