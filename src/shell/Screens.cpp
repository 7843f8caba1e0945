#include "shell/Screens.h"

#include "agenda/AgendaScreens.h"
#include "certificates/CertificateScreens.h"
#include "clients/ClientScreens.h"
#include "drugs/DrugScreens.h"
#include "estimates/EstimateScreens.h"
#include "invoicing/InvoicingScreens.h"
#include "patients/PatientScreens.h"
#include "records/RecordScreens.h"
#include "reports/ReportScreens.h"
#include "shell/ShellScreens.h"
#include "ui/Messages.h"
#include "ui/ScreenCatalog.h"

#include <utility>

namespace {

// The program's screens, every folder's, made at the first use: a program that opens a screen
// by name needs no set-up of its own.
ScreenCatalog &catalog()
{
    static ScreenCatalog screens;
    static const bool filled = [] {
        addShellScreens(screens);
        addClientScreens(screens);
        addPatientScreens(screens);
        addInvoicingScreens(screens);
        addRecordScreens(screens);
        addDrugScreens(screens);
        addReportScreens(screens);
        addCertificateScreens(screens);
        addEstimateScreens(screens);
        addAgendaScreens(screens);
        return true;
    }();
    Q_UNUSED(filled);
    return screens;
}

} // namespace

namespace Screens {

void add(const QString &name, Factory factory)
{
    catalog().add(name, std::move(factory));
}

QWidget *find(const QString &name)
{
    return catalog().find(name);
}

QStringList names()
{
    return catalog().names();
}

bool isAvailable(const QString &name)
{
    return catalog().contains(name);
}

QWidget *open(const QString &name)
{
    // A program that opens screens is an interface: what fails in the database is a box.
    Messages::showDatabaseFailures();
    return catalog().open(name);
}

} // namespace Screens
