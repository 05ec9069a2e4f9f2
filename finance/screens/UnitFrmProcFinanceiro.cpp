/*
 * Reads a month and a year, checks them with parseProcessingMonth and runs processMonth on the
 * database, with the check box deciding whether the chart of accounts is updated as well. Two
 * field handlers tidy the input: leaving the month field checks and normalises it, and entering
 * the year field fills in the current year. While a run is going on, the dialog is disabled and
 * the progress callback drives the bar. After a successful run the user either starts another
 * month or closes the dialog with accept.
 */
#include "finance/screens/UnitFrmProcFinanceiro.h"

#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/FinancialProcessing.h"
#include "finance/screens/FinanceScreens.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {
const QString kCaption = QStringLiteral("Processamento Financeiro");
}

TFrmProcFinanceiro::TFrmProcFinanceiro(Db& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("FrmProcFinanceiro"));
    edmes = new QLineEdit;
    edmes->setObjectName(QStringLiteral("edmes"));
    edmes->setMaxLength(2);
    edmes->setFixedWidth(50);
    // The validator allows 0–99 and two digits, so a value like 13 can be typed; edmesExit
    // enforces the 1–12 range.
    edmes->setValidator(new QIntValidator(0, 99, edmes));
    edano = new QLineEdit;
    edano->setObjectName(QStringLiteral("edano"));
    edano->setMaxLength(4);
    edano->setFixedWidth(70);
    edano->setValidator(new QIntValidator(0, 9999, edano));
    onFieldExit(edmes, [this] { edmesExit(); });
    onFieldEnter(edano, [this] { edanoEnter(); });
    ChAtualizarPl = new QCheckBox(QStringLiteral("Atualizar Plano de Contas"));
    ChAtualizarPl->setObjectName(QStringLiteral("ChAtualizarPl"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    btok = finance::namedButton(QStringLiteral("&Ok"), QStringLiteral("btok"));
    btsair = finance::namedButton(QStringLiteral("Sai&r"), QStringLiteral("btsair"));
    connect(btok, &QPushButton::clicked, this, &TFrmProcFinanceiro::btokClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mês"), edmes);
    form->addRow(QStringLiteral("Ano"), edano);
    form->addRow(QString(), ChAtualizarPl);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btok);
    buttons->addWidget(btsair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(ProgressBar1);
    v->addLayout(buttons);
    FieldConventions::install(this);
    resize(360, 180);
}

void TFrmProcFinanceiro::edmesExit()
{
    // An empty month is let through here; btokClick's parse then reports it.
    if (edmes->text().isEmpty())
        return;
    const int month = edmes->text().toInt();
    // An out-of-range month keeps the focus, and the text stays as typed so the user can correct
    // it.
    if (month < 1 || month > 12) {
        refocusLater(edmes);
        return;
    }
    // Writing back the parsed number normalises the text, for example "03" becomes "3".
    edmes->setText(QString::number(month));
}

void TFrmProcFinanceiro::edanoEnter()
{
    // The year is filled only when empty, so a year the user typed is kept when the field is
    // re-entered.
    if (edano->text().isEmpty())
        edano->setText(QString::number(screenToday().year()));
}

void TFrmProcFinanceiro::btokClick()
{
    // The two members of the parsed pair go to processMonth in the same order; on failure the
    // parse error's message is shown.
    auto month = parseProcessingMonth(edmes->text(), edano->text());
    if (!month) {
        inform(month.error().message, QStringLiteral("Atenção"));
        edmes->setFocus();
        return;
    }
    // Disabling the dialog keeps Ok and Sair from being pressed during processEvents; it is
    // re-enabled before both the error and the success paths.
    setEnabled(false);
    ProgressBar1->setValue(0);
    auto run = processMonth(m_db, month->first, month->second, ChAtualizarPl->isChecked(),
                            [this](qint64 done, qint64 total, const QString&) {
                                // The maximum is at least 1 so a zero total cannot make the bar a
                                // busy indicator, and done is clamped to total so the value never
                                // passes the maximum.
                                ProgressBar1->setMaximum(int(std::max<qint64>(total, 1)));
                                ProgressBar1->setValue(int(std::min<qint64>(done, total)));
                                // Repaints the bar without letting clicks or keys through while
                                // the run is still inside processMonth.
                                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                            });
    setEnabled(true);
    if (!run) {
        showError(run.error());
        return;
    }
    // Fills the bar even if the last progress report was below the total.
    ProgressBar1->setValue(ProgressBar1->maximum());
    if (messages().show(QStringLiteral("Processar outro Mês?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNo) == MsgAnswer::Yes)
        edmes->setFocus();
    else
        accept();
}
