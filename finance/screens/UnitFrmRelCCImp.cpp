/*
 * Builds the account statement dialog from two masked date fields, each wrapped in a DateField, an
 * account combo filled by listBankAccounts, and an Excel check. Ok validates the period and loads
 * the statement through accountStatement. The statement then goes to exactly one output, in this
 * order: a workbook when Excel is checked, the injected preview callback when one is set, or else
 * the report preview.
 */
#include "finance/screens/UnitFrmRelCCImp.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/BankAccounts.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/FinancialReports.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {

QLineEdit* dateEdit(const char* name)
{
    // Every date field gets the shared date mask and a fixed width of 100 pixels.
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setInputMask(QString::fromLatin1(masks::kDate));
    e->setFixedWidth(100);
    return e;
}

} // namespace

TFrmRelCCImp::TFrmRelCCImp(Db& db, const QString& user, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(user)
{
    setWindowTitle(QStringLiteral("Extrato de Conta"));
    setObjectName(QStringLiteral("FrmRelCCImp"));
    medatainicial = dateEdit("medatainicial");
    medatafinal = dateEdit("medatafinal");
    m_from = new DateField(medatainicial, false);
    // Only m_to receives medatainicial as a third argument, and btokClick calls check() only on
    // m_to.
    m_to = new DateField(medatafinal, false, medatainicial);
    cbconta = new QComboBox;
    cbconta->setObjectName(QStringLiteral("cbconta"));
    // The first entry is blank with empty data, so until an account is picked btokClick passes an
    // empty code to accountStatement and statementTitle.
    cbconta->addItem(QString(), QString());
    if (auto accounts = listBankAccounts(m_db); accounts) {
        for (const Row& r : *accounts)
            cbconta->addItem(r.value(QStringLiteral("descricao")).toString(),
                             r.value(QStringLiteral("conta")).toString());
    } else {
        // A failed account lookup is reported, but the dialog still builds with only the blank
        // entry.
        showError(accounts.error());
    }
    chexcel = new QCheckBox(QStringLiteral("Excel"));
    chexcel->setObjectName(QStringLiteral("chexcel"));
    btok = finance::namedButton(QStringLiteral("&Ok"), QStringLiteral("btok"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btok, &QPushButton::clicked, this, &TFrmRelCCImp::btokClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à")));
    period->addWidget(medatafinal);
    period->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Período"), period);
    form->addRow(QStringLiteral("Conta"), cbconta);
    form->addRow(QString(), chexcel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btok);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    FieldConventions::install(this);
    resize(460, 170);
}

void TFrmRelCCImp::btokClick()
{
    const auto from = m_from->date();
    const auto to = m_to->date();
    // A date that does not parse stops here, before any query runs. A failed m_to->check() returns
    // without a message from this method.
    if (!from || !to) {
        inform(QStringLiteral("Período Inválido"));
        return;
    }
    if (!m_to->check())
        return;
    const QString conta = cbconta->currentData().toString();
    auto statement = accountStatement(m_db, *from, *to, conta);
    if (!statement)
        return showError(statement.error());
    const QString title = statementTitle(*from, *to, conta, cbconta->currentText());
    if (chexcel->isChecked()) {
        // With no export path set, every export writes the same file name in the temp folder,
        // replacing the previous workbook.
        const QString path = m_exportPath.isEmpty()
                                 ? QDir::temp().filePath(QStringLiteral("extrato_conta.xlsx"))
                                 : m_exportPath;
        if (auto w = exportStatement(m_db, path, *statement, title, m_user); !w)
            return showError(w.error());
        // Only the default temp file is opened on the desktop. A set path is written and not
        // opened, and the Excel branch never reaches a preview.
        if (m_exportPath.isEmpty())
            (void)openWithDesktop(path);
        return;
    }
    // The callback receives the title and the number of statement lines in place of the preview
    // window.
    if (m_preview)
        return m_preview(title, int(statement->lines.size()));
    statementReport(*statement, title).preview(this);
}
