#include "patients/RicercaP.h"

#include "core/Patients.h"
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
    bool failed = false;
    const QList<Patient> patients = Patients::byName(m_db, m_patientName->text(), &failed);
    if (failed)
        return;
    if (listPatients(patients) == 0)
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
}
