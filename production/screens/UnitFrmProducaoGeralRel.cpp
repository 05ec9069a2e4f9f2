/*
 * Runs the general production report: the constructor lays out the period, the
 * production/effectiveness choice, five filter combos, the Geral/Curva ABC choice and the two ABC
 * measure boxes. On Relatório, btrelatorioClick checks the period and ranges, then either fetches
 * general production from request() or the ABC ranking from abcRequest(). ABC rows are classed by
 * the cutoffs and then shown with an optional chart. The screen keeps the last ABC title between
 * runs. fillBranch locks the branch combo for users whose matriz flag is not "S".
 */
#include "production/screens/UnitFrmProducaoGeralRel.h"

#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "production/screens/ProductionReportDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace arvo;

TFrmProducaoGeralRel::TFrmProducaoGeralRel(Db& db, const QString& currentUser, QWidget* parent,
                                           const QString& bandText)
    : ProductionReportScreen(db, QStringLiteral("Relatório - Produção Geral"), parent)
{
    m_periodo = addRange(QStringLiteral("Período"), "producao");
    std::tie(rb1, rb2) = addChoice(QStringLiteral("Opção do Período"), "rb1",
                                   QStringLiteral("Produção"), "rb2", QStringLiteral("Efetivação"));
    cbvendedor = addCombo(QStringLiteral("Vendedor"), "cbvendedor", NamedRegistry::Seller);
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer);
    cbfilial = addCombo(QStringLiteral("Filial"), "cbfilial", NamedRegistry::Branch);
    cbcanalvenda = addCombo(QStringLiteral("Canal da Venda"), "cbcanalvenda",
                            NamedRegistry::SalesChannel);
    cborigemvenda = addCombo(QStringLiteral("Origem da Venda"), "cborigemvenda",
                             NamedRegistry::SalesOrigin);
    std::tie(rbgeral, rbABC) = addChoice(QStringLiteral("Tipo de Relatório"), "rbgeral",
                                         QStringLiteral("Geral"), "rbABC", QStringLiteral("Curva ABC"));
    // chValor starts ticked, so a first ABC run ranks by value unless the user clears it.
    chValor = addCheck("chValor", QStringLiteral("Valor"), true);
    chQtdVidas = addCheck("chQtdVidas", QStringLiteral("Qtd. Vidas"));
    // The two boxes exclude each other; both may stay clear.
    connect(chValor, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking acts. Clearing a box leaves the other untouched, so the boxes can never
        // both be ticked through these handlers.
        if (on)
            chQtdVidas->setChecked(false);
    });
    connect(chQtdVidas, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chValor->setChecked(false);
    });
    addCutoffs();
    finishLayout(true);
    // This must run after cbfilial exists, because it writes to and disables that combo.
    fillBranch(currentUser, bandText);
    resize(760, 700);
}

// Reads the user's matriz flag from usuarios. Any value other than "S" puts bandText into the
// branch combo and disables it, so both requests carry that branch. On a query error it shows the
// error and leaves the combo editable.
void TFrmProducaoGeralRel::fillBranch(const QString& user, const QString& bandText)
{
    auto matriz = m_db.scalar(QStringLiteral("select matriz from usuarios where nome = :n"),
                              {{QStringLiteral("n"), user}});
    if (!matriz) {
        showError(matriz.error());
        return;
    }
    if (matriz->toString() != QLatin1String("S")) {
        cbfilial->setEditText(bandText);
        cbfilial->setEnabled(false);
    }
}

// Copies the filters exactly as displayed. The byEffective flag follows rb2 ("Efetivação"), so
// leaving it clear filters by production date.
GeneralRequest TFrmProducaoGeralRel::request() const
{
    GeneralRequest q;
    q.period = m_periodo.typed();
    q.byEffective = rb2->isChecked();
    q.vendedor = cbvendedor->currentText();
    q.seguradora = cbseguradora->currentText();
    q.filial = cbfilial->currentText();
    q.canal = cbcanalvenda->currentText();
    q.origem = cborigemvenda->currentText();
    return q;
}

// chValor takes precedence over chQtdVidas. For example, value clear and lives ticked gives
// ByLives, and both clear gives TotalsOnly. Unlike request(), the sales channel and origin are not
// sent.
GeneralAbcRequest TFrmProducaoGeralRel::abcRequest() const
{
    GeneralAbcRequest q;
    q.mode = chValor->isChecked()      ? GeneralAbcRequest::ByValue
             : chQtdVidas->isChecked() ? GeneralAbcRequest::ByLives
                                       : GeneralAbcRequest::TotalsOnly;
    q.period = m_periodo.typed();
    q.byEffective = rb2->isChecked();
    q.seguradora = cbseguradora->currentText();
    q.filial = cbfilial->currentText();
    q.vendedor = cbvendedor->currentText();
    return q;
}

void TFrmProducaoGeralRel::btrelatorioClick()
{
    // Only an empty start date gets a message and focus. An empty end date, or ranges that fail
    // rangesValid(), end the click here without any message from this method.
    if (isEmptyDateText(m_periodo.ini->text())) {
        inform(QStringLiteral("Preencha o Período!"), QStringLiteral("Atenção"));
        m_periodo.ini->setFocus();
        return;
    }
    if (isEmptyDateText(m_periodo.fin->text()) || !rangesValid())
        return;
    if (rbgeral->isChecked()) {
        auto r = generalProduction(m_db, request());
        if (!r)
            return refuse(r.error());
        // A chart is built only when there are rows; an empty result is presented with nullptr in
        // its place.
        present(generalReport(*r), r->rows, r->rows.isEmpty() ? nullptr : generalChart(r->rows));
        return;
    }
    auto r = generalAbc(m_db, abcRequest());
    if (!r)
        return refuse(r.error());
    // With neither box ticked the run keeps the title it already had.
    if (r->title.isEmpty())
        r->title = m_abcTitle;
    // The resolved title is stored so that a later TotalsOnly run, which returns an empty title,
    // keeps the previous heading.
    m_abcTitle = r->title;
    // Classes are assigned on the "total" column. The same cutoffs() values then feed both the
    // report and the chart, so the three stay consistent.
    r->rows = withAbcClasses(r->rows, QStringLiteral("total"), cutoffs());
    present(generalAbcReport(*r, cutoffs()), r->rows,
            r->rows.isEmpty() ? nullptr
                              : abcChart(r->rows, QStringLiteral("apelido"), QStringLiteral("total"),
                                         cutoffs(), QStringLiteral("Total")));
}
