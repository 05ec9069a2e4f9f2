/*
 * Lists clients in one of three forms built from a single ClientFilter. The month combo index and
 * the e-mail flag go to clientListing, and the rows come back as an analytic or synthetic report
 * preview or are drawn as address labels in a print preview. The user argument is accepted and
 * ignored.
 */
#include "finance/screens/UnitFrmRelCliente.h"

#include "core/screens/MessageService.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/FinancialReports.h"
#include "finance/screens/ListingReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arvo;

TFrmRelCliente::TFrmRelCliente(Db& db, const QString&, QWidget* parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Relatório - Clientes"));
    setObjectName(QStringLiteral("FrmRelCliente"));
    rbanalitico = new QRadioButton(QStringLiteral("&Analítico"));
    rbanalitico->setObjectName(QStringLiteral("rbanalitico"));
    rbanalitico->setChecked(true);
    rbsintetico = new QRadioButton(QStringLiteral("&Sintético"));
    rbsintetico->setObjectName(QStringLiteral("rbsintetico"));
    rbetiquetas = new QRadioButton(QStringLiteral("&Etiquetas (A4 - 2C)"));
    rbetiquetas->setObjectName(QStringLiteral("rbetiquetas"));
    cbmes = new QComboBox;
    cbmes->setObjectName(QStringLiteral("cbmes"));
    // The blank first item makes index 0 mean no month, so the first month name has index 1. That
    // index goes unchanged into ClientFilter::month.
    cbmes->addItem(QString());
    cbmes->addItems(monthNames());
    chemail = new QCheckBox(QStringLiteral("Lista de E-mail"));
    chemail->setObjectName(QStringLiteral("chemail"));
    btvisualizar = finance::namedButton(QStringLiteral("Visualizar"), QStringLiteral("btvisualizar"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btvisualizar, &QPushButton::clicked, this, &TFrmRelCliente::btvisualizarClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);
    auto* options = new QGroupBox(QStringLiteral("Opção"));
    auto* o = new QHBoxLayout(options);
    o->addWidget(rbanalitico);
    o->addWidget(rbsintetico);
    o->addWidget(rbetiquetas);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mês do Aniversário"), cbmes);
    form->addRow(QString(), chemail);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btvisualizar);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addWidget(options);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(460, 200);
}

void TFrmRelCliente::btvisualizarClick()
{
    ClientFilter f;
    f.month = cbmes->currentIndex();
    f.emailOnly = chemail->isChecked();
    auto rows = clientListing(m_db, f);
    if (!rows)
        return showError(rows.error());
    // Any choice except labels goes to clientReport. rbanalitico alone decides analytic versus
    // synthetic, so rbsintetico is never read.
    if (!rbetiquetas->isChecked())
        return clientReport(*rows, rbanalitico->isChecked(), clientTitle(f)).preview(this);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The rows are copied into the lambda by value, so each paintRequested the preview emits draws
    // the same list. The result of renderLabels is discarded.
    const Rows clients = *rows;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [clients](QPrinter* p) { (void)renderLabels(*p, clients); });
    // exec() blocks until the preview closes, which keeps the printer on the stack alive for every
    // repaint.
    preview.exec();
}
