/*
 * Shows the chart of accounts with one month's balances, either as a preview on screen or sent to
 * a printer chosen in the print dialog. The month combo has no blank entry and starts on the
 * current month. The user argument is ignored.
 */
#include "finance/screens/UnitFrmRelplano.h"

#include "core/screens/MessageService.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/FinancialReports.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arvo;

TFrmRelplano::TFrmRelplano(Db& db, const QString&, QWidget* parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Financeiro - Plano de Contas"));
    setObjectName(QStringLiteral("FrmRelplano"));
    cbmes = new QComboBox;
    cbmes->setObjectName(QStringLiteral("cbmes"));
    cbmes->addItems(monthNames());
    // The combo is zero-based and QDate months run from 1 to 12, so March (3) selects index 2.
    cbmes->setCurrentIndex(QDate::currentDate().month() - 1);
    auto* output = new QGroupBox(QStringLiteral("Saída"));
    rbtela = new QRadioButton(QStringLiteral("&Tela"));
    rbtela->setObjectName(QStringLiteral("rbtela"));
    rbtela->setChecked(true);
    rbimprimir = new QRadioButton(QStringLiteral("&Imprimir"));
    rbimprimir->setObjectName(QStringLiteral("rbimprimir"));
    auto* o = new QHBoxLayout(output);
    o->addWidget(rbtela);
    o->addWidget(rbimprimir);
    btvisualizar = finance::namedButton(QStringLiteral("Visualizar"), QStringLiteral("btvisualizar"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btvisualizar, &QPushButton::clicked, this, &TFrmRelplano::btvisualizarClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mês"), cbmes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btvisualizar);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(output);
    v->addLayout(buttons);
    resize(380, 170);
}

void TFrmRelplano::btvisualizarClick()
{
    // The 1 is added back: index 2 becomes month 3, the value passed to both chartReport and
    // chartAccountsReport.
    const int month = cbmes->currentIndex() + 1;
    auto lines = chartReport(m_db, month);
    if (!lines)
        return showError(lines.error());
    const report::Report r = chartAccountsReport(*lines, month);
    if (rbtela->isChecked())
        return r.preview(this);
    // A cancelled print dialog prints nothing and shows no message. Only a failed print is
    // reported.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        if (auto st = r.print(printer); !st)
            showError(st.error());
}
