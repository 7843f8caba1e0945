#pragma once

#include "core/db/Database.h"
#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Screen.h"
#include "ui/Sections.h"

#include <optional>

class QLineEdit;
class ResultList;

// The patient search and the patient modification share this: a search frame, the list of
// patients found (owner's code first) and the detail of a chosen patient with its owner.
class PatientDetail : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientDetail)

protected:
    enum class Boxes { ShownOnly, Editable };

    // searchFields come first in the "Dati Paziente" frame; the patient name is always Text2.
    PatientDetail(const QString &name, const QString &title, const QList<Form::Field> &searchFields,
                  Boxes boxes);

    // Runs when "Ricerca Paziente" is pressed, after the list has been emptied.
    virtual void search() = 0;
    // Shows one line per patient, the owner's code first; the number of lines.
    int listPatients(const QList<Patient> &patients,
                     const std::optional<QString> &ownerCode = std::nullopt);
    // The same lines read as the list shows them (see ListRows).
    int listPatients(std::unique_ptr<ListRows> lines);
    // Each detail box of the patient but its code, and the field it shows.
    static const QList<Sections::BoxField<Patient>> &patientBoxes();

    Form::Builder m_form;
    Connection m_db;
    QLineEdit *m_patientName;
    // The patient whose data the detail boxes show, once a detail has found one.
    std::optional<qint64> m_shownPatient;

private:
    void showDetail();

    ResultList *m_patients;
};
