/*
 * Deletes one patient, found either by name under its owner or by code. Both screens follow the
 * same path: check the boxes, look the patient up, ask for confirmation naming what was found,
 * then delete by patient code and report the outcome. Nothing is deleted before the user has
 * agreed, and a failed lookup ends the run before the question.
 */
#include "patients/CancellaP.h"

#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/Patients.h"
#include "patients/PatientOwner.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Deleted = QStringLiteral("Delete effettuata");
const QString NoPatient = QStringLiteral("Nessun Paziente trovato");

} // namespace

CancellaP::CancellaP() : Screen(QStringLiteral("CancellaP"), QStringLiteral("Cancella Paziente"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Paziente da Cancellare"), {
                                                               {"Nome Paziente", "Text1"},
                                                               {"Cognome Cliente", "Text2"},
                                                               {"Nome Cliente", "Text3"},
                                                           });
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Elimina")),
            &QPushButton::clicked, this, &CancellaP::remove);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}

void CancellaP::remove()
{
    auto *patientName = control<QLineEdit>(QStringLiteral("Text1"));
    auto *ownerSurname = control<QLineEdit>(QStringLiteral("Text2"));
    auto *ownerName = control<QLineEdit>(QStringLiteral("Text3"));
    const QString ownerCode = PatientOwner::find(m_db, patientName, ownerSurname, ownerName);
    // An empty code means there is no owner to search under, so the run stops without a message
    // from this method.
    if (ownerCode.isEmpty())
        return;
    bool failed = false;
    const std::optional<Patient> patient =
        Patients::firstOfOwner(m_db, ownerCode, patientName->text(), &failed);
    // A failed read is told apart from an empty answer: only the latter says that no patient was
    // found.
    if (failed)
        return;
    if (!patient) {
        Messages::notice(NoPatient);
        Messages::beep();
        return;
    }
    const std::optional<Client> owner = Clients::byCode(m_db, ownerCode, &failed);
    if (failed)
        return;
    // The owner is read only to word the question; a missing one leaves the name blank and does
    // not stop the deletion. trimmed() drops the space left over when the surname or the first
    // name is empty.
    const QString ownerShown =
        owner
            ? (Surname::fromStorage(owner->surname) + QLatin1Char(' ') + owner->firstName).trimmed()
            : QString();
    if (!Messages::ask(
            QStringLiteral("Cancellare il paziente %1 di %2?").arg(patient->name, ownerShown)))
        return;
    // The deletion goes by the code of the patient just confirmed, not by the name typed. Missing
    // is handled here too, for a record no longer there once the question is answered.
    switch (Patients::remove(m_db, patient->code)) {
    case Outcome::Done:
        Messages::confirmation(Deleted);
        break;
    case Outcome::Missing:
        Messages::notice(NoPatient);
        Messages::beep();
        break;
    case Outcome::Failed:
        break;
    }
}

CancellaP2::CancellaP2() : Screen(QStringLiteral("CancellaP2"), QStringLiteral("Cancella Paziente"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Paziente da Cancellare"), {{"Codice Paziente", "Text1"}});
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Elimina")),
            &QPushButton::clicked, this, &CancellaP2::remove);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}

void CancellaP2::remove()
{
    auto *codeBox = control<QLineEdit>(QStringLiteral("Text1"));
    if (!Validation::require(codeBox, QStringLiteral("Inserire Codice Paziente"),
                             Validation::Beep::No))
        return;
    // Only a whole number names a patient; anything else deletes nothing.
    bool number = false;
    // Spaces around the number are accepted: " 42 " gives 42, while "12a" leaves number false and
    // the lookup is skipped.
    const qint64 code = codeBox->text().trimmed().toLongLong(&number);
    bool failed = false;
    const std::optional<Patient> patient =
        number ? Patients::byCode(m_db, code, &failed) : std::nullopt;
    if (failed)
        return;
    if (patient &&
        !Messages::ask(
            QStringLiteral("Cancellare il paziente %1 (codice %2)?").arg(patient->name).arg(code)))
        return;
    // With no patient found the question was skipped as well, and Missing stands in for the
    // deletion, so both cases end in the same message.
    switch (patient ? Patients::remove(m_db, code) : Outcome::Missing) {
    case Outcome::Done:
        Messages::confirmation(Deleted);
        break;
    case Outcome::Missing:
        Messages::notice(NoPatient);
        break;
    case Outcome::Failed:
        break;
    }
}
