/*
 * Turns prepared financial figures into printable reports, a spreadsheet export and bar charts.
 * statementReport and chartAccountsReport copy each line into value lists whose order matches the
 * field names given to rowsOf and the ReportDef columns. summaryReport first flattens the
 * management summary through summaryFigures and ageingFigures and groups the rows by section.
 * exportStatement reads payable remarks, writes an audit row and only then writes the file.
 * Summary amounts are integers that the charts divide by 100 to plot in reais.
 */
#include "finance/screens/FinancialReports.h"

#include "core/Audit.h"
#include "core/InputHelpers.h"
#include "platform/report/Charts.h"
#include "platform/sheet/WorkbookWriter.h"

namespace arvo {

using report::Align;
using report::Column;
using report::Mask;

namespace {

/// A column with every member given (the text function when `text` is set).
Column col(const QString& heading, const QString& field, double x, double width, Mask mask = Mask::Text,
           report::Align align = report::Align::Left, std::function<QString(const Row&)> text = {})
{
    // The Column is built by position, so the argument order must follow the declaration order of
    // Column's members.
    return Column{heading, field, x, width, mask, align, std::move(text)};
}

// This single date format serves both the period in titles and the summary's position date.
const QString kDate = QStringLiteral("dd/MM/yyyy");

} // namespace

QString statementTitle(const QDate& from, const QDate& to, const QString& conta,
                       const QString& accountName)
{
    const QString period = QStringLiteral("Período: ") + from.toString(kDate) + QStringLiteral(" à ")
                           + to.toString(kDate);
    // An empty conta gives the plural title, with no account code or name.
    if (conta.isEmpty())
        return QStringLiteral("Relatório - Contas Corrente - ") + period;
    return QStringLiteral("Relatório - Conta Corrente - ") + conta + QStringLiteral(" - ") + accountName
           + QStringLiteral(" - ") + period;
}

report::Report statementReport(const AccountStatement& st, const QString& title)
{
    QList<QVariantList> values;
    values.reserve(st.lines.size());
    for (const AccountLine& l : st.lines)
        values.append({l.data, l.historico, l.doc, l.debito, l.credito, l.saldo, l.conta});
    report::ReportDef def;
    def.title = title;
    def.orientation = QPageLayout::Landscape;
    // The opening balance is printed with a dot and two decimals, e.g. 1234.5 gives "1234.50",
    // unlike the totals, which go through moneyForDisplay.
    def.headerLines = {QStringLiteral("Saldo Anterior R$. . . . . . . . . . : ")
                       + QString::number(st.opening, 'f', 2)};
    def.columns = {
        col(QStringLiteral("Data"), QStringLiteral("data"), 0, 20, Mask::Date),
        col(QStringLiteral("Historico"), QStringLiteral("historico"), 21, 110),
        col(QStringLiteral("Documento"), QStringLiteral("doc"), 132, 30),
        col(QStringLiteral("Saída"), QStringLiteral("debito"), 163, 25, Mask::Money, Align::Right),
        col(QStringLiteral("Entrada"), QStringLiteral("credito"), 189, 25, Mask::Money, Align::Right),
        col(QStringLiteral("Saldo"), QStringLiteral("saldo"), 215, 30, Mask::Money, Align::Right),
        col(QStringLiteral("Conta"), QStringLiteral("conta"), 250, 20),
    };
    // The totals are copied into locals, so the lambda below carries the numbers themselves and
    // not a reference to st.
    const double credit = st.totalCredit, debit = st.totalDebit;
    // The summary line carries only a label and the credit and debit totals; the balance column
    // gets no total.
    def.summary = [](const Rows&) { return QStringLiteral("Total Geral"); };
    def.summaryCells = [credit, debit](const Rows&) {
        return QHash<QString, QString>{{QStringLiteral("credito"), moneyForDisplay(credit)},
                                       {QStringLiteral("debito"), moneyForDisplay(debit)}};
    };
    return report::Report(def,
                          report::rowsOf({QStringLiteral("data"), QStringLiteral("historico"),
                                          QStringLiteral("doc"), QStringLiteral("debito"),
                                          QStringLiteral("credito"), QStringLiteral("saldo"),
                                          QStringLiteral("conta")},
                                         values));
}

Status exportStatement(Db& db, const QString& path, const AccountStatement& st, const QString& title,
                       const QString& user)
{
    // A debit's description is completed with the remark of the payable it paid.
    auto remarks = db.select(QStringLiteral(
        "SELECT doc, valorpago, obs FROM docpagar WHERE valorpago IS NOT NULL AND obs <> ''"));
    // If the query fails, the function returns before any audit row is written.
    if (!remarks)
        return remarks.error();
    QHash<QString, QString> remarkOf;
    // The key is doc plus the paid amount in whole cents, e.g. doc "123" paid 150.5 gives
    // "123|15050", so tiny floating-point differences still match. When two payables share both,
    // insert() keeps the remark of the row read last.
    for (const Row& r : *remarks)
        remarkOf.insert(r.value(0).toString() + u'|' + QString::number(qRound64(r.value(1).toDouble() * 100)),
                        r.value(2).toString());
    QList<QVariantList> rows;
    rows.reserve(st.lines.size());
    for (const AccountLine& l : st.lines) {
        QString historico = l.historico;
        // Only debit lines are matched, since the remarks come from payables.
        if (l.debito > 0) {
            const QString key = l.doc + u'|' + QString::number(qRound64(l.debito * 100));
            if (remarkOf.contains(key))
                historico += u' ' + remarkOf.value(key);
        }
        // A zero credit or debit becomes an empty cell. Unlike the printed statement, the export
        // adds docorigem and leaves out the running balance.
        rows.append({l.data, historico, l.doc, l.docorigem, l.credito ? QVariant(l.credito) : QVariant(),
                     l.debito ? QVariant(l.debito) : QVariant(), l.conta});
    }
    AuditEntry audit;
    audit.stamp = AuditStamp::now();
    audit.operador = user;
    audit.rotina = QStringLiteral("REL FLUXO CAIXA");
    audit.operacao = QStringLiteral("R");
    audit.historico = QStringLiteral("FLUXO DE CAIXA GERADO PARA ENVIO A CONTABILIDADE");
    // The audit row is written before the file: a failed audit stops the export, while a failed
    // file write leaves the audit row in place.
    if (auto w = writeAudit(db, audit, AuditWay::DirectInsert); !w)
        return w;
    return writeExport(path, title,
                       {QStringLiteral("Data"), QStringLiteral("Histórico"), QStringLiteral("Documento"),
                        QStringLiteral("Doc. Origem"), QStringLiteral("Entrada"), QStringLiteral("Saída"),
                        QStringLiteral("Conta")},
                       rows);
}

QList<QStringList> summaryFigures(const ManagementSummary& s)
{
    const SummarySide& r = s.receivable;
    const SummarySide& p = s.payable;
    QList<QStringList> out;
    // Each line holds the label, the receivable amount and its share of the receivable total, the
    // payable amount and its share, and receivable minus payable.
    auto add = [&](const QString& label, qint64 rec, qint64 pag) {
        out.append({label, summaryMoney(rec), summaryShare(rec, r.total()), summaryMoney(pag),
                    summaryShare(pag, p.total()), signedMoney(rec - pag)});
    };
    add(QStringLiteral("Vencidas"), r.overdue, p.overdue);
    add(QStringLiteral("Vencendo"), r.dueToday, p.dueToday);
    add(QStringLiteral("À Vencer"), r.ahead, p.ahead);
    add(QStringLiteral("Total"), r.total(), p.total());
    out.last()[2] = out.last()[4] = QString(); // a total is no share
    return out;
}

QList<QStringList> ageingFigures(const ManagementSummary& s)
{
    QList<QStringList> out;
    // There is one line per ageing band, with the receivable and then the payable amount, and no
    // shares or position.
    for (int b = 0; b < kAgeingBands; ++b)
        out.append({ageingBandLabel(b), summaryMoney(s.receivable.bands[b]),
                    summaryMoney(s.payable.bands[b])});
    return out;
}

QStringList cashFigures(const ManagementSummary& s)
{
    return {QStringLiteral("Caixa: ") + signedMoney(s.cash), QStringLiteral("Bancos: ") + signedMoney(s.banks)};
}

QChart* ageingChart(const ManagementSummary& s)
{
    QStringList bands;
    report::BarSeries rec{QStringLiteral("Contas à Receber"), {}};
    report::BarSeries pag{QStringLiteral("Contas à Pagar"), {}};
    for (int b = 0; b < kAgeingBands; ++b) {
        bands << ageingBandLabel(b);
        // Band amounts are divided by 100.0 so the bars are plotted in reais.
        rec.values << s.receivable.bands[b] / 100.0;
        pag.values << s.payable.bands[b] / 100.0;
    }
    return report::barChart(QStringLiteral("Vencidas por dias de atraso"), bands, {rec, pag},
                            QStringLiteral("R$"));
}

QChart* positionsChart(const ManagementSummary& s)
{
    const SummarySide& r = s.receivable;
    const SummarySide& p = s.payable;
    return report::barChart(
        QStringLiteral("Posição"),
        {QStringLiteral("Vencidas"), QStringLiteral("Vencendo"), QStringLiteral("À Vencer")},
        {{QStringLiteral("Contas à Receber"), {r.overdue / 100.0, r.dueToday / 100.0, r.ahead / 100.0}},
         {QStringLiteral("Contas à Pagar"), {p.overdue / 100.0, p.dueToday / 100.0, p.ahead / 100.0}}},
        QStringLiteral("R$"));
}

report::Report summaryReport(const ManagementSummary& s)
{
    QList<QVariantList> values;
    for (const QStringList& f : summaryFigures(s))
        values.append({QStringLiteral("Posição em ") + s.today.toString(kDate), f[0], f[1], f[2], f[3],
                       f[4], f[5]});
    for (const QStringList& f : ageingFigures(s))
        values.append({QStringLiteral("Vencidas por dias de atraso"), f[0], f[1], QString(), f[2],
                       QString(), QString()});
    report::ReportDef def;
    def.title = QStringLiteral("Resumo Financeiro");
    def.headerLines = {cashFigures(s).join(QStringLiteral("     "))};
    def.columns = {
        col(QString(), QStringLiteral("rotulo"), 0, 40),
        col(QStringLiteral("Contas à Receber"), QStringLiteral("receber"), 41, 32, Mask::Text, Align::Right),
        col(QStringLiteral("%"), QStringLiteral("preceber"), 74, 18, Mask::Text, Align::Right),
        col(QStringLiteral("Contas à Pagar"), QStringLiteral("pagar"), 93, 32, Mask::Text, Align::Right),
        col(QStringLiteral("%"), QStringLiteral("ppagar"), 126, 18, Mask::Text, Align::Right),
        col(QStringLiteral("Posição"), QStringLiteral("posicao"), 145, 35, Mask::Text, Align::Right),
    };
    // Both the group key and its caption are the section text in value 0, which no column prints.
    def.group = report::Group{[](const Row& r) { return r.value(0).toString(); },
                              [](const Row& r) { return r.value(0).toString(); },
                              {}, false};
    // The lambdas capture s by value, so the charts can be drawn after the caller's summary is
    // gone.
    def.figures = {report::chartFigure([s] { return ageingChart(s); }, 85),
                   report::chartFigure([s] { return positionsChart(s); }, 85)};
    return report::Report(def, report::rowsOf({QStringLiteral("secao"), QStringLiteral("rotulo"),
                                               QStringLiteral("receber"), QStringLiteral("preceber"),
                                               QStringLiteral("pagar"), QStringLiteral("ppagar"),
                                               QStringLiteral("posicao")},
                                              values));
}

QStringList monthNames()
{
    return {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
            QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
            QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
            QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
}

report::Report chartAccountsReport(const QList<ChartLine>& lines, int month)
{
    QList<QVariantList> values;
    values.reserve(lines.size());
    for (const ChartLine& l : lines)
        values.append({l.codigo, l.descricao, l.previous, l.credit, l.debit, l.current});
    report::ReportDef def;
    // month counts from 1. value() gives an empty name for a month outside 1..12 instead of
    // failing, e.g. 13 gives a title ending in "- ".
    def.title = QStringLiteral("Financeiro - Plano de Contas - ") + monthNames().value(month - 1);
    def.columns = {
        col(QStringLiteral("Código"), QStringLiteral("codigo"), 0, 18),
        col(QStringLiteral("Descrição"), QStringLiteral("descricao"), 19, 62),
        col(QStringLiteral("Saldo Anterior"), QStringLiteral("anterior"), 82, 26, Mask::Money, Align::Right),
        col(QStringLiteral("Entrada R$"), QStringLiteral("entrada"), 109, 24, Mask::Money, Align::Right),
        col(QStringLiteral("Saída R$"), QStringLiteral("saida"), 134, 24, Mask::Money, Align::Right),
        col(QStringLiteral("Saldo Atual"), QStringLiteral("atual"), 159, 30, Mask::Money, Align::Right),
    };
    return report::Report(def, report::rowsOf({QStringLiteral("codigo"), QStringLiteral("descricao"),
                                               QStringLiteral("anterior"), QStringLiteral("entrada"),
                                               QStringLiteral("saida"), QStringLiteral("atual")},
                                              values));
}

} // namespace arvo
