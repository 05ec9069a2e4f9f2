/*
 * Runs the Auto/RE report. The constructor builds the production and vigência ranges, the insurer,
 * branch and seller combos, a fixed status list, a three-way line choice and the
 * analytical/synthetic choice. On Relatório, btrelatorioClick checks the ranges, builds an
 * AutoRequest and runs the listing or the summary query. It then formats the result with the
 * matching report. Dates are not required here, only rangesValid().
 */
#include "production/screens/UnitFrmSegurosAutoRel.h"

#include "production/screens/ProductionReportDefs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace arvo;

TFrmSegurosAutoRel::TFrmSegurosAutoRel(Db& db, const QString&, QWidget* parent)
    : ProductionReportScreen(db, QStringLiteral("Relatório - Seguros Auto/RE"), parent)
{
    m_producao = addRange(QStringLiteral("Produção"), "producao");
    m_efetivacao = addRange(QStringLiteral("Vigência"), "efetivacao");
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer);
    cbfilial = addCombo(QStringLiteral("Filial"), "cbfilial", NamedRegistry::Branch);
    cbvendedor = addCombo(QStringLiteral("Vendedor"), "cbvendedor", NamedRegistry::Seller);
    cbstatus = addFixedCombo(QStringLiteral("Status"), "cbstatus", autoStatusItems());
    // addChoice yields a pair of buttons, so the three-way line choice is built by hand. The
    // m_row++ places it on its own grid row spanning five columns.
    auto* box = new QGroupBox(QStringLiteral("Opção do Seguro"));
    rbAUTO = new QRadioButton(QStringLiteral("Auto"));
    rbAUTO->setObjectName(QStringLiteral("rbAUTO"));
    // The three radios share the group box as their parent, so Qt keeps them mutually exclusive.
    // Auto is the starting choice.
    rbAUTO->setChecked(true);
    rbRE = new QRadioButton(QStringLiteral("RE"));
    rbRE->setObjectName(QStringLiteral("rbRE"));
    rbConsorcio = new QRadioButton(QStringLiteral("Consórcio"));
    rbConsorcio->setObjectName(QStringLiteral("rbConsorcio"));
    auto* l = new QHBoxLayout(box);
    l->addWidget(rbAUTO);
    l->addWidget(rbRE);
    l->addWidget(rbConsorcio);
    l->addStretch();
    m_fields->addWidget(box, m_row++, 0, 1, 5);
    std::tie(rbanalitico, rbsintetico) =
        addChoice(QStringLiteral("Opção"), "rbanalitico", QStringLiteral("Analítico"),
                  "rbsintetico", QStringLiteral("Sintético"));
    finishLayout(false);
    resize(620, 440);
}

AutoRequest TFrmSegurosAutoRel::request() const
{
    AutoRequest q;
    // Auto is the fallback whenever neither RE nor Consórcio is checked.
    q.line = rbRE->isChecked()          ? AutoRequest::Re
             : rbConsorcio->isChecked() ? AutoRequest::Consorcio
                                        : AutoRequest::Auto;
    q.producao = m_producao.typed();
    q.vigencia = m_efetivacao.typed();
    q.seguradora = cbseguradora->currentText();
    q.filial = cbfilial->currentText();
    q.vendedor = cbvendedor->currentText();
    q.status = cbstatus->currentText();
    return q;
}

void TFrmSegurosAutoRel::btrelatorioClick()
{
    if (!rangesValid())
        return;
    const bool listing = rbanalitico->isChecked();
    auto r = listing ? autoListing(m_db, request()) : autoSummary(m_db, request());
    if (!r)
        return refuse(r.error());
    present(listing ? autoListingReport(*r) : autoSummaryReport(*r), r->rows);
}
