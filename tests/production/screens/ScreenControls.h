#pragma once

// Finding and typing into a screen's controls by their object names.

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>

namespace arvo::screentest {

template <typename T>
T* child(QObject& form, const char* name)
{
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

/// Types into a line edit, or picks in a combo: editable ones take the text as typed.
inline void type(QObject& form, const char* name, const QString& text)
{
    if (auto* combo = form.findChild<QComboBox*>(QString::fromLatin1(name))) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
        return;
    }
    child<QLineEdit>(form, name)->setText(text);
}

} // namespace arvo::screentest
