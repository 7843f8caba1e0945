/*
 * Takes its fields and page from the static functions of RefertoVisitaOrtopedia, so a change made
 * there alters this report too; heading, title and signature are its own.
 */
#include "reports/RefertoVisita.h"

#include "reports/RefertoVisitaOrtopedia.h"

using namespace Layout;

RefertoVisita::RefertoVisita()
    : DocumentScreen(
          QStringLiteral("RefertoVisita"), QStringLiteral("Referto Visita"),
          RefertoVisitaOrtopedia::visitFields(QStringLiteral("Dati Per Referto Visita")),
          RefertoVisitaOrtopedia::visitPage(text(8.0, 4.0, 12, Bold | Underlined, "REFERTO VISITA"),
                                            text(14.0, 24.0, 12, Bold, "DR.:.........")))
{
}
