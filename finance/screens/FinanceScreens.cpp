/*
 * Implements the widgets and helpers the finance screens share: an input-dialog prompt for
 * reasons, buttons that are not auto-default, the read-only list grid, the record button row and a
 * process-wide registry of report openers. The registry is a static hash keyed by the report's
 * enum value. setFinanceReportOpener() fills it, and hasFinanceReport() and openFinanceReport()
 * look entries up. A report plugged in once therefore becomes reachable from every screen that
 * asks for it afterwards.
 */
#include "finance/screens/FinanceScreens.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace arvo::finance {

namespace {

QHash<int, std::function<void(QWidget*)>>& openers()
{
    // As a function-local static, the table is created on first use, whichever caller comes first.
    static QHash<int, std::function<void(QWidget*)>> table;
    return table;
}

} // namespace

AskText inputPrompt(QWidget* parent)
{
    return [parent](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, {}, &ok);
        // Cancel gives nothing, while OK on an empty box gives an empty string.
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
}

QPushButton* namedButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QTableView* listGrid(QStandardItemModel* model)
{
    auto* grid = new QTableView;
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setModel(model);
    return grid;
}

int RecordButtons::target(int arrow, int current, int count)
{
    // With count 0, last is -1, so next and last return -1 while first and previous return 0. With
    // 5 rows and current 4, next stays at 4.
    const int last = count - 1;
    switch (arrow) {
    case 0: return 0;
    case 1: return std::max(0, current - 1);
    case 2: return std::min(last, current + 1);
    default: return last;
    }
}

RecordButtons::RecordButtons(const std::function<void(int)>& move, const QList<QPushButton*>& extra)
{
    row = new QHBoxLayout;
    const QStringList arrows{QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"),
                             QStringLiteral(">|")};
    const QStringList names{QStringLiteral("btprimeiro"), QStringLiteral("btanterior"),
                            QStringLiteral("btproximo"), QStringLiteral("btultimo")};
    for (int i = 0; i < 4; ++i) {
        auto* b = namedButton(arrows[i], names[i]);
        b->setFixedWidth(36);
        // i is captured by value, so each arrow reports its own number. Using b as the context
        // ends the connection when the button is destroyed.
        QObject::connect(b, &QPushButton::clicked, b, [move, i] { move(i); });
        navigation << b;
        row->addWidget(b);
    }
    row->addSpacing(12);
    novo = namedButton(QStringLiteral("Novo"), QStringLiteral("btnovo"));
    gravar = namedButton(QStringLiteral("Gravar"), QStringLiteral("btgravar"));
    alterar = namedButton(QStringLiteral("Alterar"), QStringLiteral("btalterar"));
    excluir = namedButton(QStringLiteral("Excluir"), QStringLiteral("btexcluir"));
    relatorio = namedButton(QStringLiteral("Relatório"), QStringLiteral("btrelatorio"));
    sair = namedButton(QStringLiteral("Sair"), QStringLiteral("btsair"));
    // Leaving the last field may save; cancelling must not pass through that exit.
    sair->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* b : {novo, gravar, alterar, excluir, relatorio})
        row->addWidget(b);
    for (QPushButton* b : extra)
        row->addWidget(b);
    row->addWidget(sair);
    row->addStretch();
}

void RecordButtons::setEditing(bool editing) const
{
    // While editing, the navigation arrows and Novo, Alterar and Excluir are off, so the shown
    // record cannot change under the edit. Relatório and the extra buttons are left as they are.
    novo->setEnabled(!editing);
    alterar->setEnabled(!editing);
    excluir->setEnabled(!editing);
    gravar->setEnabled(editing);
    for (QPushButton* b : navigation)
        b->setEnabled(!editing);
    sair->setText(editing ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
}

void setFinanceReportOpener(FinanceReport report, std::function<void(QWidget*)> opener)
{
    openers().insert(int(report), std::move(opener));
}

bool hasFinanceReport(FinanceReport report)
{
    // value() gives an empty std::function for an unregistered report, and that converts to false.
    return bool(openers().value(int(report)));
}

void openFinanceReport(FinanceReport report, QWidget* parent)
{
    // Nothing happens when no opener is registered.
    if (auto open = openers().value(int(report)))
        open(parent);
}

} // namespace arvo::finance
