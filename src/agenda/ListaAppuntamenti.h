#pragma once

#include "core/db/Database.h"
#include "core/stores/Appointments.h"
#include "ui/Screen.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QThread;
class ResultList;

// The front desk's list: the appointments of a day in time order, each moved on to its next
// state in one step, and the record card or the invoice of its owner and animal opened ready.
class ListaAppuntamenti : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListaAppuntamenti)

public:
    // How the list opens another screen by its name (the program's catalogue).
    using Opener = std::function<QWidget *(const QString &)>;
    explicit ListaAppuntamenti(Opener open);
    // Waits for reminders on their way.
    ~ListaAppuntamenti() override;
    // Whether reminders are on their way.
    bool isSending() const { return m_sending != nullptr; }

private:
    void list();
    void setState(const QString &state);
    void openCard();
    void openInvoice();
    // Tomorrow's reminders, sent off the interface's thread on a connection of their own.
    void sendReminders();
    // The appointment of the selected line; nothing, after saying so, when none is selected.
    std::optional<Appointment> selected();

    Connection m_db;
    Opener m_open;
    QLineEdit *m_day;
    QComboBox *m_vet;
    // The day and the vet (empty: all) that the list shows, as "Stampa" prints them.
    QDate m_printedDay;
    QString m_printedVet;
    ResultList *m_list;
    QList<Appointment> m_shown;
    QThread *m_sending = nullptr;
};
