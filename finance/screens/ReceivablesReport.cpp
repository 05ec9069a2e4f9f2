/*
 * Builds the receivables reports. A grouped request gives a list of totals per insurer; otherwise
 * the report is a landscape document list with optional range lines, an optional break per
 * insurer, and a summary that can deduct a tax percentage. buildReceivablesReport runs the
 * matching query, pairs its rows with the definition from receivablesReport, and passes query
 * errors through. The file also exports the document rows to a workbook and draws a three-bar
 * chart of a period's total, paid and outstanding amounts.
 */
#include "finance/screens/ReceivablesReport.h"

#include "core/InputHelpers.h"
#include "platform/report/Charts.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLocale>

namespace arvo {

namespace {

QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString rangeText(const QDate& from, const QDate& to)
{
    return dmy(from) + QStringLiteral(" à ") + dmy(to);
}

bool hasRange(const QDate& from, const QDate& to)
{
    // A range counts only when both ends are valid dates; a half-filled range adds nothing to
    // titles or header lines.
    return from.isValid() && to.isValid();
}

QString percentText(double rate)
{
    // Uses Brazilian Portuguese and the shortest exact digits, so 6.5 prints as "6,5" and 10
    // prints as "10".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rate, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString receivablesTitle(const ReceivablesReportRequest& r)
{
    QString title;
    switch (r.filter.option) {
    case ReceivableOption::Overdue: title = QStringLiteral("Documentos à Receber - Vencidos"); break;
    case ReceivableOption::Due: title = QStringLiteral("Documentos à Receber - à Vencer"); break;
    case ReceivableOption::Open: title = QStringLiteral("Documentos à Receber - em Aberto"); break;
    case ReceivableOption::All: title = QStringLiteral("Documentos à Receber"); break;
    }
    // The name is added only when the filter selects by administrator and a name was supplied.
    if (r.filter.administrator && !r.administratorName.isEmpty())
        title += QStringLiteral(" - ") + r.administratorName;
    return title;
}

QString receivablesGroupedTitle(const ReceivablesReportRequest& r)
{
    QString title;
    switch (r.filter.option) {
    case ReceivableOption::Overdue:
        title = QStringLiteral("Relatório de Inadimplência por Seguradora");
        break;
    case ReceivableOption::Due: title = QStringLiteral("Relatório a Receber por Seguradora"); break;
    case ReceivableOption::Open:
        title = QStringLiteral("Relatório de Inadimplência e a Receber por Seguradora");
        break;
    case ReceivableOption::All: title = QStringLiteral("Relatório Geral por Seguradora"); break;
    }
    if (hasRange(r.filter.dueFrom, r.filter.dueTo))
        title += QStringLiteral(" - Vencimento em ") + rangeText(r.filter.dueFrom, r.filter.dueTo);
    if (r.filter.administrator && !r.administratorName.isEmpty())
        title += QStringLiteral(" - Administradora: ") + r.administratorName;
    return title;
}

QString receivablesSummary(const Rows& rows, std::optional<double> taxPercent)
{
    qint64 net = 0, paid = 0;
    // Values and payments are added in whole cents to avoid floating-point drift across many rows.
    for (const Row& r : rows) {
        net += qRound64(r.value(QStringLiteral("valor")).toDouble() * 100);
        paid += qRound64(r.value(QStringLiteral("valorpago")).toDouble() * 100);
    }
    QString text = QStringLiteral("Documentos: %1    Total Valor: %2    Total Vlr Pago: %3")
                       .arg(rows.size())
                       .arg(moneyForDisplay(net / 100.0), moneyForDisplay(paid / 100.0));
    if (taxPercent) {
        // Tax is taken on the amount paid, not on the total: a payment of 1000.00 at 6.5 gives
        // 65.00 tax and 935.00 as Valor Liquido.
        const double tax = paid / 100.0 * *taxPercent / 100.0;
        text += QStringLiteral("    Imposto: ") + percentText(*taxPercent) + QStringLiteral("% :") +
                u' ' + moneyForDisplay(tax) + QStringLiteral("    Valor Liquido: ") +
                moneyForDisplay(paid / 100.0 - tax);
    }
    return text;
}

report::ReportDef receivablesReport(const ReceivablesReportRequest& request)
{
    using report::Align;
    using report::Column;
    using report::Mask;
    auto column = [](const char* heading, const char* field, double x, double width, Mask mask,
                     Align align = Align::Left) {
        return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, width, mask, align, {}};
    };
    report::ReportDef def;
    // Grouped reports print one line per insurer and return here without setting landscape, unlike
    // the document list below.
    if (request.grouped) {
        def.title = receivablesGroupedTitle(request);
        def.headerLines = {QStringLiteral("Documentos à Receber")};
        def.columns = {column("Seguradora", "nome", 0, 140, Mask::Text),
                       column("Valor R$", "valor", 140, 40, Mask::Money, Align::Right)};
        def.summary = [](const Rows& rows) {
            qint64 total = 0;
            for (const Row& r : rows)
                total += qRound64(r.value(1).toDouble() * 100);
            return QStringLiteral("Total Geral: ") + moneyForDisplay(total / 100.0);
        };
        return def;
    }
    const ReceivableFilter& f = request.filter;
    def.title = receivablesTitle(request);
    def.orientation = QPageLayout::Landscape;
    QString sub;
    // Each fully set range adds its own phrase, in issue, due, paid order; the finished line is
    // trimmed once, which removes the leading space.
    if (hasRange(f.issuedFrom, f.issuedTo))
        sub += QStringLiteral(" Emitidos em ") + rangeText(f.issuedFrom, f.issuedTo);
    if (hasRange(f.dueFrom, f.dueTo))
        sub += QStringLiteral(" Vencimento em ") + rangeText(f.dueFrom, f.dueTo);
    if (hasRange(f.paidFrom, f.paidTo))
        sub += QStringLiteral(" Recebidos em ") + rangeText(f.paidFrom, f.paidTo);
    if (!sub.isEmpty())
        def.headerLines = {sub.trimmed()};
    // A4 landscape: 277 mm between the margins.
    def.columns = {
        column("Seguradora", "nome", 0, 34, Mask::Text),
        column("Segurado", "segurado", 35, 44, Mask::Text),
        column("Vendedor", "vendedor", 80, 24, Mask::Text),
        column("Repasse", "repasse", 105, 26, Mask::Text),
        column("Proposta", "doc", 132, 22, Mask::Text),
        column("Apólice", "nf", 155, 20, Mask::Text),
        column("Parc.", "parc", 176, 8, Mask::Integer, Align::Right),
        column("Emissão", "emissao", 186, 17, Mask::Date),
        column("Vencto", "vencto", 204, 17, Mask::Date),
        column("Valor", "valor", 221, 18, Mask::Money, Align::Right),
        column("Pagamento", "pgto", 241, 17, Mask::Date),
        column("Vlr Pago", "valorpago", 258, 19, Mask::Money, Align::Right),
    };
    // A break per insurer happens only when it is asked for and overdue180 is off. Rows are
    // grouped on the insurer name, and each group closes with its value total summed in cents.
    if (f.breakByInsurer && !f.overdue180)
        def.group = report::Group{
            [](const Row& r) { return r.value(QStringLiteral("nome")).toString(); },
            [](const Row& r) {
                return QStringLiteral("Seguradora: ") + r.value(QStringLiteral("nome")).toString();
            },
            [](const QList<Row>& rows) {
                qint64 total = 0;
                for (const Row& r : rows)
                    total += qRound64(r.value(QStringLiteral("valor")).toDouble() * 100);
                return QStringLiteral("Total da Seguradora: ") + moneyForDisplay(total / 100.0);
            },
            false};
    // The percent is copied into the lambda, so the summary does not depend on the request
    // outliving this call.
    const std::optional<double> tax = request.taxPercent;
    def.summary = [tax](const Rows& rows) { return receivablesSummary(rows, tax); };
    return def;
}

Result<report::Report> buildReceivablesReport(Db& db, const ReceivablesReportRequest& request)
{
    // Grouped requests use the per-insurer query, and any query error becomes the result's error.
    if (request.grouped) {
        auto rows = receivablesByInsurer(db, request.filter);
        if (!rows)
            return rows.error();
        return report::Report(receivablesReport(request), std::move(*rows));
    }
    ReceivableFilter filter = request.filter;
    // A copy of the filter gets withProposal set, which leaves the caller's request unchanged.
    filter.withProposal = true;
    auto consult = consultReceivables(db, filter);
    if (!consult)
        return consult.error();
    return report::Report(receivablesReport(request), std::move(consult->rows));
}

Status exportReceivables(const QString& path, const QString& title, const Rows& rows)
{
    // The twelve headings follow the order of the values appended below, so a column moved in one
    // list must move in the other.
    const QStringList headings{
        QStringLiteral("Seguradora"), QStringLiteral("Cliente"),  QStringLiteral("Repasse"),
        QStringLiteral("Vendedor"),   QStringLiteral("Proposta"), QStringLiteral("Apólice"),
        QStringLiteral("Parcela"),    QStringLiteral("Emissão"),  QStringLiteral("Valor"),
        QStringLiteral("Vencto"),     QStringLiteral("Pagamento"), QStringLiteral("Vlr Pago")};
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        // Dates become QDate so they are written as dates. An invalid payment date becomes a null
        // value, so unpaid documents get no payment date.
        const QDate pgto = r.value(QStringLiteral("pgto")).toDate();
        out.append({r.value(QStringLiteral("nome")), r.value(QStringLiteral("segurado")),
                    r.value(QStringLiteral("repasse")), r.value(QStringLiteral("vendedor")),
                    r.value(QStringLiteral("doc")), r.value(QStringLiteral("nf")),
                    r.value(QStringLiteral("parc")), r.value(QStringLiteral("emissao")).toDate(),
                    r.value(QStringLiteral("valor")), r.value(QStringLiteral("vencto")).toDate(),
                    pgto.isValid() ? QVariant(pgto) : QVariant(),
                    r.value(QStringLiteral("valorpago"))});
    }
    return writeExport(path, title, headings, out);
}

QChart* receivablesChart(const PeriodTotals& totals, const QDate& from, const QDate& to)
{
    // The three bars are the total, the paid amount and toReceive() of the totals, each labelled
    // with its share of the total.
    const double values[] = {totals.total, totals.paid, totals.toReceive()};
    const char* const names[] = {"Total Geral", "Total Pago", "Total à Receber"};
    const QColor colours[] = {QColor(Qt::green).darker(130), QColor(Qt::blue), QColor(Qt::red)};
    QList<report::BarSeries> series;
    for (int i = 0; i < 3; ++i) {
        // A total of 2000 and a payment of 1500 give 75.0, shown as "(75,0%)". A total of zero or
        // less gives 0.0 for all three bars, which avoids dividing by zero.
        const double share = totals.total > 0 ? values[i] / totals.total * 100.0 : 0.0;
        series.append({QString::fromUtf8(names[i]) + QStringLiteral(" (") +
                           QLocale(QLocale::Portuguese, QLocale::Brazil).toString(share, 'f', 1) +
                           QStringLiteral("%)"),
                       {values[i]}});
    }
    QChart* chart = report::barChart(QStringLiteral("Gráfico - Documentos à Receber no Périodo de : ") +
                                         rangeText(from, to),
                                     {QStringLiteral("R$")}, series);
    // Colours and value labels apply only if the first series is a bar series; its sets take
    // green, blue and red in order, at most three.
    if (const auto all = chart->series(); !all.isEmpty())
        if (auto* bars = qobject_cast<QBarSeries*>(all.first())) {
            const auto sets = bars->barSets();
            for (int i = 0; i < sets.size() && i < 3; ++i)
                sets[i]->setColor(colours[i]);
            bars->setLabelsVisible(true);
            bars->setLabelsFormat(QStringLiteral("@value"));
        }
    return chart;
}

} // namespace arvo
