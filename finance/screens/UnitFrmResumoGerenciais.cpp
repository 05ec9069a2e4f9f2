/*
 * Computes a ManagementSummary once, while the dialog is being built, and shows it three ways. A
 * grid gives the receivables and payables position, a second table gives overdue amounts by
 * lateness band, and two charts sit beside them. Printing reuses the stored summary instead of
 * querying again. The date passed in goes straight to managementSummary.
 */
#include "finance/screens/UnitFrmResumoGerenciais.h"

#include "core/screens/MessageService.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/FinancialReports.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Makes a right-aligned label for figures. The object name is set only when one is given, so
// header cells stay unnamed.
QLabel* cell(const QString& text, const QString& name = {}, bool bold = false)
{
    auto* l = new QLabel(text);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QChartView* chartView(QChart* chart)
{
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 250);
    return view;
}

} // namespace

TFrmResumoGerenciais::TFrmResumoGerenciais(Db& db, const QString&, QWidget* parent, QDate today)
    : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Resumo Financeiro"));
    setObjectName(QStringLiteral("FrmResumoGerenciais"));
    auto computed = managementSummary(m_db, today);
    // On failure the error is shown and m_summary keeps its default value. The grids and charts
    // are still built from that default.
    if (computed)
        m_summary = *computed;
    else
        showError(computed.error());

    auto* totals = new QGroupBox(QStringLiteral("Posição"));
    auto* g = new QGridLayout(totals);
    const QStringList heads{QString(), QStringLiteral("Contas à Receber"), QStringLiteral("%"),
                            QStringLiteral("Contas à Pagar"), QStringLiteral("%"), QStringLiteral("Posição")};
    for (int c = 0; c < heads.size(); ++c)
        g->addWidget(cell(heads[c], {}, true), 0, c);
    const QList<QStringList> figures = summaryFigures(m_summary);
    // keys names rows 0 to 3 and parts names columns 1 to 5. For example, row 2, column 3 is named
    // pagar plus avencer, giving pagaravencer. figures is indexed against keys, so it may hold at
    // most four rows, each with six strings. Row 3 is drawn in bold.
    static const char* keys[] = {"vencidas", "vencendo", "avencer", "total"};
    static const char* parts[] = {"", "receber", "preceber", "pagar", "ppagar", "posicao"};
    for (int r = 0; r < figures.size(); ++r) {
        g->addWidget(new QLabel(figures[r][0]), r + 1, 0);
        for (int c = 1; c < 6; ++c)
            g->addWidget(cell(figures[r][c], QString::fromLatin1(parts[c]) + QString::fromLatin1(keys[r]), r == 3), r + 1, c);
    }
    // The two cash strings each span three columns on grid row 6, below the figure rows that start
    // at row 1.
    const QStringList cash = cashFigures(m_summary);
    g->addWidget(new QLabel(cash[0]), 6, 0, 1, 3);
    g->addWidget(new QLabel(cash[1]), 6, 3, 1, 3);

    auto* ageing = new QGroupBox(QStringLiteral("Vencidas por dias de atraso"));
    auto* a = new QGridLayout(ageing);
    a->addWidget(cell(QStringLiteral("Dias"), {}, true), 0, 0);
    a->addWidget(cell(QStringLiteral("Receber"), {}, true), 0, 1);
    a->addWidget(cell(QStringLiteral("Pagar"), {}, true), 0, 2);
    const QList<QStringList> bands = ageingFigures(m_summary);
    for (int b = 0; b < bands.size(); ++b) {
        a->addWidget(cell(bands[b][0]), b + 1, 0);
        // Band cells are named from the band's own first text. A band labelled 30 gives receber30
        // and pagar30.
        a->addWidget(cell(bands[b][1], QStringLiteral("receber%1").arg(bands[b][0])), b + 1, 1);
        a->addWidget(cell(bands[b][2], QStringLiteral("pagar%1").arg(bands[b][0])), b + 1, 2);
    }

    btimprimir = finance::namedButton(QStringLiteral("&Imprimir"), QStringLiteral("btimprimir"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btimprimir, &QPushButton::clicked, this, &TFrmResumoGerenciais::btimprimirClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(totals);
    left->addWidget(ageing);
    left->addStretch();
    auto* charts = new QVBoxLayout;
    charts->addWidget(chartView(ageingChart(m_summary)));
    charts->addWidget(chartView(positionsChart(m_summary)));
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    // Stretch factor 1 sends extra width to the charts rather than the grids.
    body->addLayout(charts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btimprimir);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body);
    v->addLayout(buttons);
    resize(1180, 680);
}

void TFrmResumoGerenciais::btimprimirClick()
{
    summaryReport(m_summary).preview(this);
}
