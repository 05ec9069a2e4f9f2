#pragma once

// "Leaving a field" as the screens mean it: the field loses the focus to another field or
// button of the same window. Switching windows, a popup or a message box is not leaving.

#include <functional>

class QAbstractButton;
class QWidget;

namespace arvo {

/// Calls `handler` each time `field` is left. For an editable combo box pass the combo.
void onFieldExit(QWidget* field, std::function<void()> handler);

/// Calls `handler` each time `field` receives the focus.
void onFieldEnter(QWidget* field, std::function<void()> handler);

/// Marks `button` as a way out of its screen: moving the focus onto it is not leaving a field,
/// so a value the field would refuse never keeps the user from going. Buttons captioned "Sair"
/// or "Cancelar" count without marking.
void markExitButton(QAbstractButton* button);

/// Whether the focus is now on an exit button (asked while the previous field loses it).
bool focusGoesToExit();

/// Gives the focus back to `field` once the current focus change has finished (a refused
/// value keeps the focus in its field).
void refocusLater(QWidget* field);

} // namespace arvo
