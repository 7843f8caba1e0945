/*
 * Lets the user find a patient through its owner, change the detail boxes and store the result.
 * The base class supplies the frames, the list and the detail, and calls search() from its own
 * button. Showing a detail sets m_shownPatient, and modify() needs that code to know which record
 * to update.
 */
#include "patients/ModificaP.h"

#include "patients/PatientOwner.h"
#include "ui/Messages.h"
#include "ui/SurnameBox.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Kind;

ModificaP::ModificaP()
    : PatientDetail(QStringLiteral("ModificaP"), QStringLiteral("Modifica Paziente"),
                    {
                        {"Nome Paziente", "Text2", Kind::Line, {}, {}, true},
                        {"Cognome Cliente", "Text15", Kind::Line, {}, {}, true},
                        {"Nome Cliente", "Text16", Kind::Line, {}, {}, true},
                    },
                    Boxes::Editable)
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    // The base constructor has already laid out the frames, so these buttons are added after them
    // through the shared m_form.
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Modifica")),
            &QPushButton::clicked, this, &ModificaP::modify);
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void ModificaP::search()
{
    auto *ownerSurname = control<QLineEdit>(QStringLiteral("Text15"));
    auto *ownerName = control<QLineEdit>(QStringLiteral("Text16"));
    const QString ownerCode = PatientOwner::find(m_db, m_patientName, ownerSurname, ownerName);
    if (ownerCode.isEmpty())
        return;
    bool failed = false;
    const QList<Patient> patients =
        Patients::ofOwnerByName(m_db, ownerCode, m_patientName->text(), &failed);
    if (failed)
        return;
    // The owner's code is passed along so that it fills the first column of each line;
    // showDetail() reads it back from there.
    if (listPatients(patients, ownerCode) == 0) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        Messages::beep();
        return;
    }
    // Owner surnames are shown with apostrophes, never in their storage form.
    SurnameBox::showTyped(ownerSurname);
    SurnameBox::showTyped(control<QLineEdit>(QStringLiteral("Text11")));
}

void ModificaP::modify()
{
    // Empty until a detail has found a patient; a search alone fills the list but selects no
    // record to update.
    if (!m_shownPatient) {
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        return;
    }
    Patient patient;
    patient.code = *m_shownPatient;
    // Uses the same box table that filled the detail, so each box goes back to the field it came
    // from. The table holds no codes, hence the code is set separately above.
    Sections::readRow(this, patient, patientBoxes());
    switch (Patients::update(m_db, patient)) {
    case Outcome::Done:
        // Called on success only: after Missing or Failed the edits still count as unsaved.
        inputSaved();
        Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
        break;
    case Outcome::Missing:
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        break;
    case Outcome::Failed:
        break;
    }
}
