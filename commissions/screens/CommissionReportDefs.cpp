/*
 * Describes the commission report layouts as `ReportDef` values. Small helpers build text, number
 * and computed columns, each placed by an x offset and a width. `base` sets the title, the
 * orientation and the product footer. Computed columns recompute a share or a split from each
 * row's premium (`vlrcomissionado`) and rates whenever a cell is drawn. The summary callbacks of
 * the general and Auto/RE reports capture totals worked out up front from the rows passed in. The
 * call-centre summary instead sums the rows it is given at render time. `callCenterRows` turns
 * ranking lines into `Rows` that share one column-name index.
 */
#include "commissions/screens/CommissionReportDefs.h"

#include "core/InputHelpers.h"

#include <functional>

namespace arvo {

namespace {

using report::Align;
using report::Column;
using report::Mask;

// Headings are decoded as UTF-8 because they carry accented letters; field names are plain ASCII,
// so Latin-1 is enough.
Column text(const char* heading, const char* field, double x, double w)
{
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, Mask::Text,
                  Align::Left, {}};
}

// Numbers are right-aligned and default to the money mask; counts such as lives pass
// `Mask::Integer`.
Column number(const char* heading, const char* field, double x, double w, Mask mask = Mask::Money)
{
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, mask, Align::Right, {}};
}

/// A money column computed from the row.
Column computed(const char* heading, const char* field, double x, double w,
                std::function<double(const Row&)> value)
{
    // The lambda captures `value` by copy, so the column keeps working after the caller's function
    // object is gone; each cell shows `moneyForDisplay` of the computed double.
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, Mask::Money,
                  Align::Right, [value](const Row& r) { return moneyForDisplay(value(r)); }};
}

QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

report::ReportDef base(const QString& title, bool landscape)
{
    report::ReportDef def;
    def.title = title;
    // Only these two orientations are used; true selects landscape, which the wide commission
    // listings need.
    def.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    def.productFooter = true;
    return def;
}

// Every computed share starts from this column; the general and Auto/RE totals sum it too.
double premium(const Row& r)
{
    return r["vlrcomissionado"].toDouble();
}

} // namespace

report::ReportDef callCenterRankingReport(const QDate& start, const QDate& end)
{
    report::ReportDef def = base(QStringLiteral("Comissão do Call Center do Período de ") + dmy(start)
                                     + QStringLiteral(" a ") + dmy(end),
                                 false);
    def.columns = {text("Produtor", "nome", 0, 110), number("Nº VIDAS", "indiv", 115, 25, Mask::Integer),
                   number("VLR. COMISSÃO", "pme", 145, 40)};
    // The label is fixed; the numbers come from `summaryCells`.
    def.summary = [](const Rows&) { return QStringLiteral("Total Geral"); };
    // Sums `pme` over the rows handed to the summary when it is drawn, e.g. lines of 100.00 and
    // 50.50 put 150.50 under the `pme` column.
    def.summaryCells = [](const Rows& rows) {
        double total = 0;
        for (const Row& r : rows)
            total += r["pme"].toDouble();
        return QHash<QString, QString>{{QStringLiteral("pme"), moneyForDisplay(total)}};
    };
    return def;
}

Rows callCenterRows(const QList<CallCenterLine>& lines)
{
    Rows rows;
    rows.columns = {QStringLiteral("vendedor"), QStringLiteral("nome"), QStringLiteral("indiv"),
                    QStringLiteral("pme")};
    // One index is shared by every `Row`, mapping a column name to its position; its order must
    // match the value list built for each row below.
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < rows.columns.size(); ++i)
        index->insert(rows.columns[i], i);
    for (const CallCenterLine& l : lines)
        rows.rows << Row(index, {l.vendedor, l.nome, l.lives, l.amount});
    return rows;
}

report::ReportDef commissionGeneralReport(const CommissionListingFilter& f, const Rows& rows)
{
    QString title = QStringLiteral("Relatório de Comissões do Período de ") + dmy(f.start)
        + QStringLiteral(" à ") + dmy(f.end);
    if (!f.seguradora.isEmpty())
        title += QStringLiteral(" - Seguradora: ") + f.seguradora;
    report::ReportDef def = base(title, true);
    def.fontPoints = 7;
    // `share` turns a field picker into a per-row function that reruns `generalShares` on the
    // premium, `com2` and `com3`; each computed column does this separately for the same row.
    auto share = [](double (*pick)(const GeneralShares&)) {
        return [pick](const Row& r) {
            return pick(generalShares(premium(r), r["com2"].toDouble(), r["com3"].toDouble()));
        };
    };
    def.columns = {
        text("Nome do Segurado", "nomecliente", 0, 55),
        text("Seguradora", "nomeseguradora", 56, 28),
        text("Vendedor(a)", "nomevendedor", 85, 24),
        text("Nº Proposta", "proposta", 110, 20),
        number("Vlr. Prêmio", "vlrcomissionado", 131, 20),
        computed("Vend. 1ª P.", "p1", 152, 18, share([](const GeneralShares& g) { return g.p1; })),
        computed("Vend. 2ª P.", "p2", 171, 18, share([](const GeneralShares& g) { return g.p2; })),
        computed("Vend. 3ª P.", "p3", 190, 18, share([](const GeneralShares& g) { return g.p3; })),
        number("Taxa", "descA", 209, 12),
        computed("Corr. 2ª P.", "c2", 222, 18, share([](const GeneralShares& g) { return g.corretora2; })),
        computed("Corr. 3ª P.", "c3", 241, 18, share([](const GeneralShares& g) { return g.corretora3; })),
        computed("Imp. 25%", "imp", 260, 17, share([](const GeneralShares& g) { return g.imposto; })),
    };
    // The total is taken from the rows given to this function and captured, so later calls to the
    // summary ignore the rows they receive.
    double total = 0;
    for (const Row& r : rows)
        total += premium(r);
    const qsizetype n = rows.size();
    def.summary = [n](const Rows&) {
        return QStringLiteral("QTD: %1      Total . . . :").arg(n);
    };
    // Puts the premium total under both `vlrcomissionado` and `p1`, and a quarter of it under
    // `imp`; a total of 1000.00 shows 1000.00, 1000.00 and 250.00.
    def.summaryCells = [total](const Rows&) {
        return QHash<QString, QString>{{QStringLiteral("vlrcomissionado"), moneyForDisplay(total)},
                                       {QStringLiteral("p1"), moneyForDisplay(total)},
                                       {QStringLiteral("imp"), moneyForDisplay(total * 0.25)}};
    };
    return def;
}

report::ReportDef autoReReport(const CommissionListingFilter& f, const Rows& rows, double txadm,
                               double comGA)
{
    QString line = QStringLiteral("Auto");
    // Line codes map to the title word: "04" RE, "06" Consórcio, "07" Vidas; any other code,
    // including "03", keeps "Auto".
    if (f.tipo == QLatin1String("04"))
        line = QStringLiteral("RE");
    else if (f.tipo == QLatin1String("06"))
        line = QStringLiteral("Consórcio");
    else if (f.tipo == QLatin1String("07"))
        line = QStringLiteral("Vidas");
    QString title = QStringLiteral("Relatório de Comissões de ") + line + QStringLiteral(" em ")
        + dmy(f.start) + QStringLiteral(" à ") + dmy(f.end);
    if (!f.seguradora.isEmpty())
        title += QStringLiteral(" - Seguradora: ") + f.seguradora;
    report::ReportDef def = base(title, true);
    def.fontPoints = 7;
    // `txadm` and `comGA` are captured by value, so every cell uses the parameters in force when
    // the report was built.
    auto part = [txadm, comGA](double (*pick)(const AutoReSplit&)) {
        return [pick, txadm, comGA](const Row& r) {
            return pick(autoReSplit(premium(r), r["comA"].toDouble(), r["descA"].toDouble(), txadm, comGA));
        };
    };
    def.columns = {
        text("Nome do Segurado", "nomecliente", 0, 45),
        text("Seguradora", "nomeseguradora", 46, 24),
        text("Veículo", "veiculo", 71, 30),
        text("Nº Proposta", "proposta", 102, 18),
        Column{QStringLiteral("Vigência"), QStringLiteral("efetivacao"), 121, 16, Mask::Date, Align::Left, {}},
        number("P. Liq.", "vlrcomissionado", 138, 18),
        number("Com %", "comA", 157, 11),
        number("Desc. %", "descA", 169, 11),
        computed("Comissão", "k", 181, 18, part([](const AutoReSplit& s) { return s.comissao; })),
        computed("Produtor", "prod", 200, 18, part([](const AutoReSplit& s) { return s.produtor; })),
        computed("Imposto", "imp", 219, 18, part([](const AutoReSplit& s) { return s.imposto; })),
        computed("Ger. Geral", "gg", 238, 19, part([](const AutoReSplit& s) { return s.gerente; })),
        computed("Corretora", "corr", 258, 19, part([](const AutoReSplit& s) { return s.corretora; })),
    };
    // The per-row splits are summed here, with the same inputs the cells use, so the totals match
    // the printed columns.
    AutoReSplit sum;
    double total = 0;
    for (const Row& r : rows) {
        const AutoReSplit s = autoReSplit(premium(r), r["comA"].toDouble(), r["descA"].toDouble(), txadm, comGA);
        total += premium(r);
        sum.comissao += s.comissao;
        sum.produtor += s.produtor;
        sum.imposto += s.imposto;
        sum.gerente += s.gerente;
    }
    // The brokerage total is the remainder of the summed parts, not a sum of per-row values:
    // comissão 100, produtor 40, imposto 25, gerente 5 give 30.
    sum.corretora = sum.comissao - sum.produtor - sum.imposto - sum.gerente;
    const qsizetype n = rows.size();
    // The row count `n` is fixed now, like the totals.
    def.summary = [n](const Rows&) { return QStringLiteral("QTD: %1      Total . . . :").arg(n); };
    def.summaryCells = [total, sum](const Rows&) {
        return QHash<QString, QString>{{QStringLiteral("vlrcomissionado"), moneyForDisplay(total)},
                                       {QStringLiteral("k"), moneyForDisplay(sum.comissao)},
                                       {QStringLiteral("prod"), moneyForDisplay(sum.produtor)},
                                       {QStringLiteral("imp"), moneyForDisplay(sum.imposto)},
                                       {QStringLiteral("gg"), moneyForDisplay(sum.gerente)},
                                       {QStringLiteral("corr"), moneyForDisplay(sum.corretora)}};
    };
    return def;
}

} // namespace arvo
