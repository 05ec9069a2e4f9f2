#pragma once

// Pieces the finance screens share: the reason prompt of deletions, buttons, and the report
// openers that later report screens plug in.

#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace arvo::finance {

/// A text prompt: the typed text, or nothing on Cancel.
using AskText = std::function<std::optional<QString>(const QString& title, const QString& prompt)>;

/// The default prompt, an input dialog over `parent`.
AskText inputPrompt(QWidget* parent);

/// A push button named `name` that Enter does not press by default.
QPushButton* namedButton(const QString& text, const QString& name);

/// The reports the finance screens' "Relatório" buttons open.
enum class FinanceReport { AccountStatement, ChartOfAccounts };

/// Plugs in the screen that shows `report` (the program does this when the report exists).
/// Until one is plugged in, the buttons that open it stay disabled.
void setFinanceReportOpener(FinanceReport report, std::function<void(QWidget* parent)> opener);
bool hasFinanceReport(FinanceReport report);
void openFinanceReport(FinanceReport report, QWidget* parent);

} // namespace arvo::finance
