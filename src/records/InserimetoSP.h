#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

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

    Connection m_db;
    QLineEdit *m_patientName;
    QLineEdit *m_patientCode;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_clientCode;
};
