/*
 * Implements the field habits every screen shares. FieldConventions is one event filter per
 * dialog: it colours the focused entry field, turns Enter into a move to the next field, and on
 * request handles Up, ESC and F12. DateField fills in today's date and checks the date when the
 * field is left. DiscardGuard watches the fields while a record is being edited and asks before
 * ESC, the close box or mayDiscard() throws typing away. FieldConventions finds a form's guard
 * through DiscardGuard::of, so ESC in a field and ESC on the form ask the same question. Smaller
 * helpers set up case, money, password and F10 picker fields, and run the in-use check before a
 * deletion.
 */
#include "core/screens/ScreenKit.h"

#include "core/Password.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace arvo {

namespace {

// When set through DateField::setToday, this replaces the system date for screenToday and for date
// fields that fill in today; std::nullopt brings back the real date.
std::optional<QDate> g_today;

bool isEntryField(QWidget* w)
{
    // These are the widgets that take typed input; FieldConventions hooks them and, apart from
    // them, only item views.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w);
}

bool acceptsTabFocus(QWidget* w)
{
    // Hidden, disabled and focus-proxied widgets are passed over, so only widgets that really take
    // the focus count as stops.
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// Refocuses after the current focus change has finished.
void refocus(QWidget* field)
{
    QPointer<QWidget> guard(field);
    // A zero-delay timer sets the focus after the current focus change has finished, so that
    // change cannot undo it; the QPointer drops the call if the field is gone.
    QTimer::singleShot(0, field, [guard]() {
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

QDate screenToday()
{
    return g_today ? *g_today : QDate::currentDate();
}

void focusNextField(QWidget* from, bool backwards)
{
    QWidget* w = from;
    // The walk stops after 1000 steps, so a focus chain that never comes back to `from` cannot
    // loop forever; reaching `from` or null means there is no other stop, and the focus stays
    // where it is.
    for (int guard = 0; guard < 1000; ++guard) {
        w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return;
        // Widgets in the chain that belong to another window are skipped.
        if (acceptsTabFocus(w) && w->window() == from->window()) {
            w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

FieldConventions::FieldConventions(QDialog* form, FieldOptions options)
    : QObject(form), m_form(form), m_options(options)
{
}

FieldConventions* FieldConventions::install(QDialog* form, FieldOptions options)
{
    // An existing instance is reused, so a second install only updates the options and hooks
    // fields created since the first.
    auto* conventions = form->findChild<FieldConventions*>(QString(), Qt::FindDirectChildrenOnly);
    if (!conventions)
        conventions = new FieldConventions(form, options);
    // The new options apply to fields attached earlier as well, because they all share this one
    // filter.
    conventions->m_options = options;
    for (QWidget* w : form->findChildren<QWidget*>())
        conventions->attach(w);
    return conventions;
}

void FieldConventions::attach(QWidget* w)
{
    // The "arvoConventions" property marks hooked widgets, so repeated installs never add the
    // filter twice.
    if (w->property("arvoConventions").toBool())
        return;
    if (!isEntryField(w) && !qobject_cast<QAbstractItemView*>(w))
        return;
    w->setProperty("arvoConventions", true);
    w->installEventFilter(this);
    // An editable combo's inner line edit receives the keys itself, so it is hooked too;
    // eventFilter maps it back to the combo.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        attach(combo->lineEdit());
}

bool FieldConventions::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    // Item views only get the Ctrl+Delete block; they get no colouring and no Enter handling.
    if (auto* grid = qobject_cast<QAbstractItemView*>(w)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Grids never delete rows by themselves.
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
                return true;
        }
        (void)grid;
        return false;
    }
    // An editable combo's line edit is the one that gets the keys and the focus.
    QWidget* field = w;
    if (auto* parentCombo = qobject_cast<QComboBox*>(w->parentWidget()))
        field = parentCombo;

    switch (event->type()) {
    case QEvent::FocusIn:
        // The original palette is saved once; a second FocusIn, from the combo and then its line
        // edit, cannot overwrite it with the yellow one.
        if (!field->property("arvoPalette").isValid()) {
            field->setProperty("arvoPalette", QVariant::fromValue(field->palette()));
            QPalette p = field->palette();
            p.setColor(QPalette::Base, kFocusColour);
            field->setPalette(p);
        }
        break;
    case QEvent::FocusOut:
        // The palette is restored only when the focus has really left the field, not when it moves
        // between a combo and its own line edit.
        if (field->property("arvoPalette").isValid() && !field->hasFocus()) {
            field->setPalette(field->property("arvoPalette").value<QPalette>());
            field->setProperty("arvoPalette", QVariant());
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Ctrl, Alt or other modifiers beyond Shift or the keypad go to the widget
        // untouched, so shortcuts keep working.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            break;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Multi-line editors keep Enter for new lines.
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
                break;
            focusNextField(field);
            // Returning true swallows Enter, so it neither reaches the field nor presses a default
            // button.
            return true;
        }
        if (key->key() == Qt::Key_Up && m_options.upArrowGoesBack &&
            !qobject_cast<QComboBox*>(field)) {
            focusNextField(field, true);
            return true;
        }
        if (key->key() == Qt::Key_Escape && m_options.escapeCloses) {
            // The form closes unless it has a guard and the user answers No; ESC is swallowed
            // either way, so the dialog's own ESC handling cannot reject a second time.
            if (auto* guard = DiscardGuard::of(m_form); !guard || guard->mayDiscard())
                m_form->reject();
            return true;
        }
        if (key->key() == Qt::Key_F12 && m_options.f12Button) {
            // When the button is disabled, F12 is still swallowed but does nothing.
            if (m_options.f12Button->isEnabled())
                m_options.f12Button->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

QLabel* keyHintLine(const QStringList& hints)
{
    // The hints are joined with five spaces: {"F10 consultar", "F12 gravar"} becomes "F10
    // consultar     F12 gravar".
    auto* line = new QLabel(hints.join(QStringLiteral("     ")));
    line->setObjectName(QStringLiteral("lbteclas"));
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    line->setPalette(p);
    return line;
}

void makeNumeric(QLineEdit* field)
{
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void rewriteTyping(QLineEdit* field, std::function<QString(const QString&)> rewrite)
{
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [field, rewrite = std::move(rewrite)](const QString& text) {
                         const int pos = field->cursorPosition();
                         // Rewriting just the text before the caret shows where the caret belongs.
                         // For example, if a rewrite put a dot before the last three digits,
                         // "1234" with the caret at 4 gives "1.234", and the caret goes to 5.
                         const QString before = rewrite(text.left(pos));
                         const QString result = rewrite(text);
                         // setText does not emit textEdited, so writing the result back cannot
                         // call this handler again.
                         if (result != text) {
                             field->setText(result);
                             field->setCursorPosition(int(before.size()));
                         }
                     });
}

void keepTypedCase(QLineEdit* field, bool upper)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, upper](const QString& text) {
        const QString cased = upper ? text.toUpper() : text.toLower();
        if (cased != text) {
            // The caret index from before the change is put back, because setText moves the caret
            // to the end.
            const int pos = field->cursorPosition();
            field->setText(cased);
            field->setCursorPosition(pos);
        }
    });
}

QLineEdit* upperCaseField(const QString& name, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    keepTypedCase(e);
    return e;
}

QLineEdit* passwordField(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(kMaxPasswordLength);
    e->setEchoMode(QLineEdit::Password);
    // 42 is the character code of '*', which is the echo character the header promises.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return e;
}

void makeMoneyField(QLineEdit* field, const QString& caption)
{
    makeNumeric(field);
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, caption]() {
        // An empty field is left empty rather than reported.
        if (field->text().trimmed().isEmpty())
            return;
        const auto value = moneyFromText(field->text());
        if (!value) {
            messages().show(value.error().message, caption, MsgIcon::Error, MsgButtons::Ok);
            // Text that cannot be read is kept for correction, and the focus goes back to the
            // field.
            refocus(field);
            return;
        }
        // The parsed value is written back in display form, so whatever was typed ends up in one
        // format.
        field->setText(moneyForDisplay(value.value()));
    });
}

void DateField::setToday(std::optional<QDate> today)
{
    // This is static: it affects every date field and screenToday.
    g_today = today;
}

DateField::DateField(QLineEdit* field, bool fillToday, QLineEdit* start, QString caption)
    : QObject(field), m_field(field), m_start(start), m_fillToday(fillToday),
      m_caption(std::move(caption))
{
    field->setInputMask(QString::fromLatin1(masks::kDate));
    field->installEventFilter(this);
}

bool DateField::isEmpty() const
{
    // A masked field's text keeps its separators, so it is never plainly empty even when nothing
    // was typed; isEmptyDateText judges it instead.
    return isEmptyDateText(m_field->text());
}

std::optional<QDate> DateField::date() const
{
    // Impossible dates such as 31/02/2024, and partly typed ones, give an invalid QDate and so
    // nothing.
    const QDate d = QDate::fromString(m_field->text(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

bool DateField::check()
{
    // An empty field passes; whether a date is required is for the caller to decide.
    if (isEmpty())
        return true;
    const auto d = date();
    if (!d) {
        messages().show(QStringLiteral("Data Inválida!"), m_caption, MsgIcon::Error, MsgButtons::Ok);
        refocus(m_field);
        return false;
    }
    if (m_start) {
        const QDate start = QDate::fromString(m_start->text(), QStringLiteral("dd/MM/yyyy"));
        // The dates are compared only when the start field holds a valid date, so an empty or
        // unreadable start never blocks.
        if (start.isValid() && *d < start) {
            messages().show(QStringLiteral("Data inferior à data inicial de pesquisa!!"), m_caption,
                            MsgIcon::Warning, MsgButtons::Ok);
            refocus(m_field);
            return false;
        }
    }
    return true;
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    // Only an empty field is filled, so a date already typed is kept.
    if (event->type() == QEvent::FocusIn && m_fillToday && isEmpty()) {
        m_field->setText(screenToday().toString(QStringLiteral("dd/MM/yyyy")));
        // Deferred: a mouse click places the caret after the focus-in.
        QTimer::singleShot(0, m_field, [f = m_field]() { f->selectAll(); });
        m_field->selectAll();
    } else if (event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a menu is not leaving the field, nor is going for the
        // screen's way out.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !focusGoesToExit()) {
            m_checking = true;
            check();
            m_checking = false;
        }
    }
    // The event is never consumed, so the field still loses the focus in the normal way.
    return false;
}

DiscardGuard::DiscardGuard(QDialog* form) : QObject(form), m_form(form)
{
    form->installEventFilter(this);
}

DiscardGuard* DiscardGuard::of(QWidget* form)
{
    return form ? form->findChild<DiscardGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void DiscardGuard::setEditing(bool editing)
{
    // A repeated call with the same value keeps m_changed, so typing is not forgotten.
    if (editing == m_editing)
        return;
    m_editing = editing;
    m_changed = false;
    // Each entry into editing hooks fields created since the last one.
    if (editing)
        watchFields();
}

void DiscardGuard::setEditing(QWidget* form, bool editing)
{
    if (DiscardGuard* guard = of(form))
        guard->setEditing(editing);
}

bool DiscardGuard::mayDiscard(QWidget* form)
{
    DiscardGuard* guard = of(form);
    return !guard || guard->mayDiscard();
}

void DiscardGuard::watchFields()
{
    // Fields may be created after the guard: each is hooked once, the first time it counts.
    for (QWidget* w : m_form->findChildren<QWidget*>()) {
        if (w->property("arvoDiscardWatch").toBool())
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // textEdited fires only for user edits, so text set by code never marks the record
            // changed.
            connect(edit, &QLineEdit::textEdited, this, &DiscardGuard::markChanged);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            connect(combo, &QComboBox::activated, this, &DiscardGuard::markChanged);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
            // Only checkable buttons count; plain push buttons are never hooked.
            connect(button, &QAbstractButton::clicked, this, &DiscardGuard::markChanged);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            // textChanged also fires when code sets the text, so only changes made while the memo
            // has the focus count.
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
                if (memo->hasFocus())
                    markChanged();
            });
        } else {
            continue;
        }
        w->setProperty("arvoDiscardWatch", true);
    }
}

void DiscardGuard::markChanged()
{
    // Signals that arrive outside editing are ignored, so a record that is only being browsed
    // never counts as changed.
    if (m_editing)
        m_changed = true;
}

bool DiscardGuard::mayDiscard()
{
    if (!m_editing || !m_changed)
        return true;
    // No is the default answer, so pressing Enter at the question keeps the data.
    if (messages().show(discardQuestion(), QStringLiteral("Atenção"), MsgIcon::Question,
                        MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return false;
    // After a Yes the flag is cleared, so a close that follows does not ask again.
    m_changed = false;
    return true;
}

bool DiscardGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_form)
        return false;
    // ESC reaches the form when no field took it; the close box sends a close event.
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // Ignoring the close event and consuming the key keeps the dialog open when the answer is No.
    if ((escape || event->type() == QEvent::Close) && !mayDiscard()) {
        event->ignore();
        return true;
    }
    return false;
}

namespace {

class PickerKey : public QObject
{
public:
    PickerKey(QLineEdit* field, std::function<std::optional<qint64>()> open)
        : QObject(field), m_field(field), m_open(std::move(open))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
            // When nothing is chosen the field is left as it was; F10 is swallowed either way.
            if (const auto key = m_open()) {
                m_field->setText(QString::number(*key));
                m_field->setCursorPosition(0);
                // Emitting editingFinished makes the caller's look-up run as though the code had
                // been typed.
                emit m_field->editingFinished();
            }
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_field;
    std::function<std::optional<qint64>()> m_open;
};

} // namespace

void installPickerKey(QLineEdit* field, std::function<std::optional<qint64>()> openPicker)
{
    // The field is the QObject parent, so the filter is destroyed together with it.
    new PickerKey(field, std::move(openPicker));
}

bool deletionRefused(const InUseCheck& inUse, Db& db, qint64 key, const QString& caption,
                     MsgIcon icon)
{
    // Without a check, the deletion is always allowed.
    if (!inUse)
        return false;
    auto used = inUse(db, key);
    if (!used) {
        // A check that fails refuses the deletion, so a database error never lets a record that
        // may still be referenced go.
        showError(used.error());
        return true;
    }
    if (used.value()) {
        // An empty message refuses silently.
        if (!used.value()->isEmpty())
            messages().show(*used.value(), caption, icon, MsgButtons::Ok);
        return true;
    }
    return false;
}

} // namespace arvo
