/*
 * Lays out two ledger reports as `ReportDef` values: a producer's account statement and a payment
 * report. Rate columns render through `twoDecimals` via a text callback, while money columns use
 * `Mask::Money`. Summary callbacks sum credits and debits over the rows they are given when drawn.
 * `ledgerStatement` binds the statement layout to its rows and print time as a `Report`, and
 * `writeLedgerStatementPdf` writes that `Report` out.
 */
#include "commissions/screens/LedgerStatementReport.h"

#include "core/InputHelpers.h"

#include <QLocale>

namespace arvo {

using report::Align;
using report::Column;
using report::Mask;

namespace {

Column rate(const QString& heading, const QString& field, double x, double width)
{
    Column c{heading, field, x, width, Mask::Text, Align::Right, {}};
    // `field` is captured by value so each cell reads its own column; the mask is `Text` because
    // this callback supplies the finished string.
    c.text = [field](const Row& r) { return twoDecimals(r[field]); };
    return c;
}

Column money(const QString& heading, const QString& field, double x, double width)
{
    return Column{heading, field, x, width, Mask::Money, Align::Right, {}};
}

double sumOf(const Rows& rows, const QString& field)
{
    double total = 0;
    for (const Row& r : rows)
        total += r[field].toDouble();
    return total;
}

} // namespace

// A null value gives an empty cell rather than "0,00".
QString twoDecimals(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Brazilian locale with grouping off: 12.5 becomes "12,50" and 1234.5 becomes "1234,50".
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    brazil.setNumberOptions(QLocale::OmitGroupSeparator);
    return brazil.toString(value.toDouble(), 'f', 2);
}

report::ReportDef ledgerStatementReport(const LedgerStatementHeader& h)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    report::ReportDef def;
    def.title = QStringLiteral("Extrato de Conta de ") + h.start.toString(format) +
                QStringLiteral(" à ") + h.end.toString(format);
    def.orientation = QPageLayout::Landscape;
    // The standard header is off; the producer and bank lines below the title take its place.
    def.standardHeader = false;
    def.productFooter = true;
    def.footerStamp = true;
    def.headerLines = {QStringLiteral("Repasse: ") + h.producerNickname,
                       QStringLiteral("Banco: ") + h.banco + QStringLiteral("      Agência: ") +
                           h.agencia + QStringLiteral("      Conta: ") + h.conta};
    // Landscape A4 less the margins leaves 277 mm.
    def.columns = {
        Column{QStringLiteral("Data"), QStringLiteral("data"), 0, 18, Mask::Date, Align::Left, {}},
        Column{QStringLiteral("Segurado"), QStringLiteral("nome"), 19, 55, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("CIA"), QStringLiteral("fantasia"), 75, 30, Mask::Text, Align::Left, {}},
        rate(QStringLiteral("Com."), QStringLiteral("comissao"), 106, 12),
        rate(QStringLiteral("Desc."), QStringLiteral("desconto"), 119, 14),
        money(QStringLiteral("Prêmio"), QStringLiteral("premio"), 134, 20),
        rate(QStringLiteral("Taxa"), QStringLiteral("taxa"), 155, 12),
        Column{QStringLiteral("Parc"), QStringLiteral("parcelas"), 168, 9, Mask::Integer, Align::Right, {}},
        Column{QStringLiteral("Histórico"), QStringLiteral("historico"), 179, 44, Mask::Text, Align::Left, {}},
        money(QStringLiteral("Entrada"), QStringLiteral("credito"), 224, 17),
        money(QStringLiteral("Saída"), QStringLiteral("debito"), 242, 17),
        money(QStringLiteral("Saldo"), QStringLiteral("saldo"), 260, 17),
    };
    // The label is fixed; the amounts come from `summaryCells`.
    def.summary = [](const Rows&) { return QStringLiteral("Total:"); };
    def.summaryCells = [](const Rows& rows) {
        QHash<QString, QString> cells;
        cells.insert(QStringLiteral("credito"), moneyForDisplay(sumOf(rows, QStringLiteral("credito"))));
        cells.insert(QStringLiteral("debito"), moneyForDisplay(sumOf(rows, QStringLiteral("debito"))));
        // The balance is the running `saldo` of the last row, not a sum; the guard avoids `last()`
        // on an empty list, so an empty statement shows no balance.
        if (!rows.isEmpty())
            cells.insert(QStringLiteral("saldo"),
                         moneyForDisplay(rows.rows.last()[QStringLiteral("saldo")].toDouble()));
        return cells;
    };
    return def;
}

report::Report ledgerStatement(const LedgerStatementHeader& header, const Rows& rows,
                               const QDateTime& printedAt)
{
    return report::Report(ledgerStatementReport(header), rows, printedAt);
}

Status writeLedgerStatementPdf(const QString& path, const LedgerStatementHeader& header,
                               const Rows& rows, const QDateTime& printedAt)
{
    return ledgerStatement(header, rows, printedAt).writePdf(path);
}

report::ReportDef ledgerPaymentReport(const LedgerPaymentHeader& h)
{
    report::ReportDef def;
    def.title = QStringLiteral("Data do Pagamento: ") + h.paymentDate;
    def.productFooter = true;
    // A `tipocc` of "S" prints "Corrente"; any other value, including empty, prints "Poupança".
    def.headerLines = {
        QStringLiteral("Repasse: ") + h.producerName,
        QStringLiteral("Banco: ") + h.banco + QStringLiteral("      Agência: ") + h.agencia +
            QStringLiteral("      Conta: ") +
            (h.tipocc == QStringLiteral("S") ? QStringLiteral("Corrente")
                                             : QStringLiteral("Poupança")) +
            QStringLiteral("      Nº: ") + h.conta};
    // Portrait A4 less the margins leaves 190 mm.
    def.columns = {
        Column{QStringLiteral("Data"), QStringLiteral("data"), 0, 17, Mask::Date, Align::Left, {}},
        Column{QStringLiteral("Segurado"), QStringLiteral("nome"), 18, 44, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("CIA"), QStringLiteral("fantasia"), 63, 24, Mask::Text, Align::Left, {}},
        rate(QStringLiteral("Com. %"), QStringLiteral("comissao"), 88, 11),
        rate(QStringLiteral("Desc."), QStringLiteral("desconto"), 100, 12),
        money(QStringLiteral("Prêmio"), QStringLiteral("premio"), 113, 18),
        rate(QStringLiteral("Taxa"), QStringLiteral("taxa"), 132, 10),
        Column{QStringLiteral("Parc"), QStringLiteral("parcelas"), 143, 8, Mask::Integer, Align::Right, {}},
        Column{QStringLiteral("Proposta"), QStringLiteral("proposta"), 152, 19, Mask::Text, Align::Left, {}},
        money(QStringLiteral("Valor"), QStringLiteral("debito"), 172, 18),
    };
    def.summary = [](const Rows&) { return QStringLiteral("Total:"); };
    // Only debits are totalled, because the payment report's single amount column is the debit.
    def.summaryCells = [](const Rows& rows) {
        QHash<QString, QString> cells;
        cells.insert(QStringLiteral("debito"), moneyForDisplay(sumOf(rows, QStringLiteral("debito"))));
        return cells;
    };
    return def;
}

} // namespace arvo
