/*
 * Detects a field being left by attaching a FocusHook event filter, owned by the field, that
 * watches one focus event type and calls a handler. The filter ignores window activation, popups,
 * focus moving onto an exit button and moves inside the field itself, and it never consumes the
 * event. refocusLater defers setFocus until the current focus change ends.
 */
#include "core/screens/FieldExit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace arvo {

namespace {

class FocusHook : public QObject
{
public:
    // The field is the parent, so the hook is deleted together with it.
    FocusHook(QWidget* field, QEvent::Type type, std::function<void()> handler)
        : QObject(field), m_type(type), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
        // An editable combo's line edit is the widget that really has the focus.
        if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != m_type)
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        auto* field = qobject_cast<QWidget*>(parent());
        auto* w = qobject_cast<QWidget*>(watched);
        // Checked before the handler runs, so a value the field would refuse never holds the user
        // back from an exit.
        if (m_type == QEvent::FocusOut && focusGoesToExit())
            return false;
        if (m_type == QEvent::FocusOut && field && w) {
            // Moving between a combo and its own line edit is not leaving it.
            QWidget* now = field->window()->focusWidget();
            if (now && (now == field || field->isAncestorOf(now)))
                return false;
        }
        // Blocks re-entry: a handler that shows a message or moves the focus would otherwise set
        // off the hook again.
        if (!m_running) {
            m_running = true;
            m_handler();
            m_running = false;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_running = false;
};

} // namespace

void markExitButton(QAbstractButton* button)
{
    button->setProperty("arvoExitButton", true);
}

bool focusGoesToExit()
{
    const auto* button = qobject_cast<const QAbstractButton*>(QApplication::focusWidget());
    if (!button)
        return false;
    // Every screen's way out is captioned one of these, so new screens need no marking.
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    return button->property("arvoExitButton").toBool() || text == QLatin1String("Sair") ||
           text == QLatin1String("Cancelar");
}

void onFieldExit(QWidget* field, std::function<void()> handler)
{
    new FocusHook(field, QEvent::FocusOut, std::move(handler));
}

void onFieldEnter(QWidget* field, std::function<void()> handler)
{
    new FocusHook(field, QEvent::FocusIn, std::move(handler));
}

void refocusLater(QWidget* field)
{
    QPointer<QWidget> guard(field);
    // A zero timeout runs after the current focus change. The guard skips the call if the field
    // was destroyed meanwhile.
    QTimer::singleShot(0, field, [guard]() {
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace arvo
