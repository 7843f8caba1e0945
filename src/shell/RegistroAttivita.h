#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class ResultList;

// "Registro attività": who did what, the events of a period filtered by person, kind and table,
// newest first. For the administrator only.
class RegistroAttivita : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistroAttivita)

public:
    RegistroAttivita();

private:
    void search();

    Connection m_db;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_who;
    QComboBox *m_kind;
    QComboBox *m_table;
    ResultList *m_events;
    QLabel *m_found;
};
