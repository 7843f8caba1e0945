#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLineEdit;
class ResultList;

// Every invoice in a list, last stored first, with the sums of the issued and of the cancelled.
class ListaS : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListaS)

public:
    ListaS();

private:
    void list();

    Connection m_db;
    ResultList *m_list;
    QLineEdit *m_issued;
    QLineEdit *m_cancelled;
};
