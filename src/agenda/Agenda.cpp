/*
 * Builds the month calendar with an exit button and a hidden text box that keeps the last picked
 * day. A pick runs from the calendar's signals to pick, which stores the day in its short form and
 * then emits dayPicked.
 */
#include "agenda/Agenda.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "ui/Form.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

Agenda::Agenda() : Screen(QStringLiteral("Agenda"), QStringLiteral("Agenda"))
{
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendar->setSelectedDate(Clock::today());

    // Holds the last picked day, which the note entry takes when it opens.
    m_pickedDay = new QLineEdit;
    m_pickedDay->setObjectName(QStringLiteral("Text1"));
    m_pickedDay->setVisible(false);

    QPushButton *exit = Form::makeButton(QStringLiteral("Command2"), QStringLiteral("Esci"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(m_pickedDay);
    layout->addLayout(buttons);

    // A click on a day picks it, and so does Enter or a double click.
    connect(m_calendar, &QCalendarWidget::clicked, this, &Agenda::pick);
    // A double click can run pick more than once for the same day, so whatever listens to
    // dayPicked must bear repeats.
    connect(m_calendar, &QCalendarWidget::activated, this, &Agenda::pick);
}

void Agenda::pick(const QDate &day)
{
    // An invalid date falls back to the calendar's own selection.
    const QDate picked = day.isValid() ? day : m_calendar->selectedDate();
    // Stored before the signal goes out: a receiver that calls pickedDay() at once would otherwise
    // get the day before.
    m_pickedDay->setText(ShortDate::format(picked));
    emit dayPicked();
}

QString Agenda::pickedDay() const
{
    return m_pickedDay->text();
}
