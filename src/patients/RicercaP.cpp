/*
 * Searches patients by name alone and shows the matches with the base class's list and detail, all
 * boxes closed.
 */
#include "patients/RicercaP.h"

#include "core/stores/Patients.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

RicercaP::RicercaP()
    : PatientDetail(QStringLiteral("RicercaP"), QStringLiteral("Ricerca Paziente"),
                    {{"Nome", "Text2"}}, Boxes::ShownOnly)
{
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void RicercaP::search()
{
    if (!Validation::require(m_patientName, QStringLiteral("Inserire Nome"), Validation::Beep::No))
        return;
    // Null means the rows could not be read, so it ends quietly; a readable but empty result
    // reaches the notice below.
    std::unique_ptr<ListRows> patients = Patients::byNameRows(m_patientName->text());
    if (!patients)
        return;
    if (listPatients(std::move(patients)) == 0)
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
}
