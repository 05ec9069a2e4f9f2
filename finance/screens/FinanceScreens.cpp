#include "finance/screens/FinanceScreens.h"

#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace arvo::finance {

namespace {

QHash<int, std::function<void(QWidget*)>>& openers()
{
    static QHash<int, std::function<void(QWidget*)>> table;
    return table;
}

} // namespace

AskText inputPrompt(QWidget* parent)
{
    return [parent](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, {}, &ok);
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

void setFinanceReportOpener(FinanceReport report, std::function<void(QWidget*)> opener)
{
    openers().insert(int(report), std::move(opener));
}

bool hasFinanceReport(FinanceReport report)
{
    return bool(openers().value(int(report)));
}

void openFinanceReport(FinanceReport report, QWidget* parent)
{
    if (auto open = openers().value(int(report)))
        open(parent);
}

} // namespace arvo::finance
