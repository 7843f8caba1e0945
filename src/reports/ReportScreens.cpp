/*
 * Registers five report screens in the catalogue it is given, each under a name paired with a
 * function that makes a new screen at every call. The same names stand in the Referti menu table
 * of the main window, so a name changed here must change there too.
 */
#include "reports/ReportScreens.h"

#include "reports/RefertoCitologico.h"
#include "reports/RefertoCoprologico.h"
#include "reports/RefertoUrine.h"
#include "reports/RefertoVisita.h"
#include "reports/RefertoVisitaOrtopedia.h"
#include "ui/ScreenCatalog.h"

void addReportScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("RefertoUrine"), [] { return new RefertoUrine; });
    catalog.add(QStringLiteral("RefertoCoprologico"), [] { return new RefertoCoprologico; });
    catalog.add(QStringLiteral("RefertoCitologico"), [] { return new RefertoCitologico; });
    catalog.add(QStringLiteral("RefertoVisitaOrtopedia"),
                [] { return new RefertoVisitaOrtopedia; });
    catalog.add(QStringLiteral("RefertoVisita"), [] { return new RefertoVisita; });
}
