/*
 * Prints one client as a two-column card. clienteCard supplies the title and the label/value
 * lines, and each pair becomes one row of the columns "rotulo" and "valor".
 */
#include "registries/screens/ClienteReport.h"

#include "registries/Clientes.h"

namespace arvo {

report::Report clienteReport(const Row& cliente, const QDateTime& printedAt)
{
    const ClienteCard card = clienteCard(cliente);
    report::ReportDef def;
    def.title = card.title;
    def.pageCount = false;
    def.productFooter = true;
    def.fontPoints = 10;
    def.detailHeight = 6;
    // The label column is 45 wide from 0 and the value starts at 47, leaving a two-unit gap. Both
    // columns have no heading text.
    def.columns = {
        report::Column{QString(), QStringLiteral("rotulo"), 0, 45, report::Mask::Text,
                       report::Align::Left, {}},
        report::Column{QString(), QStringLiteral("valor"), 47, 143, report::Mask::Text,
                       report::Align::Left, {}},
    };
    QList<QVariantList> values;
    // The card's line order is kept, so the printout follows clienteCard exactly.
    for (const auto& [label, value] : card.lines)
        values.append(QVariantList{label, value});
    return report::Report(def, report::rowsOf({QStringLiteral("rotulo"), QStringLiteral("valor")},
                                              values),
                          printedAt);
}

} // namespace arvo
