#include "shell/Screens.h"

#include "shell/ScreenCatalog.h"

#include <QHash>
#include <QPointer>

namespace {

struct Registry
{
    QHash<QString, Screens::Factory> factories;
    QHash<QString, QPointer<QWidget>> open;
};

Registry &instance()
{
    static Registry screens;
    return screens;
}

Registry &registry()
{
    static const bool filled = [] {
        registerShellScreens();
        registerClientScreens();
        registerPatientScreens();
        registerInvoicingScreens();
        registerRecordScreens();
        registerReportScreens();
        registerCertificateScreens();
        registerEstimateScreens();
        registerAgendaScreens();
        return true;
    }();
    Q_UNUSED(filled);
    return instance();
}

// The window of that name, unless it has been closed. Screens are shown as soon as they are made
// and delete themselves on closing, but only once the event loop runs: until then a closed one
// lingers, hidden, and is no longer the screen of that name.
QWidget *live(Registry &screens, const QString &name)
{
    QWidget *screen = screens.open.value(name);
    if (screen && !screen->isVisible()) {
        screens.open.remove(name);
        return nullptr;
    }
    return screen;
}

} // namespace

namespace Screens {

void add(const QString &name, Factory factory)
{
    // Called while the registry fills itself, so it reaches the instance directly.
    instance().factories.insert(name, std::move(factory));
}

QWidget *find(const QString &name)
{
    return live(registry(), name);
}

QStringList names()
{
    QStringList all = registry().factories.keys();
    all.sort();
    return all;
}

bool isAvailable(const QString &name)
{
    return registry().factories.contains(name);
}

QWidget *open(const QString &name)
{
    Registry &screens = registry();
    if (QWidget *shown = live(screens, name)) {
        if (shown->isMinimized())
            shown->showNormal();
        shown->show();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    const auto factory = screens.factories.constFind(name);
    if (factory == screens.factories.cend())
        return nullptr;
    QWidget *screen = (*factory)();
    screens.open.insert(name, screen);
    screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}

} // namespace Screens
