/*
 * Turns the names typed on a patient screen into the owner's code, as a shared first step for
 * deletion and modification.
 */
#include "patients/PatientOwner.h"

#include "clients/ClientLookup.h"
#include "ui/Validation.h"

#include <QLineEdit>

namespace PatientOwner {

QString find(const Connection &connection, QLineEdit *patientName, QLineEdit *ownerSurname,
             QLineEdit *ownerName)
{
    if (!Validation::require({{patientName, QStringLiteral("Inserire Nome Paziente")},
                              {ownerSurname, QStringLiteral("Inserire Cognome Cliente")},
                              {ownerName, QStringLiteral("Inserire Nome Cliente")}},
                             Validation::Beep::No))
        return {};
    // Only one client is returned, even if several bear these names. The code is never an empty
    // text when an owner exists, so callers can test isEmpty().
    const std::optional<Client> owner =
        ClientLookup::firstOrReport(connection, ownerSurname->text(), ownerName->text());
    return owner ? QString::number(owner->code) : QString();
}

} // namespace PatientOwner
