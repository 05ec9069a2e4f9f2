/*
 * Defines the landscape statement listing: eight columns placed in millimetres across the page,
 * and a closing line that counts the rows and totals two money fields. The rows passed to the
 * report must carry the field names used here. Rows without a field add zero to the totals.
 */
#include "commissions/screens/StatementListingReport.h"

#include "core/InputHelpers.h"

namespace arvo {

report::ReportDef statementListingReport(const QString& title)
{
    using report::Align;
    using report::Column;
    using report::Mask;
    report::ReportDef def;
    def.title = title;
    def.orientation = QPageLayout::Landscape;
    // A4 landscape: 277 mm between the margins.
    auto column = [](const char* heading, const char* field, double x, double width, Mask mask,
                     Align align) {
        return Column{
            QString::fromUtf8(heading), QString::fromLatin1(field), x, width, mask, align, {}};
    };
    // The columns run left to right without overlap. The last one ends at 250 + 27 = 277, the full
    // printable width.
    def.columns = {
        column("Data Pagto", "data_pgto", 0, 20, Mask::Date, Align::Left),
        column("Valor Doc.", "valor_doc", 21, 25, Mask::Money, Align::Right),
        column("Parcela", "parcela", 49, 13, Mask::Integer, Align::Right),
        column("Proposta / Apólice", "apolice", 66, 38, Mask::Text, Align::Left),
        column("Valor Base", "valor_base", 105, 25, Mask::Money, Align::Right),
        column("Data Baixa", "data_baixa", 134, 20, Mask::Date, Align::Left),
        column("Nome", "nome", 156, 92, Mask::Text, Align::Left),
        column("Valor Comis.", "vlrcomissionado", 250, 27, Mask::Money, Align::Right),
    };
    // Only valor_doc and valor_base are totalled. For example, two rows with valor_doc 100 and
    // 50.5 give "Linhas: 2" and a Valor Doc. total of 150.5, formatted by moneyForDisplay.
    def.summary = [](const Rows& rows) {
        double doc = 0;
        double base = 0;
        for (const Row& r : rows) {
            doc += r["valor_doc"].toDouble();
            base += r["valor_base"].toDouble();
        }
        return QStringLiteral("Linhas: %1        Total Valor Doc.: %2        Total Valor Base: %3")
            .arg(rows.size())
            .arg(moneyForDisplay(doc), moneyForDisplay(base));
    };
    return def;
}

} // namespace arvo
