/*
 * Keeps one process-wide table from screen class name to expected caption and factory. The
 * registration functions fill or clear it, the query functions read it, and createScreen runs the
 * stored factory. The table is a function-local static, so it exists on first use whatever the
 * start-up order.
 */
#include "app/ScreenRegistry.h"

#include <QHash>

namespace {

struct Registration
{
    QString caption;
    ScreenFactory factory;
};

QHash<QString, Registration>& registrations()
{
    static QHash<QString, Registration> map;
    return map;
}

} // namespace

void registerScreen(const QString& screenClass, const QString& caption, ScreenFactory factory)
{
    registrations().insert(screenClass, {caption, std::move(factory)});
}

void registerScreen(const QString& screenClass, ScreenFactory factory)
{
    registerScreen(screenClass, QString(), std::move(factory));
}

void clearScreens()
{
    registrations().clear();
}

bool hasScreen(const QString& screenClass)
{
    return registrations().contains(screenClass);
}

QStringList registeredScreens()
{
    QStringList classes = registrations().keys();
    classes.sort();
    return classes;
}

QString registeredCaption(const QString& screenClass)
{
    return registrations().value(screenClass).caption;
}

QDialog* createScreen(const QString& screenClass, QWidget* parent)
{
    const auto it = registrations().constFind(screenClass);
    // A registration whose factory is empty still counts for hasScreen, but it yields nullptr
    // here.
    if (it == registrations().cend() || !it->factory)
        return nullptr;
    return it->factory(parent);
}
