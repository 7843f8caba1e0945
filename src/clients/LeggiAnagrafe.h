#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLineEdit;
class ResultList;

// Client search and detail, with the client's patients. It only reads.
class LeggiAnagrafe : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LeggiAnagrafe)

public:
    LeggiAnagrafe();

private:
    void search();

    Connection m_db;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    ResultList *m_patients;
};
