/*
 * Implements a chart-of-accounts lookup dialog that lists accounts filtered by description, with
 * Incluir opening the full chart dialog. It also provides attachChartLookup, which gives a
 * QLineEdit an F10 lookup and an exit check. The dialog emits chosen with the stored code of a
 * double-clicked row, then accepts. ChartLookup writes that code into its field and checks it,
 * filling an optional name label with the description or warning when the account is not found.
 */
#include "finance/screens/UnitFrmPlanoContasCons.h"

#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/ChartOfAccounts.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/UnitFrmPlanoContas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

TFrmPlanoContasCons::TFrmPlanoContasCons(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Plano Contas - Consulta"));
    setObjectName(QStringLiteral("FrmPlanoContasCons"));
    eddescricao = upperCaseField(QStringLiteral("eddescricao"), 50);
    // eddescricaoExit refills only for a non-empty filter, so clearing the field keeps the last
    // list shown.
    connect(eddescricao, &QLineEdit::editingFinished, this, &TFrmPlanoContasCons::eddescricaoExit);
    auto* incluir = finance::namedButton(QStringLiteral("Incluir"), QStringLiteral("btincluir"));
    connect(incluir, &QPushButton::clicked, this, &TFrmPlanoContasCons::btincluirClick);
    auto* sair = finance::namedButton(QStringLiteral("Sair"), QStringLiteral("btsair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);

    m_model = new QStandardItemModel(this);
    DBGrid1 = finance::listGrid(m_model);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmPlanoContasCons::DBGrid1DblClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Descrição")));
    top->addWidget(eddescricao, 1);
    top->addWidget(incluir);
    top->addWidget(sair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGrid1, 1);
    FieldConventions::install(this);
    resize(640, 520);
    fill({});
}

// If listChart fails, the previous list stays. m_rows and the model are rebuilt together so that
// grid row n is m_rows[n], which choose relies on to emit the raw stored code rather than the
// displayed one.
void TFrmPlanoContasCons::fill(const QString& filter)
{
    auto rows = listChart(m_db, filter);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    m_model->clear();
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Classificação"), QStringLiteral("Descrição"), QStringLiteral("Segmento")});
    for (const Row& r : m_rows) {
        const QString code = r.value(QStringLiteral("codigo")).toString();
        m_model->appendRow({new QStandardItem(chartCodeForDisplay(code)),
                            new QStandardItem(r.value(QStringLiteral("descricao")).toString()),
                            new QStandardItem(QString::number(chartLevel(code)))});
    }
    DBGrid1->setColumnWidth(0, 120);
    DBGrid1->setColumnWidth(1, 380);
}

void TFrmPlanoContasCons::eddescricaoExit()
{
    if (!eddescricao->text().isEmpty())
        fill(eddescricao->text());
}

void TFrmPlanoContasCons::btincluirClick()
{
    TFrmPlanoContas chart(m_db, m_user, this);
    chart.exec();
    // The list is refilled with the current filter so accounts added in the chart dialog can
    // appear.
    fill(eddescricao->text());
}

void TFrmPlanoContasCons::DBGrid1DblClick()
{
    choose(DBGrid1->currentIndex().row());
}

void TFrmPlanoContasCons::choose(int row)
{
    // An out-of-range row, such as -1 when nothing is current, is ignored and the dialog stays
    // open.
    if (row < 0 || row >= m_rows.size())
        return;
    emit chosen(m_rows[row].value(QStringLiteral("codigo")).toString());
    accept();
}

namespace arvo::finance {

namespace {

// The lookup is parented to the field, so it is deleted with the field. m_name is a QPointer, so a
// label destroyed first reads as null and is skipped.
class ChartLookup : public QObject
{
public:
    ChartLookup(QLineEdit* field, Db& db, QString user, QLabel* name)
        : QObject(field), m_field(field), m_db(db), m_user(std::move(user)), m_name(name)
    {
        field->installEventFilter(this);
        onFieldExit(field, [this] { check(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // F10 is consumed by returning true, so the field never sees it; every other event passes
        // on.
        if (watched == m_field && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
            open();
            return true;
        }
        return false;
    }

private:
    void open()
    {
        TFrmPlanoContasCons dialog(m_db, m_user, m_field->window());
        // The raw code is written with the cursor at the start, so the beginning of a long code
        // stays visible.
        QObject::connect(&dialog, &TFrmPlanoContasCons::chosen, m_field,
                         [this](const QString& code) {
                             m_field->setText(code);
                             m_field->setCursorPosition(0);
                         });
        // The check runs only on accept; a closed or cancelled lookup leaves the field as it was.
        if (dialog.exec() == QDialog::Accepted)
            check();
    }

    // An empty field clears the name and is accepted. A lookup error is only shown. An unknown
    // code clears the name, warns and returns focus to the field.
    void check()
    {
        const QString code = m_field->text().trimmed();
        if (code.isEmpty()) {
            if (m_name)
                m_name->clear();
            return;
        }
        auto found = findChartAccount(m_db, code);
        if (!found) {
            showError(found.error());
            return;
        }
        if (!found->has_value()) {
            if (m_name)
                m_name->clear();
            inform(QStringLiteral("Plano de Conta não Localizado"), QStringLiteral("Atenção"));
            refocusLater(m_field);
            return;
        }
        if (m_name)
            m_name->setText((**found).value(QStringLiteral("descricao")).toString());
    }

    QLineEdit* m_field;
    Db& m_db;
    QString m_user;
    QPointer<QLabel> m_name;
};

} // namespace

void attachChartLookup(QLineEdit* field, Db& db, const QString& currentUser, QLabel* name)
{
    // The lookup is not returned; the field owns it through the QObject parent.
    new ChartLookup(field, db, currentUser, name);
}

} // namespace arvo::finance
