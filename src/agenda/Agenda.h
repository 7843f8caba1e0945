#pragma once

#include "ui/Screen.h"

class QCalendarWidget;
class QDate;
class QLineEdit;

// The month calendar: picking a day opens the note entry for that day (AgendaScreens.cpp).
class Agenda : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Agenda)

public:
    Agenda();

    // The day last picked, in its short form; empty before any.
    QString pickedDay() const;

signals:
    void dayPicked();

private:
    void pick(const QDate &day);

    QCalendarWidget *m_calendar;
    QLineEdit *m_pickedDay;
};
