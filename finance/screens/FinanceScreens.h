#pragma once

// Pieces the finance screens share: the reason prompt of deletions, buttons, and the report
// openers that later report screens plug in.

#include <QList>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace arvo::finance {

/// A text prompt: the typed text, or nothing on Cancel.
using AskText = std::function<std::optional<QString>(const QString& title, const QString& prompt)>;

/// The default prompt, an input dialog over `parent`.
AskText inputPrompt(QWidget* parent);

/// A push button named `name` that Enter does not press by default.
QPushButton* namedButton(const QString& text, const QString& name);

/// The read-only list `DBGrid1` of a screen over `model`: whole rows selected, one at a time.
QTableView* listGrid(QStandardItemModel* model);

/// The button row of a record screen: the four navigation arrows, Novo, Gravar, Alterar,
/// Excluir, Relatório, the screen's `extra` buttons and Sair (Cancelar while editing).
struct RecordButtons
{
    /// Where an arrow goes: 0 first, 1 previous, 2 next, 3 last of `count` rows from `current`.
    static int target(int arrow, int current, int count);

    QPushButton* novo = nullptr;
    QPushButton* gravar = nullptr;
    QPushButton* alterar = nullptr;
    QPushButton* excluir = nullptr;
    QPushButton* relatorio = nullptr;
    QPushButton* sair = nullptr;
    QList<QPushButton*> navigation;
    QHBoxLayout* row = nullptr;

    /// Arrows call `move` with their number (see target()).
    RecordButtons(const std::function<void(int arrow)>& move, const QList<QPushButton*>& extra = {});
    /// Browse (false) or new/change (true): which buttons work and Sair's caption.
    void setEditing(bool editing) const;
};

/// Ties the buttons to the screen's slots of the same names (btnovoClick ... btsairClick).
template <typename Screen>
void connectRecordButtons(const RecordButtons& b, Screen* screen)
{
    QObject::connect(b.novo, &QPushButton::clicked, screen, &Screen::btnovoClick);
    QObject::connect(b.gravar, &QPushButton::clicked, screen, &Screen::btgravarClick);
    QObject::connect(b.alterar, &QPushButton::clicked, screen, &Screen::btalterarClick);
    QObject::connect(b.excluir, &QPushButton::clicked, screen, &Screen::btexcluirClick);
    QObject::connect(b.relatorio, &QPushButton::clicked, screen, &Screen::btrelatorioClick);
    QObject::connect(b.sair, &QPushButton::clicked, screen, &Screen::btsairClick);
}

/// The reports the finance screens' "Relatório" buttons open.
enum class FinanceReport { AccountStatement, ChartOfAccounts };

/// Plugs in the screen that shows `report` (the program does this when the report exists).
/// Until one is plugged in, the buttons that open it stay disabled.
void setFinanceReportOpener(FinanceReport report, std::function<void(QWidget* parent)> opener);
bool hasFinanceReport(FinanceReport report);
void openFinanceReport(FinanceReport report, QWidget* parent);

} // namespace arvo::finance
