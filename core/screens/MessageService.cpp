/*
 * Routes every message through one MessageService. The shorthands inform, ask and showError call
 * messages(), which returns the installed service or else a MessageBoxService built on first use.
 * That box service fills a QMessageBox through prepareMessageBox, runs it modally over the active
 * window and maps the pressed standard button to a MsgAnswer. The installed pointer is state
 * shared by the whole process and is not owned, so whoever installs a service should restore
 * nullptr before that service is destroyed.
 */
#include "core/screens/MessageService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace arvo {

namespace {

// Null means the function-local box service below answers every message.
MessageService* g_service = nullptr;

MessageBoxService& boxes()
{
    // Built on the first call that finds no installed service, then reused for the rest of the
    // run.
    static MessageBoxService service;
    return service;
}

} // namespace

MessageService& messages()
{
    return g_service ? *g_service : boxes();
}

void setMessageService(MessageService* service)
{
    g_service = service;
}

void inform(const QString& text, const QString& caption, MsgIcon icon)
{
    messages().show(text, caption, icon, MsgButtons::Ok);
}

bool ask(const QString& text, const QString& caption)
{
    // Only Yes counts as consent; No and every other answer return false.
    return messages().show(text, caption, MsgIcon::Question, MsgButtons::YesNo) ==
           MsgAnswer::Yes;
}

void showError(const Error& error)
{
    messages().show(error.text(), QStringLiteral("Erro"), MsgIcon::Error, MsgButtons::Ok);
}

void prepareMessageBox(QMessageBox& box, const QString& text, const QString& caption,
                       MsgIcon icon, MsgButtons buttons)
{
    box.setText(text);
    // An empty caption falls back to programTitle(), and the spacer below measures that same
    // title.
    const QString title = caption.isEmpty() ? programTitle() : caption;
    box.setWindowTitle(title);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // A title bar cuts a caption wider than its box: reserve the caption's width plus room for
    // the window manager's buttons, within a 1366-pixel screen. Added last, since setting the
    // icon and the buttons rebuilds the layout.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // Measured in the bold form of the box font. Worked: a title 300 pixels wide reserves 460; one
    // 1100 wide would want 1260 and is capped at 1200.
    const int wanted = std::min(QFontMetrics(titleFont).horizontalAdvance(title) + 160, 1200);
    // When the layout is not a grid, the box keeps its natural width. The spacer spans every
    // column of a new last row, so it can only widen the box.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

MsgAnswer MessageBoxService::show(const QString& text, const QString& caption, MsgIcon icon,
                                  MsgButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    prepareMessageBox(box, text, caption, icon, buttons);
    // exec() returns the pressed standard button. Ok and any value not listed become
    // MsgAnswer::Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return MsgAnswer::Ok;
    }
}

} // namespace arvo
