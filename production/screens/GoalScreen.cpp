/*
 * Runs the goal registry dialog in its plain or call-centre form, chosen by the flag given at
 * construction. The constructor builds the fields, the buttons and a read-only grid, then loads
 * it. reload() refills m_rows and the model from the same result, so grid row i is m_rows[i].
 * Incluir hands the typed values to addGoal or addCallCenterGoal and reloads on success. A double
 * click asks first, deletes that row's month and line through deleteGoal or deleteCallCenterGoal,
 * and then reloads whether or not the delete worked.
 */
#include "production/screens/GoalScreen.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "production/ProductionFilter.h"
#include "production/SalesGoals.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace arvo {

namespace {

QLineEdit* field(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

GoalScreen::GoalScreen(Db& db, const QString& user, bool callCenter, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(user), m_callCenter(callCenter)
{
    setWindowTitle(callCenter ? QStringLiteral("Metas Call Center") : QStringLiteral("Metas"));
    mereferencia = field("mereferencia");
    // Two digits, a slash and four digits: the six-digit, month-first reference that the goal
    // input expects, with its slash.
    mereferencia->setInputMask(QStringLiteral("99/9999;_"));
    mereferencia->setMaximumWidth(80);
    cbproduto = new QComboBox;
    cbproduto->setObjectName(QStringLiteral("cbproduto"));
    // An empty first item leaves the combo blank; after a save, index 0 puts it back to this
    // blank.
    cbproduto->addItem(QString());
    cbproduto->addItems(goalLineItems());
    edqtd = field("edqtd");
    makeNumeric(edqtd);

    auto* fields = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& label, QWidget* w) {
        fields->addWidget(new QLabel(label), row, 0);
        fields->addWidget(w, row, 1);
        ++row;
    };
    add(QStringLiteral("Referência"), mereferencia);
    if (callCenter) {
        add(QStringLiteral("Meta Semanal"), edqtd);
        // The money fields exist only in the call-centre form; in the plain form they stay
        // nullptr, and every use below is guarded by m_callCenter.
        edvlrbb = field("edvlrbb");
        edvlrcc = field("edvlrcc");
        edvlrmeta = field("edvlrmeta");
        for (QLineEdit* e : {edvlrbb, edvlrcc, edvlrmeta})
            makeMoneyField(e);
        add(QStringLiteral("Valor Boleto"), edvlrbb);
        add(QStringLiteral("Valor Cartão"), edvlrcc);
        add(QStringLiteral("Valor Meta"), edvlrmeta);
        // In the call-centre form the product comes last, after the amounts; the plain form puts
        // it before QTD.
        add(QStringLiteral("Produto"), cbproduto);
    } else {
        add(QStringLiteral("Produto"), cbproduto);
        add(QStringLiteral("QTD"), edqtd);
    }
    fields->setColumnStretch(2, 1);

    btgravar = new QPushButton(QStringLiteral("Incluir"));
    btgravar->setObjectName(QStringLiteral("btgravar"));
    btgravar->setAutoDefault(false);
    connect(btgravar, &QPushButton::clicked, this, &GoalScreen::btgravarClick);
    btcancelar = new QPushButton(QStringLiteral("Sair"));
    btcancelar->setObjectName(QStringLiteral("btcancelar"));
    btcancelar->setAutoDefault(false);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btgravar);
    buttons->addWidget(btcancelar);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new QStandardItemModel(this);
    DBGrid1->setModel(m_model);
    connect(DBGrid1, &QTableView::doubleClicked, this, &GoalScreen::DBGrid1DblClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    FieldConventions::install(this);
    reload();
    resize(callCenter ? 720 : 480, 520);
}

void GoalScreen::reload()
{
    auto rows = m_callCenter ? loadCallCenterGoals(m_db) : loadGoals(m_db);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // m_rows and the model are rebuilt from one result in one order, which DBGrid1DblClick relies
    // on when it takes m_rows[index.row()].
    m_rows = std::move(rows.value());
    m_model->clear();
    QStringList headings{QStringLiteral("Referência"), QStringLiteral("Produto")};
    if (m_callCenter)
        headings << QStringLiteral("Meta Semanal") << QStringLiteral("Valor Boleto")
                 << QStringLiteral("Valor Cartão") << QStringLiteral("Valor Meta");
    else
        headings << QStringLiteral("QTD");
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items{new QStandardItem(r["referencia"].toString()),
                                    new QStandardItem(r["produto"].toString())};
        auto number = [](const QString& text) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        // Call-centre rows show qtd as stored and the three amounts with the money mask. The plain
        // goal's qtd goes through plainNumberText, so 150.0 shows as "150" and 4.5 as "4,5".
        if (m_callCenter) {
            items << number(r["qtd"].toString());
            for (const char* c : {"vlrbb", "vlrcc", "vlrmeta"})
                items << number(report::formatValue(r[QString::fromLatin1(c)], report::Mask::Money));
        } else {
            items << number(plainNumberText(r["qtd"].toDouble()));
        }
        m_model->appendRow(items);
    }
    // The grid opens on its last row.
    if (m_model->rowCount() > 0) {
        DBGrid1->selectRow(m_model->rowCount() - 1);
        DBGrid1->scrollToBottom();
    }
}

void GoalScreen::btgravarClick()
{
    Status st;
    if (m_callCenter) {
        const CallCenterGoalInput in{mereferencia->text(), cbproduto->currentText(), edqtd->text(),
                                     edvlrbb->text(),      edvlrcc->text(),          edvlrmeta->text()};
        // An incomplete form returns with no message and leaves the fields as typed.
        if (!goalComplete(in))
            return;
        st = addCallCenterGoal(m_db, in, m_user);
    } else {
        const GoalInput in{mereferencia->text(), cbproduto->currentText(), edqtd->text()};
        if (!goalComplete(in))
            return;
        st = addGoal(m_db, in, m_user);
    }
    // On failure the fields keep their values for correction, and the grid is not reloaded.
    if (!st) {
        messages().show(st.error().message, QStringLiteral("Atenção"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    reload();
    // The reference is not cleared, so the next goal of the same month needs only the line and its
    // values. Focus goes to the reference in the call-centre form and to the product in the plain
    // form.
    cbproduto->setCurrentIndex(0);
    edqtd->clear();
    if (m_callCenter) {
        edvlrbb->clear();
        edvlrcc->clear();
        edvlrmeta->clear();
        mereferencia->setFocus();
    } else {
        cbproduto->setFocus();
    }
}

void GoalScreen::DBGrid1DblClick(const QModelIndex& index)
{
    // Clicks on no cell, or on a row past m_rows, are ignored.
    if (!index.isValid() || index.row() >= m_rows.size())
        return;
    if (!ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção")))
        return;
    // The row is copied before the delete because the reload below replaces m_rows.
    const Row row = m_rows[index.row()];
    const Status st = m_callCenter ? deleteCallCenterGoal(m_db, row, m_user)
                                   : deleteGoal(m_db, row, m_user);
    // A failed delete is reported, and the grid is reloaded anyway so that it shows what the
    // database now holds.
    if (!st)
        showError(st.error());
    reload();
}

} // namespace arvo
