#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLineEdit;
class ResultList;

// The invoices of one client, named by surname and first name; "Dettaglio" shows the one chosen.
class RicercaSperA : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RicercaSperA)

public:
    RicercaSperA();

    // The list's columns: three shown, and the reference year that tells apart invoices of
    // different years with the same number.
    enum Column { NumberColumn, DateColumn, TotalColumn, YearColumn };

private:
    void search();
    void detail();

    Connection m_db;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_code;
    ResultList *m_list;
};
