#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QComboBox;
class QLineEdit;

// Patient entry: the owner is found among the clients, then the patient is stored with the
// owner's code.
class InserimentoP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimentoP)

public:
    InserimentoP();

private:
    void findOwner();
    void save();

    Connection m_db;
    QLineEdit *m_ownerSurname;
    QLineEdit *m_ownerName;
    QLineEdit *m_ownerCode;
};
