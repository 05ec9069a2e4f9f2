/*
 * Builds the print layouts of the production reports and ABC rankings, and writes reports to
 * spreadsheets. The small helpers `text`, `number`, `date`, `base` and `summary` assemble
 * `report::ReportDef` values. Each report function takes the report's title, rows and precomputed
 * totals, places its columns left to right and adds a summary line. Some reports also add a chart
 * figure, built later from a copy of the rows. `summaryLines` turns a definition's summary back
 * into plain text, and the export functions write rows in one of three ways: at fixed template
 * columns, as a three-column ranking, or following a definition's columns.
 */
#include "production/screens/ProductionReportDefs.h"

#include "core/InputHelpers.h"
#include "platform/report/Charts.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QChart>

namespace arvo {

namespace {

using report::Align;
using report::Column;
using report::Mask;

// Left-aligned text column with no formatter. The heading is read as UTF-8 so accented captions
// survive, and `field` is the Latin-1 key looked up in each row.
Column text(const char* heading, const char* field, double x, double w)
{
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, Mask::Text,
                  Align::Left, {}};
}

// Right-aligned numeric column. The mask defaults to Money, so counts such as lives or codes must
// pass Mask::Integer explicitly.
Column number(const char* heading, const char* field, double x, double w, Mask mask = Mask::Money)
{
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, mask,
                  Align::Right, {}};
}

Column date(const char* heading, const char* field, double x, double w)
{
    return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, w, Mask::Date,
                  Align::Left, {}};
}

// Every report gets the product footer. Landscape is chosen only by the wide maps and rankings.
report::ReportDef base(const QString& title, bool landscape = false)
{
    report::ReportDef def;
    def.title = title;
    def.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    def.productFooter = true;
    return def;
}

QString count(qint64 n)
{
    return QString::number(n);
}

/// The summary line: `label` at the left, `cells` under their columns.
void summary(report::ReportDef& def, const QString& label, QHash<QString, QString> cells)
{
    // Both closures capture their values when the definition is built and ignore the rows they are
    // later given. The printed totals therefore always come from the ProductionReport's own
    // figures, not from the rows being printed.
    def.summary = [label](const Rows&) { return label; };
    def.summaryCells = [cells = std::move(cells)](const Rows&) { return cells; };
}

// Bar limit for the Pareto chart; rows past this many are merged into one bar by abcChart.
constexpr int kParetoBars = 25;

} // namespace

// Each column starts just after the previous one ends, e.g. Produção at 0 with width 17, then the
// client name at 18 with width 55, then Vidas at 74. The small 7.5-point font lets twelve columns
// fit on a landscape page.
report::ReportDef individualMapReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title, true);
    def.fontPoints = 7.5;
    def.columns = {
        date("Produção", "producao", 0, 17),
        text("Nome do Cliente", "nomesegurado", 18, 55),
        number("Vidas", "vidas", 74, 9, Mask::Integer),
        number("Valor", "vlrcomissionado", 84, 20),
        text("Repasse", "repasse", 106, 25),
        text("Nome do Vendedor", "apelido", 132, 24),
        number("Vendedor", "vendedor", 157, 13, Mask::Integer),
        text("Proposta", "proposta", 171, 18),
        text("Produto", "nome", 190, 25),
        text("Telefone", "fone1", 216, 19),
        text("CPF", "cnpj_cpf", 236, 22),
        date("Vigência", "efetivacao", 259, 17),
    };
    // The spaces pad the label away from the count. The cells are keyed by field name, so they
    // print under the Valor and Vidas columns.
    summary(def, QStringLiteral("QTD: ") + count(r.count) + QStringLiteral("      Total Geral"),
            {{QStringLiteral("vlrcomissionado"), moneyForDisplay(r.total)},
             {QStringLiteral("vidas"), count(r.lives)}});
    return def;
}

report::ReportDef individualSummaryReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title);
    def.columns = {
        text("Produto", "fantasia", 0, 90),
        number("QTD", "qtd", 95, 20, Mask::Integer),
        number("VALOR", "total", 120, 30),
    };
    summary(def, QStringLiteral("Total Geral"),
            {{QStringLiteral("qtd"), count(r.count)}, {QStringLiteral("total"), moneyForDisplay(r.total)}});
    return def;
}

report::ReportDef pmeMapReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title, true);
    def.fontPoints = 7;
    def.columns = {
        date("Produção", "producao", 0, 15),
        text("Nome do Cliente", "nomesegurado", 16, 44),
        text("CNPJ", "cnpj_cpf", 61, 24),
        text("Produtor", "apelido", 86, 18),
        text("Repasse", "repasse", 105, 22),
        text("Supervisor", "supervisor", 128, 17),
        number("Vlr Parcela", "vlrparcelas", 146, 17),
        text("Proposta", "proposta", 165, 14),
        text("Cont.Saúde", "contrato", 180, 16),
        number("Vidas", "v18", 196, 8, Mask::Integer),
        text("Cont.Dental", "contratoii", 206, 17),
        number("Vidas", "v23", 223, 8, Mask::Integer),
        text("Telefone", "fone1", 234, 20),
        date("Vigência", "efetivacao", 256, 16),
    };
    // The two Vidas columns take different totals: `r.lives` goes under the column for field v18
    // and `r.lives2` under the column for field v23.
    summary(def, QStringLiteral("QTD: ") + count(r.count) + QStringLiteral("      Total Geral"),
            {{QStringLiteral("vlrparcelas"), moneyForDisplay(r.total)},
             {QStringLiteral("v18"), count(r.lives)},
             {QStringLiteral("v23"), count(r.lives2)}});
    return def;
}

report::ReportDef pmeSummaryReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title);
    def.columns = {
        text("Seguradora", "fantasia", 0, 80),
        number("Propostas", "qtd", 85, 20, Mask::Integer),
        number("VALOR", "total", 110, 30),
        number("Vidas", "vidas", 145, 20, Mask::Integer),
    };
    summary(def, QStringLiteral("Total Geral"),
            {{QStringLiteral("qtd"), count(r.count)},
             {QStringLiteral("total"), moneyForDisplay(r.total)},
             {QStringLiteral("vidas"), count(r.lives)}});
    return def;
}

// One category per row, labelled by `produto`, with two series per category: `qtd` as VENDA and
// `meta` as META.
QChart* generalChart(const Rows& rows)
{
    QStringList lines;
    report::BarSeries sales{QStringLiteral("VENDA"), {}};
    report::BarSeries goals{QStringLiteral("META"), {}};
    for (const Row& r : rows) {
        lines << r["produto"].toString();
        sales.values << r["qtd"].toDouble();
        goals.values << r["meta"].toDouble();
    }
    return report::barChart(QStringLiteral("Venda x Meta por Produto"), lines, {sales, goals},
                            QStringLiteral("Propostas"));
}

report::ReportDef generalReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title);
    // META and % VENDA/META use formatters, so their Text mask only says no other formatting
    // applies. META prints with no decimals and the percentage with two, e.g. 83.333 becomes
    // "83.33".
    def.columns = {
        text("Produto", "produto", 0, 50),
        Column{QStringLiteral("VENDA"), QStringLiteral("qtd"), 55, 18, Mask::Integer, Align::Right, {}},
        Column{QStringLiteral("META"), QStringLiteral("meta"), 75, 18, Mask::Text, Align::Right,
               [](const Row& row) { return QString::number(row["meta"].toDouble(), 'f', 0); }},
        Column{QStringLiteral("% VENDA/META"), QStringLiteral("percentual"), 95, 25, Mask::Text,
               Align::Right,
               [](const Row& row) { return QString::number(row["percentual"].toDouble(), 'f', 2); }},
        number("VLR VENDA", "total", 122, 30),
        // Nothing is counted as effective yet: the column prints 0.
        Column{QStringLiteral("EFETIVADOS"), QStringLiteral("efetivados"), 155, 25, Mask::Text,
               Align::Right, [](const Row&) { return QStringLiteral("0"); }},
    };
    summary(def, QStringLiteral("Total Geral"),
            {{QStringLiteral("qtd"), count(r.count)}, {QStringLiteral("total"), moneyForDisplay(r.total)}});
    // The chart is only added when there are rows. The rows are copied into the closure so the
    // figure can be drawn after `r` is gone.
    if (!r.rows.isEmpty()) {
        const Rows rows = r.rows;
        def.figures << report::chartFigure([rows] { return generalChart(rows); }, 85);
    }
    return def;
}

// Wide landscape listing that also sets `footerStamp`. The summary puts only the total under P.
// Liq.
report::ReportDef autoListingReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title, true);
    def.footerStamp = true;
    def.columns = {
        date("Produção", "producao", 0, 16),
        text("Nome do Segurado", "nomecliente", 17, 45),
        text("Seguradora", "nomeseguradora", 63, 25),
        text("Produtor", "nomevendedor", 89, 22),
        text("Nº Proposta", "proposta", 112, 18),
        text("Nº Apólice", "apolice", 131, 18),
        date("Vigência", "efetivacao", 150, 16),
        text("Veículo", "veiculo", 167, 35),
        number("P. Liq.", "vlrcomissionado", 203, 18),
        number("Parc", "parcA", 222, 8, Mask::Integer),
        number("Com %", "comA", 231, 12),
        number("Desc.", "descA", 244, 12),
        number("Vlr. Parcela", "vlrparcelas", 257, 20),
    };
    summary(def, QStringLiteral("QTD: ") + count(r.count) + QStringLiteral("      Total . . . :"),
            {{QStringLiteral("vlrcomissionado"), moneyForDisplay(r.total)}});
    return def;
}

report::ReportDef autoSummaryReport(const ProductionReport& r)
{
    report::ReportDef def = base(r.title);
    def.columns = {
        text("Seguradora", "fantasia", 0, 90),
        number("QTD", "qtd", 95, 20, Mask::Integer),
        number("VALOR", "total", 120, 30),
    };
    summary(def, QStringLiteral("Total Geral"),
            {{QStringLiteral("qtd"), count(r.count)}, {QStringLiteral("total"), moneyForDisplay(r.total)}});
    return def;
}

// Rows are taken in the order given. The first kParetoBars rows become bars and the rest are
// summed into one closing bar. Example: 30 rows give 25 named bars plus "DEMAIS (5)", which holds
// the sum of rows 25 to 29.
QChart* abcChart(const Rows& rows, const QString& nameColumn, const QString& valueColumn,
                 AbcCutoffs cutoffs, const QString& axisTitle)
{
    QStringList names;
    QList<double> values;
    double rest = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const double v = rows[i][valueColumn].toDouble();
        if (i < kParetoBars) {
            names << rows[i][nameColumn].toString();
            values << v;
        } else {
            rest += v;
        }
    }
    if (rows.size() > kParetoBars) {
        names << QStringLiteral("DEMAIS (%1)").arg(rows.size() - kParetoBars);
        values << rest;
    }
    return report::paretoChart(QStringLiteral("Curva ABC"), names, values, {cutoffs.a, cutoffs.b},
                               axisTitle);
}

namespace {

// Cumulative share with two decimals and a comma as the decimal mark, e.g. 87.5 becomes "87,50".
Column share(double x)
{
    return Column{QStringLiteral("% Acum."), QStringLiteral("acumulado"), x, 18, Mask::Text,
                  Align::Right,
                  [](const Row& row) {
                      return QString::number(row["acumulado"].toDouble(), 'f', 2)
                          .replace(QLatin1Char('.'), QLatin1Char(','));
                  }};
}

// An empty ranking gets no chart. The closure captures everything by value because the figure is
// built later.
void addPareto(report::ReportDef& def, const Rows& rows, const QString& name, const QString& value,
               AbcCutoffs cutoffs, const QString& axis)
{
    if (rows.isEmpty())
        return;
    def.figures << report::chartFigure(
        [rows, name, value, cutoffs, axis] { return abcChart(rows, name, value, cutoffs, axis); }, 95);
}

} // namespace

// The heading of the name column changes with `bySeller`, but the field read is `fantasia` in both
// cases.
report::ReportDef abcRankingReport(const ProductionReport& r, bool bySeller, AbcCutoffs cutoffs)
{
    // Landscape: the title grows with every filter.
    report::ReportDef def = base(r.title, true);
    def.columns = {
        Column{bySeller ? QStringLiteral("Produtor") : QStringLiteral("Repasse"),
               QStringLiteral("fantasia"), 0, 100, Mask::Text, Align::Left, {}},
        number("VALOR", "total", 102, 30),
        number("Nº VIDAS", "tvidas", 134, 20, Mask::Integer),
        share(156),
        Column{QStringLiteral("Classe"), QStringLiteral("classe"), 178, 15, Mask::Text, Align::Center, {}},
    };
    // The lives total is left blank when there are no rows, instead of printing a count.
    summary(def, QStringLiteral("Total Geral . . . :"),
            {{QStringLiteral("total"), moneyForDisplay(r.total)},
             {QStringLiteral("tvidas"), r.rows.isEmpty() ? QString() : count(r.lives)}});
    addPareto(def, r.rows, QStringLiteral("fantasia"), QStringLiteral("total"), cutoffs,
              QStringLiteral("Valor"));
    return def;
}

// Builds one numeric column per entry in `heads`, each 21 wide on a 22 stride starting at 41. For
// example, PME sits at 41, INDIVIDUAL at 63 and TOTAL at 217. That leaves `x` at 239 for % Acum.,
// with Classe at 259.
report::ReportDef generalAbcReport(const ProductionReport& r, AbcCutoffs cutoffs)
{
    report::ReportDef def = base(r.title, true);
    def.columns = {text("Produtor", "apelido", 0, 40)};
    static const char* const heads[][2] = {
        {"PME", "pme"},           {"INDIVIDUAL", "indiv"}, {"ADESÃO", "adesao"},
        {"AUTO", "auto"},         {"RE", "re"},            {"CONSÓRCIO", "consorcio"},
        {"VIDAS", "vidas"},       {"CARTÃO", "cartao"},    {"TOTAL", "total"}};
    QHash<QString, QString> cells;
    double x = 41;
    // Unlike the other reports, these totals are summed here from the rows. Every column, VIDAS
    // included, uses the Money mask and moneyForDisplay.
    for (const auto& h : heads) {
        def.columns << number(h[0], h[1], x, 21);
        double sum = 0;
        for (const Row& row : r.rows)
            sum += row[QString::fromLatin1(h[1])].toDouble();
        cells.insert(QString::fromLatin1(h[1]), moneyForDisplay(sum));
        x += 22;
    }
    def.columns << share(x);
    def.columns << Column{QStringLiteral("Classe"), QStringLiteral("classe"), x + 20, 14,
                          Mask::Text, Align::Center, {}};
    summary(def, QStringLiteral("Total Geral"), cells);
    addPareto(def, r.rows, QStringLiteral("apelido"), QStringLiteral("total"), cutoffs,
              QStringLiteral("Total"));
    return def;
}

// The label is passed through `simplified()`, which collapses its padding: "QTD: 4      Total
// Geral" becomes "QTD: 4 Total Geral". After it comes one "heading: value" line per column that
// has a summary cell, in column order.
QStringList summaryLines(const report::ReportDef& def, const Rows& rows)
{
    QStringList lines;
    if (def.summary)
        lines << def.summary(rows).simplified();
    if (def.summaryCells) {
        const QHash<QString, QString> cells = def.summaryCells(rows);
        for (const Column& c : def.columns) {
            if (cells.contains(c.field))
                lines << c.heading + QStringLiteral(": ") + cells.value(c.field);
        }
    }
    return lines;
}

namespace {

/// A value as the spreadsheet takes it: null for an empty date.
QVariant cell(const QVariant& v)
{
    // A date that is invalid or equal to 30/12/1899 counts as empty and becomes a null cell. All
    // other values pass through unchanged.
    if (v.typeId() == QMetaType::QDate && (!v.toDate().isValid() || v.toDate() == QDate(1899, 12, 30)))
        return {};
    return v;
}

/// One cell of the template look: its column, heading and value.
struct Placed
{
    int column;
    const char* heading;
    const char* field;
    enum Kind { Value, Integer, Number } kind = Value;
};

/// The rows in the "adesao.xlsx" look: title in row 1, headings in row 6, data from row 7 in
/// the template's columns; the other columns stay empty.
Status exportPlaced(const QString& path, const ProductionReport& r, const QList<Placed>& cells)
{
    // Template column numbers are 1-based, and the row width is the highest one used. For the
    // individual map that is 24 columns, so columns 11 to 20 stay empty in every row.
    int width = 0;
    for (const Placed& c : cells)
        width = std::max(width, c.column);
    QStringList headings(width);
    for (const Placed& c : cells)
        headings[c.column - 1] = QString::fromUtf8(c.heading);
    QList<QVariantList> rows;
    rows.reserve(r.rows.size());
    for (const Row& s : r.rows) {
        QVariantList row(width);
        for (const Placed& c : cells) {
            const QVariant v = s[QString::fromLatin1(c.field)];
            // Integer and Number placements are converted explicitly. Anything else goes through
            // `cell` so that empty dates become blanks.
            row[c.column - 1] = c.kind == Placed::Integer  ? QVariant(v.toInt())
                                : c.kind == Placed::Number ? QVariant(v.toDouble())
                                                           : cell(v);
        }
        rows << row;
    }
    // The 6 passed here is the heading row of this look.
    return writeExport(path, r.title, headings, rows, 6);
}

} // namespace

// Places each field at its column in the template; gaps between column numbers are written as
// empty cells.
Status exportIndividualMap(const QString& path, const ProductionReport& r)
{
    return exportPlaced(path, r,
                        {{1, "Produção", "producao"},
                         {2, "Nome do Cliente", "nomesegurado"},
                         {3, "Vidas", "vidas", Placed::Integer},
                         {4, "Valor", "vlrcomissionado", Placed::Number},
                         {5, "Repasse", "repasse"},
                         {6, "Nome do Vendedor", "apelido"},
                         {7, "Vendedor", "vendedor", Placed::Integer},
                         {8, "Proposta", "proposta"},
                         {9, "Produto", "nome"},
                         {10, "Telefone", "fone1"},
                         {21, "CPF", "cnpj_cpf"},
                         {22, "E-mail", "email"},
                         {23, "Vigência", "efetivacao"},
                         {24, "Seguradora", "fantasia"}});
}

// The `nome` field is placed twice, under Produto in column 9 and under Plano in column 25.
Status exportPmeMap(const QString& path, const ProductionReport& r)
{
    return exportPlaced(path, r,
                        {{1, "Produção", "producao"},
                         {2, "Empresa", "nomesegurado"},
                         {3, "Titulares", "titulares", Placed::Integer},
                         {4, "Valor", "vlrcomissionado", Placed::Number},
                         {5, "Produtor", "apelido"},
                         {6, "Repasse", "repasseapelido"},
                         {7, "Vendedor", "vendedor", Placed::Integer},
                         {8, "Proposta", "proposta"},
                         {9, "Produto", "nome"},
                         {10, "Vidas", "v18", Placed::Integer},
                         {12, "Telefone", "fone1"},
                         {21, "CNPJ", "cnpj_cpf"},
                         {23, "Vigência", "efetivacao"},
                         {24, "E-mail", "email"},
                         {25, "Plano", "nome"},
                         {26, "Seguradora", "fantasia"}});
}

// Headings go in row 1 and data from row 2, three cells per entry. Value is written as a double
// and Vidas as text. The name heading here is "Vendedor" when `bySeller` is set, otherwise
// "Produtor".
Status exportAbcRanking(const QString& path, const ProductionReport& r, bool bySeller)
{
    QList<QVariantList> rows;
    for (const Row& s : r.rows)
        rows << QVariantList{s["fantasia"], s["total"].toDouble(), s["tvidas"].toString()};
    WorkbookWriter w(path);
    w.write(1, 1, bySeller ? QStringLiteral("Vendedor") : QStringLiteral("Produtor"), true);
    w.write(1, 2, QStringLiteral("Valor"), true);
    w.write(1, 3, QStringLiteral("Vidas"), true);
    int line = 2;
    for (const QVariantList& row : rows) {
        for (int c = 0; c < row.size(); ++c)
            w.write(line, c + 1, row[c]);
        ++line;
    }
    return w.save();
}

// Each cell is resolved in this order: a column's formatter wins; otherwise Money columns are
// written as doubles; otherwise the raw value goes through `cell`. The 3 passed is the heading
// row.
Status exportReport(const QString& path, const report::ReportDef& def, const Rows& rows)
{
    QStringList headings;
    for (const Column& c : def.columns)
        headings << c.heading;
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const Row& row : rows) {
        QVariantList v;
        for (const Column& c : def.columns) {
            if (c.text)
                v << c.text(row);
            else if (c.mask == Mask::Money)
                v << row[c.field].toDouble();
            else
                v << cell(row[c.field]);
        }
        values << v;
    }
    return writeExport(path, def.title, headings, values, 3);
}

} // namespace arvo
