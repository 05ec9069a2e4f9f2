/*
 * Defines three commission report screens on top of `ProductionReportScreen`. Each constructor
 * adds a production date range and filter widgets, then calls `finishLayout`. Each
 * `btrelatorioClick` checks the ranges and turns the typed period into a
 * `CommissionListingFilter`. It then runs the commission queries and either refuses with the first
 * error or presents a report definition with its rows. The Auto/RE screen may first rewrite `com1`
 * from the schedule after confirmation, and reads `txAdm` and `comGA` from the parameters for the
 * split.
 */
#include "commissions/screens/CommissionReportScreens.h"

#include "commissions/screens/CommissionReportDefs.h"
#include "core/Parameters.h"
#include "core/screens/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

using namespace arvo;

namespace {

// Both ends are parsed as dd/MM/yyyy; text that does not parse yields an invalid `QDate`.
CommissionListingFilter periodOf(const DateRange& r)
{
    CommissionListingFilter f;
    f.start = QDate::fromString(r.start, QStringLiteral("dd/MM/yyyy"));
    f.end = QDate::fromString(r.end, QStringLiteral("dd/MM/yyyy"));
    return f;
}

QStringList branchNames(Db& db)
{
    QStringList names;
    // A failed query leaves the list empty, so the branch combo simply has no choices and no error
    // is shown.
    if (auto rows = db.select(QStringLiteral("SELECT nome FROM empresas ORDER BY nome")))
        for (const Row& r : *rows)
            names << r.value(0).toString();
    return names;
}

} // namespace

TFrmComCallCenter::TFrmComCallCenter(Db& db, const QString& currentUser, QWidget* parent)
    : ProductionReportScreen(db, QStringLiteral("Gerar Comissão Call Center"), parent), m_user(currentUser)
{
    m_producao = addRange(QStringLiteral("Produção"), "producao");
    // The branch list is read once, when the dialog is built; branches added later appear only in
    // a new dialog.
    cbfilial = addFixedCombo(QStringLiteral("Filial"), "cbfilial", branchNames(db));
    finishLayout(false);
    btrelatorio->setText(QStringLiteral("Gerar"));
    resize(560, 260);
}

void TFrmComCallCenter::btrelatorioClick()
{
    if (!rangesValid())
        return;
    const CommissionListingFilter f = periodOf(m_producao.typed());
    // Takes the current user as well as the period and branch, because this run pays and records
    // commissions rather than only listing them.
    auto lines = runCallCenterCommissions(m_db, f.start, f.end, cbfilial->currentText(), m_user);
    if (!lines) {
        // Focus moves to the branch combo only when the error text matches this message exactly.
        if (lines.error().message == QLatin1String("Preencha o Período e a Filial!"))
            cbfilial->setFocus();
        return refuse(lines.error());
    }
    present(callCenterRankingReport(f.start, f.end), callCenterRows(*lines));
}

TFrmComGeral::TFrmComGeral(Db& db, const QString&, QWidget* parent)
    : ProductionReportScreen(db, QStringLiteral("Comissão Geral"), parent)
{
    m_producao = addRange(QStringLiteral("Produção"), "producao");
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer);
    cbvendedor = addCombo(QStringLiteral("Vendedor"), "cbvendedor", NamedRegistry::Seller);
    finishLayout(false);
    resize(560, 300);
}

void TFrmComGeral::btrelatorioClick()
{
    if (!rangesValid())
        return;
    CommissionListingFilter f = periodOf(m_producao.typed());
    // Trimmed so text of spaces alone counts as empty, which also leaves the insurer out of the
    // report title.
    f.seguradora = cbseguradora->currentText().trimmed();
    f.vendedor = cbvendedor->currentText().trimmed();
    auto rows = commissionGeneralRows(m_db, f);
    if (!rows)
        return refuse(rows.error());
    present(commissionGeneralReport(f, *rows), *rows);
}

TFrmComissaoAutoRE::TFrmComissaoAutoRE(Db& db, const QString&, QWidget* parent)
    : ProductionReportScreen(db, QStringLiteral("Relatório de Comissão Auto/RE/Consórcio/Vidas"), parent)
{
    m_producao = addRange(QStringLiteral("Produção"), "producao");
    cbseguradora = addCombo(QStringLiteral("Seguradora"), "cbseguradora", NamedRegistry::Insurer);
    auto* box = new QGroupBox(QStringLiteral("Tipo"));
    auto* l = new QHBoxLayout(box);
    auto radio = [&](const char* name, const QString& text) {
        auto* r = new QRadioButton(text);
        r->setObjectName(QString::fromLatin1(name));
        l->addWidget(r);
        return r;
    };
    rbAuto = radio("rbAuto", QStringLiteral("Auto"));
    rbRE = radio("rbRE", QStringLiteral("RE"));
    rbConsorcio = radio("rbConsorcio", QStringLiteral("Consórcio"));
    rbVidas = radio("rbVidas", QStringLiteral("Vidas"));
    rbAuto->setChecked(true);
    l->addStretch();
    // The type box spans five grid columns on the next free row; incrementing `m_row` keeps later
    // fields below it.
    m_fields->addWidget(box, m_row++, 0, 1, 5);
    finishLayout(false);
    resize(620, 320);
}

void TFrmComissaoAutoRE::btrelatorioClick()
{
    if (!rangesValid())
        return;
    CommissionListingFilter f = periodOf(m_producao.typed());
    f.seguradora = cbseguradora->currentText().trimmed();
    // Auto maps to "03" when no other button is checked; the codes must match those `autoReReport`
    // turns into title words.
    f.tipo = rbRE->isChecked()          ? QStringLiteral("04")
             : rbConsorcio->isChecked() ? QStringLiteral("06")
             : rbVidas->isChecked()     ? QStringLiteral("07")
                                        : QStringLiteral("03");
    // Counts first so the question is asked only when some proposal would change; declining still
    // produces the listing with the stored `com1`.
    auto changes = countAutoReRateChanges(m_db, f);
    if (!changes)
        return refuse(changes.error());
    // The listing takes com1 from the schedule; say how many proposals that changes first.
    if (*changes > 0
        && ask(QStringLiteral("A comissão (com1) de %1 proposta(s) será atualizada pela tabela de "
                              "comissionamento. Confirma?")
                   .arg(*changes)))
        if (auto n = refreshAutoReRates(m_db, f); !n)
            return refuse(n.error());
    // Parameters are loaded after any refresh; their `txAdm` and `comGA` feed every row's split.
    auto params = loadParameters(m_db);
    if (!params)
        return refuse(params.error());
    auto rows = autoReRows(m_db, f);
    if (!rows)
        return refuse(rows.error());
    present(autoReReport(f, *rows, params->txAdm, params->comGA), *rows);
}
