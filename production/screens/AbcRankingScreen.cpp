/*
 * Builds the ABC ranking screen of producers or sellers on the shared report screen and runs it.
 * The constructor lays out the period range, two radio choices, the filter combos and the Excel
 * box, and request() gathers them into an AbcRankingRequest. The report button checks the period
 * and the ranges, then queries the PME or individual ranking by the flag given at construction,
 * and either exports the workbook or classes the rows and shows the preview with its chart.
 */
#include "production/screens/AbcRankingScreen.h"

#include "core/screens/MessageService.h"
#include "production/screens/ProductionReportDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace arvo {

AbcRankingScreen::AbcRankingScreen(Db& db, bool pme, const QString& caption, QWidget* parent)
    : ProductionReportScreen(db, caption, parent), m_pme(pme)
{
    m_periodo = addRange(QStringLiteral("Período"), "producao");
    std::tie(rb1, rb2) = addChoice(QStringLiteral("Opção"), "rb1", QStringLiteral("Produção"),
                                   "rb2", QStringLiteral("Efetivação"));
    std::tie(rbRepasse, rbProdutor) = addChoice(QStringLiteral("Tipo"), "rbRepasse",
                                                QStringLiteral("Repasse"), "rbProdutor",
                                                QStringLiteral("Produtor"));
    cbprodutor = addCombo(QStringLiteral("Repasse"), "cbprodutor", NamedRegistry::Producer);
    // The seller combo gets !pme as its last argument, the opposite of the screen's flag, while
    // every combo below passes false.
    cbvendedor = addCombo(QStringLiteral("Produtor"), "cbvendedor", NamedRegistry::Seller, !pme);
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer, false);
    cbstatus = addCombo(QStringLiteral("Status"), "cbstatus", NamedRegistry::ProposalStatus, false);
    cbsupervisor = addCombo(QStringLiteral("Supervisor"), "cbsupervisor", NamedRegistry::Supervisor,
                            false);
    cbadministradora = addCombo(pme ? QStringLiteral("Administr.") : QStringLiteral("Administradora"),
                                "cbadministradora", NamedRegistry::Administrator, false);
    chExcel = addCheck("chExcel", QStringLiteral("Excel"));
    addCutoffs();
    finishLayout(true);
    resize(760, 700);
}

AbcRankingRequest AbcRankingScreen::request() const
{
    AbcRankingRequest q;
    q.period = m_periodo.typed();
    // rb1 and rbRepasse are never read; the request keeps only whether rb2 and rbProdutor are
    // checked.
    q.byEffective = rb2->isChecked();
    q.bySeller = rbProdutor->isChecked();
    q.produtor = cbprodutor->currentText();
    q.vendedor = cbvendedor->currentText();
    q.seguradora = cbseguradora->currentText();
    q.status = cbstatus->currentText();
    q.supervisor = cbsupervisor->currentText();
    q.administradora = cbadministradora->currentText();
    return q;
}

void AbcRankingScreen::btrelatorioClick()
{
    const AbcRankingRequest q = request();
    if (!q.period.complete()) {
        inform(QStringLiteral("Preencha o Período!"), QStringLiteral("Atenção"));
        m_periodo.ini->setFocus();
        return;
    }
    if (!rangesValid())
        return;
    // m_pme, fixed at construction, picks the query; an error is handed to refuse and ends the
    // click.
    auto r = m_pme ? pmeAbcRanking(m_db, q) : individualAbcRanking(m_db, q);
    if (!r)
        return refuse(r.error());
    if (chExcel->isChecked()) {
        // The export gets the ranking rows as queried; ABC classes are added only on the preview
        // path below.
        exportWorkbook(QStringLiteral("Curva ABC"), [&r, &q](const QString& path) {
            return exportAbcRanking(path, *r, q.bySeller);
        });
        return;
    }
    // Classes are computed over the total column with cutoffs(), and the same cutoffs() go to the
    // report and the chart.
    r->rows = withAbcClasses(r->rows, QStringLiteral("total"), cutoffs());
    // With no rows, no chart is built and nullptr is passed in its place.
    present(abcRankingReport(*r, q.bySeller, cutoffs()), r->rows,
            r->rows.isEmpty() ? nullptr
                              : abcChart(r->rows, QStringLiteral("fantasia"),
                                         QStringLiteral("total"), cutoffs(),
                                         QStringLiteral("Valor")));
}

} // namespace arvo
