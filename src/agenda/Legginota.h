#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QCheckBox;
class QLineEdit;
class ResultList;

// The notes of a reference day, or every note.
class Legginota : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Legginota)

public:
    Legginota();

private:
    void list();

    Connection m_db;
    QLineEdit *m_date;
    QCheckBox *m_all;
    ResultList *m_notes;
};
