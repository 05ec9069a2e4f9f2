#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

/// Creates a screen, parented to `parent`; the main window shows it modally and destroys it
/// when it closes.
using ScreenFactory = std::function<QDialog*(QWidget* parent)>;

/// Makes the screen class `screenClass` (as the menu table names it, "TFrmRastro") available
/// to the menu. `caption` is the window title the screen must carry when created; the screen
/// tests check every registered screen against it. A later registration of the same class
/// replaces the earlier one.
void registerScreen(const QString& screenClass, const QString& caption, ScreenFactory factory);
/// As above, the expected caption being the one the menu table gives the class.
void registerScreen(const QString& screenClass, ScreenFactory factory);
/// Forgets every registration (tests).
void clearScreens();
/// Whether a factory is registered for `screenClass`.
bool hasScreen(const QString& screenClass);
/// Every registered class, sorted.
QStringList registeredScreens();
/// The caption registered with `screenClass`; empty when the menu table gives it.
QString registeredCaption(const QString& screenClass);
/// A new screen of `screenClass`, or nullptr when no factory is registered yet.
QDialog* createScreen(const QString& screenClass, QWidget* parent);

/// What a menu entry says when its screen is not part of this version yet.
inline QString screenNotBuiltText()
{
    return QStringLiteral("Esta tela ainda não está disponível nesta versão do sistema.");
}

/// Registers every screen the program has; called once at start-up (app/Screens.cpp).
void registerScreens();
