/*
 * Builds the listing of retorno rows behind the report, its title, and an eight-column workbook
 * export of those rows. statementListing picks rows either by a cent-level difference between base
 * and commissioned value or by the obs markers the import writes, then orders them.
 * statementExportHeadings fixes the column order that exportStatementListing writes.
 * exportStatementListing takes the rows statementListing returns and reads them by column name.
 */
#include "commissions/StatementListing.h"

#include "commissions/StatementImport.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo {

Result<Rows> statementListing(Db& db, const StatementListingRequest& request)
{
    // Some selected columns (fatura, obs, valor_desc, perc) are not written by the export; it
    // reads only the eight columns it needs, by name.
    QString sql = QStringLiteral(
        "SELECT codigo, data_pgto, valor_doc, valor_base, data_baixa, apolice, parcela, fatura, "
        "obs, nome, vlrcomissionado, valor_desc, perc FROM retorno ");
    Params params;
    if (request.divergences) {
        // Amounts are floats: a difference below a cent is no divergence.
        sql += QStringLiteral("WHERE ROUND(valor_base, 2) <> ROUND(vlrcomissionado, 2) ");
    } else {
        // The markers are bound from the constants the import uses, so the listing matches exactly
        // the obs text the import stored.
        sql += QStringLiteral("WHERE obs IN (:o, :n) ");
        params.insert(QStringLiteral("o"), kNotFound);
        params.insert(QStringLiteral("n"), kNegativeAmount);
    }
    // codigo comes last so rows with the same apolice and parcela keep a fixed order.
    sql += request.byName ? QStringLiteral("ORDER BY nome, apolice, parcela, codigo")
                          : QStringLiteral("ORDER BY apolice, parcela, codigo");
    return db.select(sql, params);
}

QString statementListingTitle(bool divergences, const QString& insurer)
{
    QString title = divergences ? QStringLiteral("Relatório de Valores Divergentes: Valor Base X "
                                                 "Valor Comissionado")
                                : QStringLiteral("Relatório de Comissões");
    // A name of spaces only adds nothing; any other name is appended as given, untrimmed.
    if (!insurer.trimmed().isEmpty())
        title += QStringLiteral(" - Seguradora: ") + insurer;
    return title;
}

// The order here must match the column numbers 1 to 8 that exportStatementListing writes the
// values to.
QStringList statementExportHeadings()
{
    return {QStringLiteral("Data Pagto"),   QStringLiteral("Valor Base"),
            QStringLiteral("Valor Comis."), QStringLiteral("Data Baixa"),
            QStringLiteral("Valor Doc."),   QStringLiteral("Proposta / Apólice"),
            QStringLiteral("Parcela"),      QStringLiteral("Nome")};
}

namespace {

// Gives a null variant for an empty date, so the cell is left blank rather than showing a
// placeholder date.
QVariant dateOrEmpty(const QVariant& v)
{
    const QDate d = v.toDate();
    // The zero date reads back invalid; 30/12/1899 stands for an empty date too.
    if (!d.isValid() || d == QDate(1899, 12, 30))
        return {};
    return d;
}

} // namespace

Status exportStatementListing(const QString& path, const Rows& rows)
{
    WorkbookWriter w(path);
    const QStringList headings = statementExportHeadings();
    // Headings go in row 1, and workbook columns are 1-based.
    for (int c = 0; c < headings.size(); ++c)
        w.write(1, c + 1, headings[c], true);
    // There is one width per heading; the loop bound of 8 must stay equal to the headings' count.
    const double widths[] = {12, 14, 14, 12, 14, 22, 9, 45};
    for (int c = 0; c < 8; ++c)
        w.setColumnWidth(c + 1, widths[c]);
    // Data starts in row 2, under the headings.
    int r = 2;
    for (const Row& row : rows) {
        w.write(r, 1, dateOrEmpty(row["data_pgto"]));
        w.writeMoney(r, 2, row["valor_base"].toDouble());
        w.writeMoney(r, 3, row["vlrcomissionado"].toDouble());
        w.write(r, 4, dateOrEmpty(row["data_baixa"]));
        w.writeMoney(r, 5, row["valor_doc"].toDouble());
        w.write(r, 6, row["apolice"].toString());
        // toInt() gives 0 for a parcela that is not numeric.
        w.write(r, 7, row["parcela"].toInt());
        w.write(r, 8, row["nome"].toString());
        ++r;
    }
    return w.save();
}

} // namespace arvo
