#pragma once

#include "ui/Screen.h"

class QCalendarWidget;
class QDate;
class QLineEdit;

// The month calendar: picking a day opens the note entry for that day.
class Agenda : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Agenda)

public:
    Agenda();

private:
    void pick(const QDate &day);

    QCalendarWidget *m_calendar;
    QLineEdit *m_pickedDay;
};
