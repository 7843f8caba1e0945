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

} // namespace

namespace Screens {

void add(const QString &name, Factory factory)
{
    // Called while the registry fills itself, so it reaches the instance directly.
    instance().factories.insert(name, std::move(factory));
}

QWidget *find(const QString &name)
{
    return registry().open.value(name);
}

bool isAvailable(const QString &name)
{
    return registry().factories.contains(name);
}

QWidget *open(const QString &name)
{
    Registry &screens = registry();
    if (QWidget *live = screens.open.value(name)) {
        if (live->isMinimized())
            live->showNormal();
        live->show();
        live->raise();
        live->activateWindow();
        return live;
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
