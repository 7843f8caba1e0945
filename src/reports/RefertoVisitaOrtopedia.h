#pragma once

#include "printing/DocumentScreen.h"

// Orthopaedic visit report.
class RefertoVisitaOrtopedia : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefertoVisitaOrtopedia)

public:
    RefertoVisitaOrtopedia();

    // The fields under the heading, and the page between its title and its signature: the
    // general visit report shares both.
    static QList<DocumentSection> visitFields(const QString &heading);
    static QList<Layout::Row> visitPage(const Layout::Row &title, const Layout::Row &signature);
};
