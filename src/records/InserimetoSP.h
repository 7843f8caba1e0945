#pragma once

#include "core/db/Database.h"
#include "core/stores/Vaccinations.h"
#include "core/stores/Weights.h"
#include "ui/Screen.h"

#include <optional>

class QLineEdit;

// Record card entry: finds the patient and its owner, then stores one card of the examination.
class InserimetoSP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimetoSP)

public:
    InserimetoSP();

private:
    void search();
    bool findClient();
    void findPatient();
    void save();
    // The weighing and the dose typed below the examination, checked; false after telling the
    // user what is wrong.
    bool readVisitExtras(std::optional<Weight> &weight, std::optional<Vaccination> &dose);

    Connection m_db;
    QLineEdit *m_patientName;
    QLineEdit *m_patientCode;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_clientCode;
};
