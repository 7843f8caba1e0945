#pragma once

#include "core/db/Database.h"
#include "core/stores/Appointments.h"
#include "ui/Screen.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// The clinic's day: one column per vet, a row per slot, each appointment a block; beside it the
// appointment chosen, to book or change, and the day's notes. A block moves and changes its
// length with Ctrl and the arrows (Shift for the length) or with the mouse.
class Appuntamenti : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Appuntamenti)

public:
    Appuntamenti();

    QDate day() const { return m_day; }
    void showDay(const QDate &day);
    // The appointment being booked or changed (code 0 for a new one).
    qint64 shownCode() const { return m_code; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    void fillNotes();
    void activate(int row, int column);
    void startNew(int row, int column);
    void showAppointment(const Appointment &appointment);
    void findOwner();
    void save();
    void editVets();
    // Moves the chosen block by whole steps and vets, or changes its length; saved at once.
    void shift(qint64 code, int steps, int vets, int lengthSlots);
    std::optional<Appointment> atCell(int row, int column) const;
    int rowOf(const QTime &time) const;
    // The rows a block covers, from the row of its start.
    int rowsOf(const Appointment &appointment) const;
    QString vetOfColumn(int column) const;
    QDate dayOfColumn(int column) const;
    // The grid's column of an appointment, -1 when the grid does not show its day and vet.
    int columnOf(const Appointment &appointment) const;

    Connection m_db;
    AgendaLayout m_layout;
    QDate m_day;
    QList<Appointment> m_shown;
    // What each column shows: the day's vets, or the days of one vet's week.
    struct GridColumn
    {
        QDate day;
        QString vet;
    };
    QList<GridColumn> m_columns;
    QCheckBox *m_week = nullptr;
    QComboBox *m_weekVet = nullptr;
    qint64 m_code = 0;
    QTableWidget *m_grid = nullptr;
    QWidget *m_viewport = nullptr;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_vet = nullptr;
    QComboBox *m_patient = nullptr;
    QComboBox *m_state = nullptr;
    qint64 m_clientCode = 0;
    QList<qint64> m_patientCodes;
    // A block taken with the mouse: its code, the row it was taken at, and whether by its foot.
    qint64 m_dragged = 0;
    int m_dragRow = 0;
    bool m_dragFoot = false;
};
