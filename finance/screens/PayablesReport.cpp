/*
 * Builds the payables report and its workbook export from one request, in two shapes that
 * listsPayments chooses from the filter. One shape lists payments, with paid, interest, discount
 * and value columns, and the other lists documents. payableColumns defines the columns once, so
 * the print and the export share headings and fields. payablesTitle gives both the same title, and
 * money totals are summed in whole cents before formatting.
 */
#include "finance/screens/PayablesReport.h"

#include "core/InputHelpers.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo {

namespace {

QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

qint64 sumCents(const Rows& rows, const QString& field)
{
    qint64 total = 0;
    for (const Row& r : rows)
        total += qRound64(r.value(field).toDouble() * 100.0);
    return total;
}

QString sumText(const Rows& rows, const char* field)
{
    return moneyForDisplay(sumCents(rows, QString::fromLatin1(field)) / 100.0);
}

report::Column column(const char* heading, const char* field, double x, double width,
                      report::Mask mask, report::Align align = report::Align::Left)
{
    return {QString::fromUtf8(heading), QString::fromLatin1(field), x, width, mask, align, {}};
}

QList<report::Column> payableColumns(const PayablesReportRequest& request)
{
    using report::Align;
    using report::Mask;
    // Both layouts fill the 277 mm of a landscape page: the payments layout ends at 255 + 22, and
    // the documents layout ends at 153 + 124.
    if (listsPayments(request.filter))
        return {column("Fornecedor", "nome", 0, 58, Mask::Text),
                column("Pagto", "pgto", 59, 17, Mask::Date),
                column("Vlr Pago", "valorpago", 77, 22, Mask::Money, Align::Right),
                column("Documento", "doc", 101, 26, Mask::Text),
                column("Observação", "obs", 128, 70, Mask::Text),
                column("Vencto", "vencto", 199, 17, Mask::Date),
                column("Juros", "juros", 217, 18, Mask::Money, Align::Right),
                column("Desc", "desconto", 236, 18, Mask::Money, Align::Right),
                column("Valor", "valor", 255, 22, Mask::Money, Align::Right)};
    return {column("Fornecedor", "nome", 0, 60, Mask::Text),
            column("Documento", "doc", 61, 28, Mask::Text),
            column("Emissão", "emissao", 90, 17, Mask::Date),
            column("Valor R$", "valor", 108, 24, Mask::Money, Align::Right),
            column("Vencto", "vencto", 134, 17, Mask::Date),
            column("Observação", "obs", 153, 124, Mask::Text)};
}

} // namespace

QString payablesTitle(const PayablesReportRequest& r)
{
    const PayableFilter& f = r.filter;
    // The account goes into the title only when the filter names one and a name was supplied for
    // it; either alone adds nothing.
    const bool withAccount = !f.plconta.trimmed().isEmpty() && !r.accountName.isEmpty();
    if (listsPayments(f)) {
        QString title = QStringLiteral("Documentos Pagos em ") + dmy(f.paidFrom) +
                        QStringLiteral(" à ") + dmy(f.paidTo);
        if (withAccount)
            title += QStringLiteral(" - Empresa: ") + r.accountName;
        return title;
    }
    QString title = QStringLiteral("Relatório Documentos à Pagar");
    // Options other than Due and Overdue add no suffix.
    if (f.option == PayableOption::Due)
        title += QStringLiteral(" - à Vencer");
    else if (f.option == PayableOption::Overdue)
        title += QStringLiteral(" - Vencidos");
    if (withAccount)
        title += QStringLiteral(" da Empresa: ") + r.accountName;
    return title;
}

report::ReportDef payablesReport(const PayablesReportRequest& request)
{
    report::ReportDef def;
    def.title = payablesTitle(request);
    def.orientation = QPageLayout::Landscape;
    def.footerLines = {QStringLiteral("VELMOR FINANCEIRO")};
    def.columns = payableColumns(request);
    // Payments get a labelled total row with a sum under each money column, keyed by field name.
    // Documents get a single line with the value total.
    if (listsPayments(request.filter)) {
        def.summary = [](const Rows&) { return QStringLiteral("Total Geral"); };
        def.summaryCells = [](const Rows& rows) {
            return QHash<QString, QString>{{QStringLiteral("valorpago"), sumText(rows, "valorpago")},
                                           {QStringLiteral("juros"), sumText(rows, "juros")},
                                           {QStringLiteral("desconto"), sumText(rows, "desconto")},
                                           {QStringLiteral("valor"), sumText(rows, "valor")}};
        };
    } else {
        def.summary = [](const Rows& rows) {
            return QStringLiteral("Total Geral . . . : ") + sumText(rows, "valor");
        };
    }
    return def;
}

Status exportPayables(const QString& path, const PayablesReportRequest& request, const Rows& rows)
{
    const QList<report::Column> columns = payableColumns(request);
    QStringList headings;
    for (const report::Column& c : columns)
        headings << c.heading;
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        QVariantList line;
        // Cells follow the report's columns, so the workbook matches the print. Date-masked values
        // are converted to QDate, while null ones stay null.
        for (const report::Column& c : columns) {
            const QVariant v = r.value(c.field);
            line << (c.mask == report::Mask::Date && !v.isNull() ? QVariant(v.toDate()) : v);
        }
        out.append(line);
    }
    return writeExport(path, payablesTitle(request), headings, out);
}

} // namespace arvo
