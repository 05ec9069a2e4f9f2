/*
 * Lays out the sales-map fields in the base screen's row order and, on Visualizar, produces one of
 * three outputs: a summary report, a detailed report, or a workbook of the detailed map. m_pme
 * chooses between the PME and individual variant at every step, from the fields built to the
 * query, report and export used. request gathers the ranges and combo texts into a SalesMapRequest
 * that each query takes.
 */
#include "production/screens/SalesMapScreen.h"

#include "core/screens/MessageService.h"
#include "production/screens/ProductionReportDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace arvo {

SalesMapScreen::SalesMapScreen(Db& db, bool pme, const QString& caption, QWidget* parent)
    : ProductionReportScreen(db, caption, parent), m_pme(pme)
{
    // The PME screen gets no Cadastro range, so m_cadastro keeps null pointers; request relies on
    // this.
    if (!pme)
        m_cadastro = addRange(QStringLiteral("Cadastro"), "cadastro");
    m_producao = addRange(QStringLiteral("Produção"), "producao");
    m_efetivacao = addRange(QStringLiteral("Vigência"), "efetivacao");
    // Product and status are not checked on leaving; the seller's refusal message uses the PME
    // wording on the PME screen.
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer);
    cbproduto = addCombo(QStringLiteral("Produto"), "cbproduto", NamedRegistry::Product, false);
    cbvendedor = addCombo(QStringLiteral("Produtor"), "cbvendedor", NamedRegistry::Seller, true, pme);
    cbprodutor = addCombo(QStringLiteral("Repasse"), "cbprodutor", NamedRegistry::Producer);
    cbsupervisor = addCombo(QStringLiteral("Supervisor"), "cbsupervisor", NamedRegistry::Supervisor);
    cbstatus = addCombo(QStringLiteral("Status"), "cbstatus", NamedRegistry::ProposalStatus, false);
    cbadministradora = addCombo(pme ? QStringLiteral("Administr.") : QStringLiteral("Administradora"),
                                "cbadministradora", NamedRegistry::Administrator);
    std::tie(rbanalitico, rbsintetico) =
        addChoice(QStringLiteral("Opção"), "rbanalitico", QStringLiteral("Analítico"),
                  "rbsintetico", QStringLiteral("Sintético"));
    chexcel = addCheck("chexcel", QStringLiteral("Excel"));
    finishLayout(false);
    // The PME screen is 30 pixels shorter, having one fewer row.
    resize(620, pme ? 500 : 530);
}

SalesMapRequest SalesMapScreen::request() const
{
    SalesMapRequest q;
    // Cadastro stays unset in the request for the PME screen.
    if (m_cadastro.ini)
        q.cadastro = m_cadastro.typed();
    q.producao = m_producao.typed();
    q.vigencia = m_efetivacao.typed();
    q.seguradora = cbseguradora->currentText();
    q.produto = cbproduto->currentText();
    q.vendedor = cbvendedor->currentText();
    q.produtor = cbprodutor->currentText();
    q.supervisor = cbsupervisor->currentText();
    q.status = cbstatus->currentText();
    q.administradora = cbadministradora->currentText();
    return q;
}

void SalesMapScreen::btrelatorioClick()
{
    // Nothing runs while any typed range fails its check.
    if (!rangesValid())
        return;
    const SalesMapRequest q = request();
    // Sintético always goes to the preview, whatever the Excel box says.
    if (rbsintetico->isChecked()) {
        auto r = m_pme ? pmeSalesSummary(m_db, q) : individualSalesSummary(m_db, q);
        if (!r)
            return refuse(r.error());
        present(m_pme ? pmeSummaryReport(*r) : individualSummaryReport(*r), r->rows);
        return;
    }
    auto r = m_pme ? pmeSalesMap(m_db, q) : individualSalesMap(m_db, q);
    if (!r)
        return refuse(r.error());
    // With Excel checked, the detailed map goes only to a workbook and is not previewed. The
    // notice appears whenever exportWorkbook returns true, which includes the case where the
    // workbook was written but could not be opened.
    if (chexcel->isChecked()) {
        const bool pme = m_pme;
        // Capturing r by reference holds because the lambda runs only inside exportWorkbook.
        if (exportWorkbook(r->title, [&r, pme](const QString& path) {
                return pme ? exportPmeMap(path, *r) : exportIndividualMap(path, *r);
            }))
            inform(QStringLiteral("Planilha Gerada!"), QStringLiteral("Atenção"));
        return;
    }
    present(m_pme ? pmeMapReport(*r) : individualMapReport(*r), r->rows);
}

} // namespace arvo
