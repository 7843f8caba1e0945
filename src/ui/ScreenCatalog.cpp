#include "ui/ScreenCatalog.h"

#include <utility>

void ScreenCatalog::add(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

QStringList ScreenCatalog::names() const
{
    QStringList all = m_factories.keys();
    all.sort();
    return all;
}

bool ScreenCatalog::contains(const QString &name) const
{
    return m_factories.contains(name);
}

// The window of that name, unless it has been closed. Screens are shown as soon as they are made
// and delete themselves on closing, but only once the event loop runs: until then a closed one
// lingers, hidden, and is no longer the screen of that name.
QWidget *ScreenCatalog::find(const QString &name)
{
    QWidget *screen = m_open.value(name);
    if (screen && !screen->isVisible()) {
        m_open.remove(name);
        return nullptr;
    }
    return screen;
}

QWidget *ScreenCatalog::open(const QString &name)
{
    if (QWidget *shown = find(name)) {
        if (shown->isMinimized())
            shown->showNormal();
        shown->show();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.cend())
        return nullptr;
    QWidget *screen = (*factory)();
    m_open.insert(name, screen);
    screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}
