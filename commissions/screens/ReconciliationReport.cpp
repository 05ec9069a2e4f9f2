/*
 * Turns a Reconciliation into three outputs: flat rows named by kColumns, a landscape report
 * definition grouped by insurer, and a workbook. reconciliationRows supplies the fields that the
 * report's columns and group callbacks read. Each insurer's group footer recomputes its totals
 * from those rows. The summary and the workbook's totals instead take the insurer and office
 * totals already held in the Reconciliation. The chart is built from a copy of rec captured by
 * value, so it does not depend on the caller keeping its Reconciliation alive.
 */
#include "commissions/screens/ReconciliationReport.h"

#include "core/InputHelpers.h"
#include "platform/report/Charts.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo {

namespace {

// Field names in the order reconciliationRows fills each QVariantList, so a value's position must
// match its name here. "producao" is carried in the rows but has no column in the report.
const QStringList kColumns{QStringLiteral("seguradora"), QStringLiteral("situacao"),
                           QStringLiteral("doc"),        QStringLiteral("parc"),
                           QStringLiteral("vencto"),     QStringLiteral("esperado"),
                           QStringLiteral("recebido"),   QStringLiteral("diferenca"),
                           QStringLiteral("importacao"), QStringLiteral("linha"),
                           QStringLiteral("producao")};

QString totalsText(const QString& name, double expected, double received, double difference)
{
    return QStringLiteral("%1    Esperado: %2    Recebido: %3    Diferença: %4")
        .arg(name, moneyForDisplay(expected), moneyForDisplay(received), moneyForDisplay(difference));
}

// Labels each status by casting 0 to 4 to ReconciliationStatus and reading counts at the same
// index, so it relies on five statuses numbered from zero.
QString countsText(const ReconciliationTotals& t)
{
    QStringList parts;
    for (int s = 0; s < 5; ++s)
        parts << QStringLiteral("%1: %2").arg(reconciliationStatusText(ReconciliationStatus(s))).arg(t.counts[s]);
    return parts.join(QStringLiteral("    "));
}

QString missingText(const Reconciliation& rec)
{
    return rec.missingStatements.isEmpty()
               ? QStringLiteral("Extratos não recebidos: nenhum")
               : QStringLiteral("Extratos não recebidos: ") + rec.missingStatements.join(QStringLiteral(", "));
}

} // namespace

QString reconciliationTitle(const QDate& month, const QString& insurer)
{
    QString title = QStringLiteral("Conciliação de Comissões - ") + month.toString(QStringLiteral("MM/yyyy"));
    if (!insurer.isEmpty())
        title += QStringLiteral(" - Seguradora: ") + insurer;
    return title;
}

Rows reconciliationRows(const Reconciliation& rec)
{
    QList<QVariantList> values;
    values.reserve(rec.lines.size());
    // Optional values become a null QVariant: an invalid due date, and an import run, sheet row or
    // proposal that is not above zero. The report then prints an empty cell instead of a zero or a
    // bad date.
    for (const ReconciliationLine& l : rec.lines)
        values << QVariantList{l.insurerName,
                               reconciliationStatusText(l.status),
                               l.doc,
                               l.installment,
                               l.due.isValid() ? QVariant(l.due) : QVariant(),
                               l.expected,
                               l.received,
                               l.difference,
                               l.importRun > 0 ? QVariant(l.importRun) : QVariant(),
                               l.sheetRow > 0 ? QVariant(l.sheetRow) : QVariant(),
                               l.proposal > 0 ? QVariant(l.proposal) : QVariant()};
    return report::rowsOf(kColumns, values);
}

QChart* reconciliationChart(const Reconciliation& rec)
{
    QStringList names;
    report::BarSeries expected{QStringLiteral("Esperado"), {}};
    report::BarSeries received{QStringLiteral("Recebido"), {}};
    // One category per entry of rec.insurers, in that order. Both series are filled in the same
    // pass, so each insurer's Esperado and Recebido bars stay paired.
    for (const ReconciliationTotals& t : rec.insurers) {
        names << t.name;
        expected.values << t.expected;
        received.values << t.received;
    }
    return report::barChart(QStringLiteral("Esperado x Recebido por Seguradora"), names,
                            {expected, received}, QStringLiteral("R$"));
}

report::ReportDef reconciliationReport(const QString& title, const Reconciliation& rec)
{
    using report::Align;
    using report::Column;
    using report::Mask;
    report::ReportDef def;
    def.title = title;
    def.orientation = QPageLayout::Landscape;
    // Builds a Column from a heading (UTF-8, for the accents) and a field name (Latin-1), with the
    // position and width taken as given. The trailing {} leaves the last member defaulted.
    auto column = [](const char* heading, const char* field, double x, double width, Mask mask,
                     Align align) {
        return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, width, mask, align, {}};
    };
    def.columns = {
        column("Seguradora", "seguradora", 0, 55, Mask::Text, Align::Left),
        column("Situação", "situacao", 56, 32, Mask::Text, Align::Left),
        column("Proposta", "doc", 89, 38, Mask::Text, Align::Left),
        column("Parc", "parc", 128, 10, Mask::Integer, Align::Right),
        column("Vencimento", "vencto", 141, 20, Mask::Date, Align::Left),
        column("Esperado", "esperado", 162, 25, Mask::Money, Align::Right),
        column("Recebido", "recebido", 188, 25, Mask::Money, Align::Right),
        column("Diferença", "diferenca", 214, 25, Mask::Money, Align::Right),
        column("Importação", "importacao", 242, 18, Mask::Integer, Align::Right),
        column("Linha", "linha", 262, 15, Mask::Integer, Align::Right),
    };
    report::Group group;
    // Rows are grouped, and the group is headed, by the insurer name, so lines of one insurer must
    // share the same seguradora text.
    group.key = [](const Row& r) { return r["seguradora"].toString(); };
    group.header = [](const Row& r) { return r["seguradora"].toString(); };
    group.footer = [](const QList<Row>& rows) {
        double expected = 0;
        double received = 0;
        double difference = 0;
        for (const Row& r : rows) {
            expected += r["esperado"].toDouble();
            received += r["recebido"].toDouble();
            // Only rows with something expected add to the difference. For example, rows (esperado
            // 100, recebido 90, diferenca -10) and (esperado 0, recebido 50, diferenca 50) give
            // Esperado 100, Recebido 140 and Diferença -10.
            if (r["esperado"].toDouble() != 0)
                difference += r["diferenca"].toDouble();
        }
        return totalsText(QStringLiteral("Total ") + rows.first()["seguradora"].toString(), expected,
                          received, difference);
    };
    def.group = group;
    // Ignores the rows it is given. It prints three lines from rec: the office totals, the count
    // per status and the insurers whose statements are missing.
    def.summary = [rec](const Rows&) {
        return totalsText(rec.office.name, rec.office.expected, rec.office.received,
                          rec.office.difference) +
               QLatin1Char('\n') + countsText(rec.office) + QLatin1Char('\n') + missingText(rec);
    };
    // The chart is added only when there are insurer totals. It is built when the figure callback
    // runs, not here.
    if (!rec.insurers.isEmpty())
        def.figures << report::chartFigure([rec] { return reconciliationChart(rec); }, 100);
    return def;
}

// Writes the title in bold in row 1, and the bold headings in row 3. The lines start at row 4.
// After one blank row come the totals of each insurer and then the office, in the Esperado,
// Recebido and Diferença columns. After another blank row comes the missing-statements line. The
// result is that of save().
Status exportReconciliation(const QString& path, const QString& title, const Reconciliation& rec)
{
    WorkbookWriter w(path, QStringLiteral("Conciliação"));
    w.write(1, 1, title, true);
    const QStringList headings{QStringLiteral("Seguradora"), QStringLiteral("Situação"),
                               QStringLiteral("Proposta"),   QStringLiteral("Parcela"),
                               QStringLiteral("Vencimento"), QStringLiteral("Esperado"),
                               QStringLiteral("Recebido"),   QStringLiteral("Diferença"),
                               QStringLiteral("Importação"), QStringLiteral("Linha")};
    for (int c = 0; c < headings.size(); ++c)
        w.write(3, c + 1, headings[c], true);
    int row = 4;
    for (const ReconciliationLine& l : rec.lines) {
        w.write(row, 1, l.insurerName);
        w.write(row, 2, reconciliationStatusText(l.status));
        w.write(row, 3, l.doc);
        w.write(row, 4, l.installment);
        // As in the rows, an invalid date and an import run or sheet row that is not positive
        // leave the cell empty. The proposal is not written.
        if (l.due.isValid())
            w.write(row, 5, l.due);
        w.writeMoney(row, 6, l.expected);
        w.writeMoney(row, 7, l.received);
        w.writeMoney(row, 8, l.difference);
        if (l.importRun > 0)
            w.write(row, 9, l.importRun);
        if (l.sheetRow > 0)
            w.write(row, 10, l.sheetRow);
        ++row;
    }
    ++row;
    // A copy, so the office line can be appended after the insurers without changing rec.
    QList<ReconciliationTotals> totals = rec.insurers;
    totals << rec.office;
    for (const ReconciliationTotals& t : totals) {
        w.write(row, 1, t.name, true);
        w.writeMoney(row, 6, t.expected);
        w.writeMoney(row, 7, t.received);
        w.writeMoney(row, 8, t.difference);
        ++row;
    }
    ++row;
    w.write(row, 1, missingText(rec));
    w.setColumnWidth(1, 30);
    w.setColumnWidth(2, 18);
    w.setColumnWidth(3, 18);
    return w.save();
}

} // namespace arvo
