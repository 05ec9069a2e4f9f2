/*
 * Builds the embedded cost-centre allocation panel and keeps its grid in step with the database.
 * open() stores the host document and calls refresh(), which reloads the allocation rows into
 * m_rows and rebuilds the item model from them in the same order. Inserting and deleting go
 * through insertAllocation and deleteAllocation and then refresh again, so a grid row number is
 * the position in m_rows that removeRow() indexes. The panel starts hidden and appears only when a
 * host opens it.
 */
#include "finance/screens/CostCentrePanel.h"

#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace arvo::finance {

namespace {

QString amount(const QVariant& v)
{
    // A null column, meaning no amount on that side, shows as an empty cell rather than as a zero
    // amount.
    return v.isNull() ? QString() : moneyForDisplay(v.toDouble());
}

} // namespace

CostCentrePanel::CostCentrePanel(Db& db, const QString& currentUser, QWidget* parent)
    : QWidget(parent), m_db(db), m_user(currentUser)
{
    setObjectName(QStringLiteral("p_centrocusto"));
    // askReason is public, so the host can swap this dialog for another AskText.
    askReason = inputPrompt(this);
    edsigla_transp = upperCaseField(QStringLiteral("edsigla_transp"), 2);
    edsigla_transp->setFixedWidth(40);
    edvalorc = new QLineEdit;
    edvalorc->setObjectName(QStringLiteral("edvalorc"));
    edvalorc->setFixedWidth(110);
    makeMoneyField(edvalorc);
    btinserir = namedButton(QStringLiteral("Inserir"), QStringLiteral("btinserir"));
    connect(btinserir, &QPushButton::clicked, this, &CostCentrePanel::btinserirClick);

    m_model = new QStandardItemModel(this);
    DBGrid1 = listGrid(m_model);
    DBGrid1->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &CostCentrePanel::DBGrid1DblClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Transportadora")));
    top->addWidget(edsigla_transp);
    top->addWidget(new QLabel(QStringLiteral("Valor R$")));
    top->addWidget(edvalorc);
    top->addWidget(btinserir);
    top->addStretch();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addWidget(DBGrid1, 1);
    hide();
}

void CostCentrePanel::open(const CostCentreHost& host)
{
    m_host = host;
    // The rows are loaded before show(), so the panel does not appear with the previous document's
    // rows.
    refresh();
    show();
    edsigla_transp->setFocus();
}

void CostCentrePanel::refresh()
{
    auto rows = listAllocations(m_db, m_host);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // m_rows and the grid are replaced only on success; on an error the previous rows stay listed.
    m_rows = std::move(*rows);
    // clear() also drops the header labels, so they are set again on every refresh.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Transportadora"), QStringLiteral("Data"),
                                        QStringLiteral("Histórico"), QStringLiteral("Entrada"),
                                        QStringLiteral("Saída")});
    for (const Row& r : m_rows)
        m_model->appendRow(
            {new QStandardItem(r.value(QStringLiteral("sigla_transp")).toString()),
             new QStandardItem(r.value(QStringLiteral("data")).toDate().toString(
                 QStringLiteral("dd/MM/yyyy"))),
             new QStandardItem(r.value(QStringLiteral("historico")).toString()),
             new QStandardItem(amount(r.value(QStringLiteral("entrada")))),
             new QStandardItem(amount(r.value(QStringLiteral("saida"))))});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
}

void CostCentrePanel::btinserirClick()
{
    const QString sigla = edsigla_transp->text().trimmed();
    auto value = moneyFromText(edvalorc->text());
    // A value that does not parse, or is zero or negative, is refused like an empty carrier. Focus
    // goes to the carrier when it is empty, otherwise to the value.
    if (sigla.isEmpty() || !value || *value <= 0) {
        inform(QStringLiteral("Preencha a Transportadora e o Valor"), QStringLiteral("Atenção"));
        (sigla.isEmpty() ? edsigla_transp : edvalorc)->setFocus();
        return;
    }
    if (auto done = insertAllocation(m_db, m_host, sigla, *value, m_user); !done) {
        showError(done.error());
        return;
    }
    refresh();
    // Only the carrier is cleared; the value field keeps its amount for the next entry.
    edsigla_transp->clear();
    edsigla_transp->setFocus();
}

void CostCentrePanel::DBGrid1DblClick()
{
    // currentIndex() gives row -1 when nothing is selected, and removeRow() ignores that.
    removeRow(DBGrid1->currentIndex().row());
}

void CostCentrePanel::removeRow(int row)
{
    // Refuses -1 or a row past the end.
    if (row < 0 || row >= m_rows.size())
        return;
    // Declining the confirmation or cancelling the reason prompt leaves the allocation untouched.
    if (!ask(QStringLiteral("Deseja excluir o registro?")))
        return;
    const auto reason = askReason(QStringLiteral("Digite Motivo da Exclusão"),
                                  QStringLiteral("Exclusão Centro de Custo"));
    if (!reason)
        return;
    // The allocation is identified by the codigo column of the row at the same position in m_rows.
    if (auto done = deleteAllocation(m_db, m_rows[row].value(QStringLiteral("codigo")).toLongLong(),
                                     *reason, m_user);
        !done) {
        showError(done.error());
        return;
    }
    refresh();
}

} // namespace arvo::finance
