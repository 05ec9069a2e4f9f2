#pragma once

// Reaching into a screen as a user would: its named buttons and fields, typed keys and moving
// on from a field.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace arvo::test {

inline QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

inline QLineEdit* edit(QWidget& w, const char* name)
{
    return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

/// Types text as key events, so accented letters and digits go through the field's filters as
/// a user types them.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

/// Leaves `from` for `to`, as the user moving on would, and lets deferred refocusing run.
inline void leave(QWidget* from, QWidget* to)
{
    from->setFocus();
    to->setFocus();
    QTest::qWait(1);
}

} // namespace arvo::test
