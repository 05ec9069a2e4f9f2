/*
 * Builds two payment reports as `ReportDef` values. The detail report is landscape and grouped by
 * producer, with each group on its own page and a footer giving credit, debit and amount to
 * receive. The summary report groups by producer with per-group totals and a grand total. Group
 * callbacks supply the key, a header built from a row and a footer built from the group's rows.
 * Local `sum` helpers add one column across rows for those footers and summaries.
 */
#include "commissions/screens/PaymentReports.h"

#include "core/InputHelpers.h"

namespace arvo {

namespace {

using report::Align;
using report::Column;
using report::Mask;

/// "0.00" as the statement shows rates and discounts: a comma, no thousands separator; empty
/// when there is no value.
QString rate(const QVariant& value)
{
    // Null gives an empty cell; otherwise every dot in the two-decimal text becomes a comma, so
    // "7.50" shows as "7,50".
    if (value.isNull())
        return {};
    return plainTwoDecimals(value.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Adds one column over the given rows; the column name is converted from Latin-1 on each row.
double sum(const QList<Row>& rows, const char* column)
{
    double total = 0;
    for (const Row& r : rows)
        total += r[QString::fromLatin1(column)].toDouble();
    return total;
}

// Lets the report summary, which receives `Rows`, reuse the list version.
double sum(const Rows& rows, const char* column)
{
    return sum(rows.rows, column);
}

QString cnpjText(const QString& digits)
{
    // Only a 14-digit string is punctuated, e.g. 12345678000190 becomes 12.345.678/0001-90; any
    // other length is returned unchanged.
    if (digits.size() != 14)
        return digits;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.left(2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4),
             digits.mid(12, 2));
}

} // namespace

report::ReportDef paymentDetailReport(const QDate& paymentDate)
{
    report::ReportDef def;
    def.title = QStringLiteral("Data do Pagamento: ") +
                paymentDate.toString(QStringLiteral("dd/MM/yyyy"));
    def.orientation = QPageLayout::Landscape;
    def.fontPoints = 7.5;
    def.columns = {
        Column{QStringLiteral("Data"), QStringLiteral("data"), 0, 17, Mask::Date, Align::Left, {}},
        Column{QStringLiteral("Segurado"), QStringLiteral("nome"), 18, 52, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("CIA"), QStringLiteral("fantasia"), 71, 26, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Com. %"), {}, 98, 12, Mask::Text, Align::Right,
               [](const Row& r) { return rate(r["comissao"]); }},
        Column{QStringLiteral("Desc."), {}, 111, 13, Mask::Text, Align::Right,
               [](const Row& r) { return rate(r["desconto"]); }},
        Column{QStringLiteral("Prêmio"), QStringLiteral("premio"), 125, 20, Mask::Money, Align::Right, {}},
        Column{QStringLiteral("Parc"), QStringLiteral("parcelas"), 146, 8, Mask::Integer, Align::Center, {}},
        Column{QStringLiteral("Proposta"), QStringLiteral("proposta"), 155, 22, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Crédito"), QStringLiteral("credito"), 178, 20, Mask::Money, Align::Right, {}},
        Column{QStringLiteral("Débito"), QStringLiteral("debito"), 199, 20, Mask::Money, Align::Right, {}},
        Column{QStringLiteral("Histórico"), QStringLiteral("historico"), 221, 40, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Recebido"), QStringLiteral("recebido"), 262, 15, Mask::Text, Align::Center, {}},
    };
    report::Group group;
    // Groups are keyed by the producer code; header and footer read the bank and name fields from
    // the group's rows.
    group.key = [](const Row& r) { return r["produtor"].toString(); };
    group.header = [](const Row& r) {
        const QString kind = r["tipocc"].toString() == QLatin1String("S")
                                 ? QStringLiteral("Corrente")
                                 : QStringLiteral("Poupança");
        // Two header lines: the payee name, then the bank, branch, account kind ("S" is Corrente,
        // otherwise Poupança) and number.
        return QStringLiteral("Repasse: ") + r["repasse_nome"].toString() +
               QStringLiteral("\nBanco: ") + r["banco"].toString() +
               QStringLiteral("     Agência: ") + r["agencia"].toString() +
               QStringLiteral("     Conta: ") + kind + QStringLiteral("     Nº: ") +
               r["cc"].toString();
    };
    group.footer = [](const QList<Row>& rows) {
        const double credit = sum(rows, "credito");
        const double debit = sum(rows, "debito");
        // The footer reads the name and CNPJ from the group's first row, so it needs a non-empty
        // group.
        const Row& first = rows.first();
        // The amount to receive is credit minus debit: 500.00 credited and 120.00 debited shows
        // 380.00.
        return QStringLiteral("Total:   Crédito ") + moneyForDisplay(credit) +
               QStringLiteral("   Débito ") + moneyForDisplay(debit) + QLatin1Char('\n') +
               first["repasse_nome"].toString() + QStringLiteral(" - CNPJ: ") +
               cnpjText(first["repasse_cnpj"].toString()) +
               QStringLiteral("        Valor a Receber: ") + moneyForDisplay(credit - debit);
    };
    // Each producer starts a new page.
    group.newPage = true;
    def.group = group;
    return def;
}

report::ReportDef paymentSummaryReport(const QString& title)
{
    report::ReportDef def;
    def.title = title;
    def.columns = {
        Column{QStringLiteral("Seguradora"), QStringLiteral("fantasia"), 5, 80, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Prêmio"), QStringLiteral("premio"), 90, 30, Mask::Money, Align::Right, {}},
        Column{QStringLiteral("Crédito"), QStringLiteral("credito"), 122, 30, Mask::Money, Align::Right, {}},
        Column{QStringLiteral("Débito"), QStringLiteral("debito"), 154, 30, Mask::Money, Align::Right, {}},
    };
    report::Group group;
    group.key = [](const Row& r) { return r["produtor"].toString(); };
    // The summary groups by the same producer key, labelled by `nome`.
    group.header = [](const Row& r) {
        return QStringLiteral("Corretor: ") + r["nome"].toString();
    };
    group.footer = [](const QList<Row>& rows) {
        return QStringLiteral("Total:   Prêmio ") + moneyForDisplay(sum(rows, "premio")) +
               QStringLiteral("   Crédito ") + moneyForDisplay(sum(rows, "credito")) +
               QStringLiteral("   Débito ") + moneyForDisplay(sum(rows, "debito"));
    };
    def.group = group;
    // The grand total runs over every row; "Total à Pagar" is total credit less total debit.
    def.summary = [](const Rows& rows) {
        const double credit = sum(rows, "credito");
        const double debit = sum(rows, "debito");
        return QStringLiteral("Total Geral:   Prêmio ") + moneyForDisplay(sum(rows, "premio")) +
               QStringLiteral("   Crédito ") + moneyForDisplay(credit) +
               QStringLiteral("   Débito ") + moneyForDisplay(debit) +
               QStringLiteral("\nTotal à Pagar: ") + moneyForDisplay(credit - debit);
    };
    return def;
}

} // namespace arvo
