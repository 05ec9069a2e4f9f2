/*
 * Gathers the supplier listing options into a SupplierFilter and turns the matching rows into a
 * report preview or a workbook. filter() is the only place that reads the widgets, so both buttons
 * query with identical criteria. The radio group picks the card, synthetic or analytic layout for
 * the preview, and the Excel button ignores the layout.
 */
#include "finance/screens/UnitFrmRelFornecedor.h"

#include "core/screens/MessageService.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/FinancialReports.h"
#include "finance/screens/ListingReports.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arvo;

TFrmRelFornecedor::TFrmRelFornecedor(Db& db, const QString&, QWidget* parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Relatório - Fornecedor"));
    setObjectName(QStringLiteral("FrmRelFornecedor"));
    auto radio = [](const QString& text, const char* name) {
        auto* r = new QRadioButton(text);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    rbficha = radio(QStringLiteral("&Ficha"), "rbficha");
    rbanalitico = radio(QStringLiteral("&Analítico"), "rbanalitico");
    rbsintetico = radio(QStringLiteral("&Sintético"), "rbsintetico");
    // Analytic starts checked, and it is also the layout btvisualizarClick falls back to.
    rbanalitico->setChecked(true);
    chprodutores = new QCheckBox(QStringLiteral("Produtores"));
    chprodutores->setObjectName(QStringLiteral("chprodutores"));
    edrepasse = new QLineEdit;
    edrepasse->setObjectName(QStringLiteral("edrepasse"));
    cbmes = new QComboBox;
    cbmes->setObjectName(QStringLiteral("cbmes"));
    cbmes->addItem(QString());
    cbmes->addItems(monthNames());
    chativo = new QCheckBox(QStringLiteral("Ativo"));
    chativo->setObjectName(QStringLiteral("chativo"));
    chativo->setChecked(true);
    cbempresa = new QComboBox;
    cbempresa->setObjectName(QStringLiteral("cbempresa"));
    // The combo holds a blank entry, then the supplierStates() texts, then company names in
    // alphabetical order. filter() sends the chosen text as the branch, so the blank entry sends
    // an empty one.
    cbempresa->addItem(QString());
    cbempresa->addItems(supplierStates());
    // A failed company query is skipped without a message, leaving only the blank and state
    // entries.
    if (auto branches = m_db.select(QStringLiteral("SELECT nome FROM empresas ORDER BY nome")); branches)
        for (const Row& r : *branches)
            cbempresa->addItem(r.value(0).toString());
    btvisualizar = finance::namedButton(QStringLiteral("Visualizar"), QStringLiteral("btvisualizar"));
    btexcel = finance::namedButton(QStringLiteral("Excel"), QStringLiteral("btexcel"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btvisualizar, &QPushButton::clicked, this, &TFrmRelFornecedor::btvisualizarClick);
    connect(btexcel, &QPushButton::clicked, this, &TFrmRelFornecedor::btexcelClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    auto* options = new QGroupBox(QStringLiteral("Opção"));
    auto* o = new QHBoxLayout(options);
    o->addWidget(rbficha);
    o->addWidget(rbanalitico);
    o->addWidget(rbsintetico);
    o->addWidget(chprodutores);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Repasse"), edrepasse);
    form->addRow(QStringLiteral("Mês"), cbmes);
    form->addRow(QStringLiteral("Filial"), cbempresa);
    form->addRow(QString(), chativo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btvisualizar);
    buttons->addWidget(btexcel);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addWidget(options);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(480, 260);
}

SupplierFilter TFrmRelFornecedor::filter() const
{
    SupplierFilter f;
    f.producersOnly = chprodutores->isChecked();
    // Index 0 is the blank entry added before the month names.
    f.month = cbmes->currentIndex();
    f.branch = cbempresa->currentText();
    // Trimming means a field holding only spaces sends an empty repasse.
    f.repasse = edrepasse->text().trimmed();
    return f;
}

void TFrmRelFornecedor::btvisualizarClick()
{
    const SupplierFilter f = filter();
    auto rows = supplierListing(m_db, f);
    // Both buttons show listing errors as a plain notice titled Atenção, not through showError.
    if (!rows)
        return inform(rows.error().text(), QStringLiteral("Atenção"));
    // Ficha takes precedence over sintético, and analytic is used when neither is checked.
    const SupplierLayout layout = rbficha->isChecked()       ? SupplierLayout::Card
                                  : rbsintetico->isChecked() ? SupplierLayout::Synthetic
                                                             : SupplierLayout::Analytic;
    supplierReport(*rows, layout, supplierTitle(f)).preview(this);
}

void TFrmRelFornecedor::btexcelClick()
{
    const SupplierFilter f = filter();
    auto rows = supplierListing(m_db, f);
    if (!rows)
        return inform(rows.error().text(), QStringLiteral("Atenção"));
    // With no export path set, every export writes the same file in the temp folder.
    const QString path = m_exportPath.isEmpty() ? QDir::temp().filePath(QStringLiteral("fornecedores.xlsx"))
                                                : m_exportPath;
    if (auto w = exportSuppliers(path, *rows, supplierTitle(f)); !w)
        return showError(w.error());
    // Only the default temp file is opened on the desktop. Planilha Gerada follows every
    // successful write either way.
    if (m_exportPath.isEmpty())
        (void)openWithDesktop(path);
    inform(QStringLiteral("Planilha Gerada"));
}
