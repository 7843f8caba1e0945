#include "patients/CancellaP.h"

#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Validation.h"
#include "patients/PatientOwner.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Deleted = QStringLiteral("Delete effettuata");
const QString NoPatient = QStringLiteral("Nessun Paziente trovato");

enum class Outcome { Deleted, Missing, Failed };

// Deletes the one patient of that code; a failure has already been reported.
Outcome deletePatient(const Connection &db, qint64 code)
{
    Query remove(db, QStringLiteral("DELETE FROM Animali WHERE Codice_paziente = :code"));
    remove.bind(QStringLiteral(":code"), code);
    if (!remove.exec())
        return Outcome::Failed;
    return remove.numRowsAffected() > 0 ? Outcome::Deleted : Outcome::Missing;
}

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
    if (ownerCode.isEmpty())
        return;
    qint64 patientCode = 0;
    {
        Query patient(m_db,
                      QStringLiteral("SELECT Codice_paziente FROM Animali "
                                     "WHERE Codice_cliente = :owner AND %1 "
                                     "ORDER BY Codice_paziente LIMIT 1")
                          .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"))));
        patient.bind(QStringLiteral(":owner"), ownerCode);
        patient.bindMatch(QStringLiteral(":nome"), patientName->text());
        if (!patient.exec())
            return;
        if (!patient.next()) {
            Messages::notice(NoPatient);
            Messages::beep();
            return;
        }
        patientCode = patient.value(QStringLiteral("Codice_paziente")).toLongLong();
    }
    switch (deletePatient(m_db, patientCode)) {
    case Outcome::Deleted:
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
    const qint64 code = codeBox->text().trimmed().toLongLong(&number);
    switch (number ? deletePatient(m_db, code) : Outcome::Missing) {
    case Outcome::Deleted:
        Messages::confirmation(Deleted);
        break;
    case Outcome::Missing:
        Messages::notice(NoPatient);
        break;
    case Outcome::Failed:
        break;
    }
}
