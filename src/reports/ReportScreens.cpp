/*
 * Registers the five report screens under their names, each with a function that creates the
 * screen when it is called, so that none is built at registration. The menu table in Inizio.cpp
 * looks screens up by these same strings, and a name spelled differently there would leave its
 * command disabled.
 */
#include "reports/RefertoCitologico.h"
#include "reports/RefertoCoprologico.h"
#include "reports/RefertoUrine.h"
#include "reports/RefertoVisita.h"
#include "reports/RefertoVisitaOrtopedia.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerReportScreens()
{
    Screens::add(QStringLiteral("RefertoUrine"), [] { return new RefertoUrine; });
    Screens::add(QStringLiteral("RefertoCoprologico"), [] { return new RefertoCoprologico; });
    Screens::add(QStringLiteral("RefertoCitologico"), [] { return new RefertoCitologico; });
    Screens::add(QStringLiteral("RefertoVisitaOrtopedia"),
                 [] { return new RefertoVisitaOrtopedia; });
    Screens::add(QStringLiteral("RefertoVisita"), [] { return new RefertoVisita; });
}
