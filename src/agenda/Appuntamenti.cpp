/*
 * Shows appointments as coloured blocks on a grid of time slots, for one day with a column per vet
 * or for a vet's week with a column per day, beside the boxes that edit one of them. showDay reads
 * the layout and has fillGrid rebuild m_shown and m_columns, on which the lookups between cells
 * and appointments rest. activate brings a block or a free slot into the boxes and save writes
 * them; m_code says which stored appointment they hold, 0 for a new one. shift moves or lengthens
 * a stored appointment directly, for both keyboard and mouse.
 */
#include "agenda/Appuntamenti.h"

#include "clients/ClientLookup.h"
#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/stores/Login.h"
#include "core/stores/Notes.h"
#include "core/stores/Patients.h"
#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using Form::Kind;

namespace {

constexpr auto TimeForm = "HH:mm";
constexpr auto DayForm = "dd/MM/yyyy";
// The pixels at a block's foot that take its length rather than the block.
constexpr int FootPixels = 6;

// A state that is not in the table gets white.
QColor colourOf(const QString &state)
{
    static const QHash<QString, QColor> colours{
        {Appointments::Booked, QColor(0xcf, 0xe2, 0xff)},
        {Appointments::Confirmed, QColor(0x9e, 0xc5, 0xfe)},
        {Appointments::Arrived, QColor(0xff, 0xf3, 0xcd)},
        {Appointments::InVisit, QColor(0xff, 0xd8, 0xa8)},
        {Appointments::Done, QColor(0xc3, 0xe6, 0xcb)},
        {Appointments::NoShow, QColor(0xf5, 0xc2, 0xc7)},
        {Appointments::Cancelled, QColor(0xe9, 0xec, 0xef)},
    };
    return colours.value(state, QColor(Qt::white));
}

// Whole minutes since midnight, the seconds dropped: 09:30 gives 570. Row and length calculations
// work on these numbers.
int minutesOf(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 60000;
}

// Accepts a dot for the colon and an hour alone: "9.30" is read as 9:30 and "9" as 9:00. Text that
// fits none of the forms gives an invalid time.
QTime typedTime(const QString &typed)
{
    const QString text = typed.trimmed().replace(QLatin1Char('.'), QLatin1Char(':'));
    for (const char *form : {"H:mm", "HH:mm", "H"}) {
        const QTime time = QTime::fromString(text, QLatin1StringView(form));
        if (time.isValid())
            return time;
    }
    return {};
}

// Tries the day with its full year first, then the short form. When neither fits the date is
// invalid, and save then sends the user back to the day's box.
QDate typedDay(const QString &typed)
{
    const QDate day = QDate::fromString(typed.trimmed(), QLatin1StringView(DayForm));
    if (day.isValid())
        return day;
    const std::optional<QDate> shortDay = ShortDate::day(typed.trimmed());
    return shortDay.value_or(QDate());
}

} // namespace

// Builds the widgets, then looks up by name the boxes made by the form, then connects the signals.
// The first showDay comes last because it fills the date, both lists of vets, the grid and the
// notes, whose pointers must all be set by then.
Appuntamenti::Appuntamenti()
    : Screen(QStringLiteral("Appuntamenti"), QStringLiteral("Appuntamenti")), m_day(Clock::today())
{
    Form::Builder form(this);

    auto *navigation = new QWidget;
    auto *navigationRow = new QHBoxLayout(navigation);
    navigationRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *previous =
        Form::makeButton(QStringLiteral("Command1"), QStringLiteral("Giorno precedente"));
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("Date1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QLatin1StringView(DayForm));
    QPushButton *today = Form::makeButton(QStringLiteral("Command2"), QStringLiteral("Oggi"));
    QPushButton *next =
        Form::makeButton(QStringLiteral("Command3"), QStringLiteral("Giorno successivo"));
    auto *dayName = new QLabel;
    dayName->setObjectName(QStringLiteral("Label1"));
    navigationRow->addWidget(previous);
    navigationRow->addWidget(m_date);
    navigationRow->addWidget(today);
    navigationRow->addWidget(next);
    navigationRow->addWidget(dayName, 1);
    m_week = new QCheckBox(QStringLiteral("Settimana di"));
    m_week->setObjectName(QStringLiteral("Check1"));
    m_weekVet = new QComboBox;
    m_weekVet->setObjectName(QStringLiteral("Combo4"));
    navigationRow->addWidget(m_week);
    navigationRow->addWidget(m_weekVet);
    form.add(navigation);

    auto *middle = new QWidget;
    auto *middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget;
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(true);
    // Tab leaves the day for the appointment's boxes; the arrows move between the slots.
    m_grid->setTabKeyNavigation(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setMinimumWidth(420);
    m_grid->installEventFilter(this);
    m_date->installEventFilter(this);
    // Qt sends key presses to the table but mouse events to its viewport, so both have the filter.
    // The pointer is kept for eventFilter to tell them apart.
    m_viewport = m_grid->viewport();
    m_viewport->installEventFilter(this);
    middleRow->addWidget(m_grid, 3);

    auto *panel = new QWidget;
    Form::Builder panelForm(panel);
    panelForm.layout()->setContentsMargins(0, 0, 0, 0);
    QGroupBox *owner = panelForm.section(QStringLiteral("Cliente"), {
                                                                        {"Cognome", "Text3"},
                                                                        {"Nome", "Text4"},
                                                                    });
    connect(Sections::addButton(owner, QStringLiteral("Command7"), QStringLiteral("Cerca Cliente")),
            &QPushButton::clicked, this, &Appuntamenti::findOwner);
    panelForm.section(QString(), {
                                     {"Animale", "Combo2", Kind::Combo},
                                     {"Telefono", "Text5"},
                                 });
    panelForm.section(
        QStringLiteral("Appuntamento"),
        {
            {"Giorno", "Text10"},
            {"Ora", "Text1"},
            {"Durata (minuti)", "Text2"},
            {"Veterinario", "Combo1", Kind::Combo},
            {"Motivo", "Text6"},
            {"Stato", "Combo3", Kind::Combo, Appointments::Booked, Appointments::states()},
            {"Nota", "Text7", Kind::Multi},
        });
    panelForm.section(QStringLiteral("Note del giorno"), {{"", "Text8", Kind::Multi}});
    middleRow->addWidget(panel, 2);
    form.add(middle);

    connect(form.button(QStringLiteral("Command4"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &Appuntamenti::save);
    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Nuovo")), &QPushButton::clicked,
            this, [this] {
                // Without a current cell the row and column are -1, raised here to the first slot
                // of the first column.
                const QModelIndex current = m_grid->currentIndex();
                startNew(std::max(0, current.row()), std::max(0, current.column()));
            });
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("Veterinari")),
            &QPushButton::clicked, this, &Appuntamenti::editVets);
    connect(form.button(QStringLiteral("Command9"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_vet = control<QComboBox>(QStringLiteral("Combo1"));
    m_patient = control<QComboBox>(QStringLiteral("Combo2"));
    // Editable, so that an animal not on the owner's list can be typed; save then keeps its name
    // without a code.
    m_patient->setEditable(true);
    m_state = control<QComboBox>(QStringLiteral("Combo3"));
    m_notes = control<QPlainTextEdit>(QStringLiteral("Text8"));
    m_notes->setReadOnly(true);
    Form::showLines(this, {QStringLiteral("Text7"), QStringLiteral("Text8")}, 3);
    for (const char *name : {"Text3", "Text4"}) {
        // textEdited comes from typing and not from setText, so showAppointment and findOwner can
        // fill these boxes without losing the client. A name changed by hand no longer belongs to
        // the client found before: both the client's code and the codes of the animals are
        // dropped.
        connect(control<QLineEdit>(QLatin1StringView(name)), &QLineEdit::textEdited, this, [this] {
            m_clientCode = 0;
            m_patientCodes.clear();
        });
    }

    // In the week of a vet the buttons go a week at a time.
    connect(previous, &QPushButton::clicked, this,
            [this] { showDay(m_day.addDays(m_week->isChecked() ? -7 : -1)); });
    connect(next, &QPushButton::clicked, this,
            [this] { showDay(m_day.addDays(m_week->isChecked() ? 7 : 1)); });
    // The same day is shown again because the columns change between vets and days.
    connect(m_week, &QCheckBox::toggled, this, [this] { showDay(m_day); });
    connect(m_weekVet, &QComboBox::currentIndexChanged, this, [this] {
        if (m_week->isChecked())
            showDay(m_day);
    });
    connect(today, &QPushButton::clicked, this, [this] { showDay(Clock::today()); });
    // The comparison avoids reading everything again for the day already on screen.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (day != m_day)
            showDay(day);
    });

    showDay(m_day);
    m_grid->setFocus(Qt::OtherFocusReason);
    resize(1000, 700);
}

// Makes the given day the current one and reads everything that depends on it again, the layout
// included, so changed vets or hours show up here. The list for the week must be filled before
// fillGrid, which takes the vet from it.
void Appuntamenti::showDay(const QDate &day)
{
    m_day = day;
    {
        // Without the blocker, setting the box would send dateChanged while the day is still being
        // shown.
        const QSignalBlocker blocker(m_date);
        m_date->setDate(day);
    }
    m_layout = Appointments::layout(m_db);
    {
        // Clearing and filling the list changes its index, which in the week view would call
        // showDay again from within itself. The chosen vet is found again by name; one no longer
        // in the layout gives -1, raised to the first.
        const QSignalBlocker blocker(m_weekVet);
        const QString chosen = m_weekVet->currentText();
        m_weekVet->clear();
        m_weekVet->addItems(m_layout.vets);
        m_weekVet->setCurrentIndex(std::max(0, int(m_layout.vets.indexOf(chosen))));
    }
    auto *dayName = findChild<QLabel *>(QStringLiteral("Label1"));
    QString name = QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM yyyy"));
    if (!m_layout.works(day))
        name += QStringLiteral(" (lo studio non lavora)");
    dayName->setText(name);
    fillGrid();
    fillNotes();
    // Puts the cursor on the first slot; save moves it on to the appointment afterwards.
    m_grid->setCurrentCell(0, 0);
}

// Rebuilds columns, slots and blocks from the database. m_columns holds the day and vet behind
// each column and must stay in step with the headings, since clicks and moves are turned into a
// day and vet through it.
void Appuntamenti::fillGrid()
{
    bool failed = false;
    m_columns.clear();
    QStringList headings;
    const QString weekVet = m_weekVet->currentText();
    if (m_week->isChecked() && !weekVet.isEmpty()) {
        // The vet's week, Monday to Sunday, with the days the clinic works.
        const QDate monday = m_day.addDays(1 - m_day.dayOfWeek());
        // Monday lies dayOfWeek - 1 days back: from a Wednesday, day 3, that is 1 - 3 = -2 days.
        // Six days later is Sunday.
        m_shown = Appointments::ofVet(m_db, weekVet, monday, monday.addDays(6), &failed);
        const QLocale italian(QLocale::Italian);
        for (int day = 0; day < 7; ++day) {
            const QDate date = monday.addDays(day);
            // A closed day gets no column, except the chosen one, which stays visible even when
            // the clinic does not work.
            if (!m_layout.works(date) && date != m_day)
                continue;
            m_columns.append({date, weekVet});
            headings << italian.toString(date, QStringLiteral("ddd dd/MM"));
        }
    } else {
        m_shown = Appointments::ofDay(m_db, m_day, &failed);
        for (const QString &vet : std::as_const(m_layout.vets))
            m_columns.append({m_day, vet});
        headings = m_layout.vets;
    }
    // The placeholder gives the grid a column while m_columns stays empty, so vetOfColumn answers
    // with an empty name there.
    if (headings.isEmpty())
        headings << QStringLiteral("(nessun veterinario)");
    const QList<QTime> starts = m_layout.slotStarts();
    m_grid->clear();
    // Spans belong to the view and not to the items, so they are removed separately. One left over
    // would merge cells of the new contents.
    m_grid->clearSpans();
    m_grid->setRowCount(int(starts.size()));
    m_grid->setColumnCount(int(headings.size()));
    m_grid->setHorizontalHeaderLabels(headings);
    QStringList times;
    for (const QTime &start : starts)
        times << start.toString(QLatin1StringView(TimeForm));
    m_grid->setVerticalHeaderLabels(times);
    {
        // The list of the boxes is refilled from the layout too, keeping the vet chosen there if
        // the name still exists.
        const QSignalBlocker blocker(m_vet);
        const QString chosen = m_vet->currentText();
        m_vet->clear();
        m_vet->addItems(m_layout.vets);
        m_vet->setCurrentIndex(std::max(0, int(m_layout.vets.indexOf(chosen))));
    }
    for (const Appointment &appointment : std::as_const(m_shown)) {
        const int column = columnOf(appointment);
        const int row = rowOf(appointment.start);
        // Left without a block: appointments whose vet or day has no column, those that start
        // outside the hours, and those whose state holds no time. atCell applies the same
        // conditions, so the two must change together.
        if (column < 0 || row < 0 || !Appointments::holdsTime(appointment.state))
            continue;
        const int rows = rowsOf(appointment);
        QString text = QStringLiteral("%1 %2").arg(
            appointment.start.toString(QLatin1StringView(TimeForm)), appointment.clientName);
        if (!appointment.patientName.isEmpty())
            text += QStringLiteral(" - ") + appointment.patientName;
        if (!appointment.reason.isEmpty())
            text += QStringLiteral("\n") + appointment.reason;
        // The table takes ownership of the item, and the next clear() deletes it.
        auto *block = new QTableWidgetItem(text);
        block->setData(Qt::UserRole, appointment.code);
        block->setBackground(colourOf(appointment.state));
        block->setToolTip(appointment.described() + QStringLiteral(" - ") + appointment.state);
        m_grid->setItem(row, column, block);
        // A longer block covers its slots by spanning them; one of a single row already fills its
        // cell.
        if (rows > 1)
            m_grid->setSpan(row, column, rows, 1);
    }
}

// Notes are looked up by the short form of the day, so the text passed here must have that form.
void Appuntamenti::fillNotes()
{
    QStringList lines;
    for (const Note &note : Notes::forDay(m_db, ShortDate::format(m_day)))
        lines << QStringLiteral("%1: %2").arg(note.type, note.text);
    m_notes->setPlainText(lines.join(QLatin1Char('\n')));
}

// Counts slots from the first start: with a start at 08:00 and slots of 30 minutes, 09:45 gives
// 105 / 30 = row 3. Times before the first slot, or from closing time on, give -1. The division
// needs slotMinutes above zero.
int Appuntamenti::rowOf(const QTime &time) const
{
    const QList<QTime> starts = m_layout.slotStarts();
    if (starts.isEmpty() || time < starts.first() || time >= m_layout.closes)
        return -1;
    // The upper limit keeps a time after the last start, but before closing, on the last row.
    return std::min(int(starts.size()) - 1,
                    (minutesOf(time) - minutesOf(starts.first())) / m_layout.slotMinutes);
}

// An index outside the columns, such as the -1 of no cell, gives an empty name.
QString Appuntamenti::vetOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).vet : QString();
}

// Outside the columns the answer is the day on screen, so a new appointment still gets a date.
QDate Appuntamenti::dayOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).day : m_day;
}

// Day and vet must both match, which lets one lookup serve both views: in the day view the columns
// differ by vet, in the week view by day. The result is -1 when there is none, as for a vet
// removed from the layout.
int Appuntamenti::columnOf(const Appointment &appointment) const
{
    for (qsizetype column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).day == appointment.day &&
            m_columns.at(column).vet == appointment.vet)
            return int(column);
    }
    return -1;
}

// The number of rows a block covers, 0 when its start has no row. It is measured from the start of
// the row and rounded up: with slots of 30 minutes, an appointment from 09:10 to 09:40 in the
// 09:00 row ends 40 minutes into it and takes 2 rows.
int Appuntamenti::rowsOf(const Appointment &appointment) const
{
    const QList<QTime> starts = m_layout.slotStarts();
    const int row = rowOf(appointment.start);
    if (row < 0)
        return 0;
    const int fromRow = minutesOf(starts.at(row));
    // At least one row, and no more than remain down to the last slot, so that an appointment
    // ending after closing time does not span past the grid.
    return std::clamp(
        int(std::ceil(double(minutesOf(appointment.end()) - fromRow) / m_layout.slotMinutes)), 1,
        int(starts.size()) - row);
}

// Finds the appointment by its range of rows rather than by the item in the cell, because the item
// sits in the top row alone: a block on rows 2 to 4 is found from row 3 as well. The first match
// wins.
std::optional<Appointment> Appuntamenti::atCell(int row, int column) const
{
    for (const Appointment &appointment : m_shown) {
        const int top = rowOf(appointment.start);
        if (columnOf(appointment) == column && Appointments::holdsTime(appointment.state) &&
            top >= 0 && row >= top && row < top + rowsOf(appointment))
            return appointment;
    }
    return std::nullopt;
}

void Appuntamenti::activate(int row, int column)
{
    // A click outside the cells arrives here with row and column -1.
    if (row < 0 || column < 0)
        return;
    if (const std::optional<Appointment> appointment = atCell(row, column))
        showAppointment(*appointment);
    else
        startNew(row, column);
}

// Prepares a free slot's day, time and vet in the boxes. Nothing is written until save.
void Appuntamenti::startNew(int row, int column)
{
    if (m_layout.vets.isEmpty()) {
        Messages::error(QStringLiteral("Inserire i veterinari dello studio con \"Veterinari\""));
        return;
    }
    Appointment appointment;
    appointment.day = dayOfColumn(column);
    // A row without a slot, as in a grid with no rows, gives the opening time.
    appointment.start = m_layout.slotStarts().value(row, m_layout.opens);
    appointment.minutes = m_layout.slotMinutes;
    appointment.vet = vetOfColumn(column);
    appointment.state = Appointments::Booked;
    showAppointment(appointment);
}

// Fills the boxes from an appointment, stored or new, and makes it the one that save will write.
// The codes are set first and survive the filling, since setText does not count as typing.
void Appuntamenti::showAppointment(const Appointment &appointment)
{
    m_code = appointment.code;
    m_clientCode = appointment.clientCode;
    // The first word goes to the surname box and the rest to the first name box; save joins them
    // again with a space.
    const QString surname = appointment.clientName.section(QLatin1Char(' '), 0, 0);
    const QString firstName = appointment.clientName.section(QLatin1Char(' '), 1);
    control<QLineEdit>(QStringLiteral("Text3"))->setText(surname);
    control<QLineEdit>(QStringLiteral("Text4"))->setText(firstName);
    m_patient->clear();
    // m_patientCodes runs parallel to the items of the list: the code at a position belongs to the
    // animal at that position, so both are cleared and filled together.
    m_patientCodes.clear();
    if (appointment.clientCode > 0) {
        for (const Patient &patient :
             Patients::ofOwner(m_db, QString::number(appointment.clientCode))) {
            m_patient->addItem(patient.name);
            m_patientCodes << patient.code;
        }
    }
    const int known = int(m_patientCodes.indexOf(appointment.patientCode));
    // An animal not on the owner's list is shown by name as typed text. The list may still have
    // its first item as current, which is why save compares the texts.
    if (known >= 0)
        m_patient->setCurrentIndex(known);
    else
        m_patient->setEditText(appointment.patientName);
    control<QLineEdit>(QStringLiteral("Text5"))->setText(appointment.phone);
    control<QLineEdit>(QStringLiteral("Text10"))
        ->setText(appointment.day.toString(QLatin1StringView(DayForm)));
    control<QLineEdit>(QStringLiteral("Text1"))
        ->setText(appointment.start.toString(QLatin1StringView(TimeForm)));
    control<QLineEdit>(QStringLiteral("Text2"))->setText(QString::number(appointment.minutes));
    m_vet->setCurrentIndex(std::max(0, int(m_layout.vets.indexOf(appointment.vet))));
    control<QLineEdit>(QStringLiteral("Text6"))->setText(appointment.reason);
    m_state->setCurrentIndex(std::max(0, int(Appointments::states().indexOf(appointment.state))));
    control<QPlainTextEdit>(QStringLiteral("Text7"))->setPlainText(appointment.note);
    inputSaved();
    control<QLineEdit>(QStringLiteral("Text3"))->setFocus(Qt::OtherFocusReason);
}

void Appuntamenti::findOwner()
{
    auto *surname = control<QLineEdit>(QStringLiteral("Text3"));
    auto *firstName = control<QLineEdit>(QStringLiteral("Text4"));
    if (!Validation::require({{surname, QStringLiteral("Inserire Cognome Cliente")},
                              {firstName, QStringLiteral("Inserire Nome Cliente")}},
                             Validation::Beep::Yes))
        return;
    const std::optional<Client> client =
        ClientLookup::firstOrReport(m_db, surname->text(), firstName->text());
    if (!client)
        return;
    // Set along with the names from the archive, which replace the typed ones without sending
    // textEdited, so the code stays.
    m_clientCode = client->code;
    surname->setText(Surname::fromStorage(client->surname));
    firstName->setText(client->firstName);
    m_patient->clear();
    m_patientCodes.clear();
    for (const Patient &patient : Patients::ofOwner(m_db, QString::number(client->code))) {
        m_patient->addItem(patient.name);
        m_patientCodes << patient.code;
    }
    auto *phone = control<QLineEdit>(QStringLiteral("Text5"));
    // A number already in the box is kept. Otherwise the mobile phone is preferred and the home
    // phone taken when there is none.
    if (phone->text().trimmed().isEmpty())
        phone->setText(client->mobilePhone.isEmpty() ? client->homePhone : client->mobilePhone);
    m_patient->setFocus(Qt::OtherFocusReason);
}

// Collects the boxes into an appointment and leaves the checks to Appointments::save, which
// answers with an outcome and, for a refusal, its text. Unreadable input is passed on as an
// invalid day or time, or as 0 minutes, since toInt gives 0 for text that is no number.
void Appuntamenti::save()
{
    Appointment appointment;
    appointment.code = m_code;
    appointment.day = typedDay(Validation::textOf(control<QLineEdit>(QStringLiteral("Text10"))));
    appointment.start = typedTime(control<QLineEdit>(QStringLiteral("Text1"))->text());
    appointment.minutes = control<QLineEdit>(QStringLiteral("Text2"))->text().trimmed().toInt();
    appointment.vet = m_vet->currentText();
    appointment.clientCode = m_clientCode;
    appointment.clientName =
        (control<QLineEdit>(QStringLiteral("Text3"))->text().trimmed() + QLatin1Char(' ') +
         control<QLineEdit>(QStringLiteral("Text4"))->text().trimmed())
            .trimmed();
    const int chosen = m_patient->currentIndex();
    appointment.patientName = m_patient->currentText().trimmed();
    // Typing in an editable list can leave its index on the item chosen before. The code is
    // therefore taken while the text still equals that item; any other name is saved without a
    // code, rather than with that of another animal.
    if (chosen >= 0 && chosen < m_patientCodes.size() &&
        m_patient->itemText(chosen) == m_patient->currentText())
        appointment.patientCode = m_patientCodes.at(chosen);
    appointment.phone = control<QLineEdit>(QStringLiteral("Text5"))->text();
    appointment.reason = control<QLineEdit>(QStringLiteral("Text6"))->text();
    appointment.state = m_state->currentText();
    appointment.note = control<QPlainTextEdit>(QStringLiteral("Text7"))->toPlainText();
    appointment.bookedBy = Login::userName(m_db);

    const Appointments::Saved saved = Appointments::save(m_db, appointment);
    if (saved.outcome == Outcome::Failed)
        return;
    if (saved.outcome == Outcome::Missing) {
        Messages::error(saved.refusal);
        // The cursor goes to the box that seems to have caused the refusal, tested in the order
        // below. The time box remains the choice when none of the tests fits.
        QWidget *box = control<QLineEdit>(QStringLiteral("Text1"));
        if (!appointment.day.isValid())
            box = control<QLineEdit>(QStringLiteral("Text10"));
        else if (appointment.start.isValid() && appointment.minutes <= 0)
            box = control<QLineEdit>(QStringLiteral("Text2"));
        else if (appointment.vet.trimmed().isEmpty())
            box = m_vet;
        else if (appointment.clientName.isEmpty())
            box = control<QLineEdit>(QStringLiteral("Text3"));
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The message depends on the old m_code, so it must come before the new code is stored.
    Messages::confirmation(m_code == 0 ? QStringLiteral("Inserimento effettuato")
                                       : QStringLiteral("Aggiornamento effettuato"));
    // From now on the boxes hold a stored appointment: pressing the button again updates it
    // instead of adding a second one.
    m_code = saved.code;
    inputSaved();
    // An appointment saved on another day brings that day on screen, with its own layout and
    // notes; on the same day filling the grid is enough.
    if (appointment.day != m_day)
        showDay(appointment.day);
    else
        fillGrid();
    const int row = rowOf(appointment.start);
    // The cursor follows the appointment. If its time has no row, it is left where it is.
    if (row >= 0)
        m_grid->setCurrentCell(row, std::max(0, columnOf(appointment)));
}

// Moves a stored appointment by slots and columns, or changes its length by slots, and saves it at
// once. With slots of 30 minutes, steps -1 takes 09:00, minute 540, to 510, that is 08:30;
// lengthSlots 1 makes 30 minutes 60.
void Appuntamenti::shift(qint64 code, int steps, int vets, int lengthSlots)
{
    bool failed = false;
    // Read again from the database rather than from m_shown, so that the save starts from the
    // stored values and not from those read when the grid was filled.
    std::optional<Appointment> appointment = Appointments::fetch(m_db, code, &failed);
    if (!appointment)
        return;
    const int column = columnOf(*appointment);
    // A move past the first or last column stays on it, and the test below then finds nothing to
    // change.
    const int toColumn = std::clamp(column + vets, 0, int(m_columns.size()) - 1);
    const int start = minutesOf(appointment->start) + steps * m_layout.slotMinutes;
    const int minutes = appointment->minutes + lengthSlots * m_layout.slotMinutes;
    // Given up without a message: a start before midnight, a length under one slot, or no change
    // at all.
    if (start < 0 || minutes < m_layout.slotMinutes ||
        (steps == 0 && lengthSlots == 0 && toColumn == column))
        return;
    appointment->start = QTime(start / 60 % 24, start % 60);
    appointment->minutes = minutes;
    // Both are taken from the target column: in the day view this changes the vet and keeps the
    // day, in the week view the other way round.
    if (column >= 0 && toColumn >= 0) {
        appointment->vet = vetOfColumn(toColumn);
        appointment->day = dayOfColumn(toColumn);
    }
    const Appointments::Saved saved = Appointments::save(m_db, *appointment);
    if (saved.outcome == Outcome::Missing)
        Messages::error(saved.refusal);
    fillGrid();
    // Fetched once more because the save may have been refused: cursor and boxes must follow what
    // is stored, not what was attempted.
    if (const std::optional<Appointment> now = Appointments::fetch(m_db, code)) {
        const int row = rowOf(now->start);
        if (row >= 0)
            m_grid->setCurrentCell(row, std::max(0, columnOf(*now)));
        // If the boxes hold this appointment they are filled again; otherwise a later save would
        // write its old time back.
        if (m_code == code)
            showAppointment(*now);
        // showAppointment moves the focus to the surname box. It returns to the grid so that the
        // next arrow key goes on moving the same block.
        m_grid->setFocus(Qt::OtherFocusReason);
    }
}

// Handles the keys of the date box and the grid, and the mouse on the grid. Returning true ends
// the event here; the others go on to Screen.
bool Appuntamenti::eventFilter(QObject *watched, QEvent *event)
{
    // Tab leaves the date box, as it leaves every other box, rather than going from the day to
    // the month and the year; the arrows still move between them.
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            QWidget *next = m_date;
            // Walks the focus chain past the date box's own inner widgets and past those that are
            // hidden, disabled or do not take Tab. Coming back to the date box ends the loop when
            // there is no other.
            do {
                next = key == Qt::Key_Tab ? next->nextInFocusChain() : next->previousInFocusChain();
            } while (next != m_date &&
                     (m_date->isAncestorOf(next) || (next->focusPolicy() & Qt::TabFocus) == 0 ||
                      !next->isVisible() || !next->isEnabled()));
            next->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_grid->currentIndex();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            activate(current.row(), current.column());
            return true;
        }
        // Control with the arrows moves the block under the cursor by a slot or a column; with
        // Shift as well, up and down change its length.
        if (key->modifiers() & Qt::ControlModifier) {
            const std::optional<Appointment> block = atCell(current.row(), current.column());
            const bool length = key->modifiers() & Qt::ShiftModifier;
            int steps = 0;
            int vets = 0;
            if (key->key() == Qt::Key_Up)
                steps = -1;
            else if (key->key() == Qt::Key_Down)
                steps = 1;
            else if (key->key() == Qt::Key_Left)
                vets = -1;
            else if (key->key() == Qt::Key_Right)
                vets = 1;
            else
                return Screen::eventFilter(watched, event);
            // With Shift, left and right leave all three amounts at 0, and shift then changes
            // nothing.
            if (block)
                shift(block->code, length ? 0 : steps, length ? 0 : vets, length ? steps : 0);
            // Also taken when there is no block, so that the table does not move its cursor with
            // these keys.
            return true;
        }
    }
    const bool mouseEvent = event->type() == QEvent::MouseButtonDblClick ||
                            event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseButtonRelease;
    if (watched == m_viewport && mouseEvent) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The first click's release has already set m_dragged back to 0, so the release that
        // follows a double click starts no move.
        if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            activate(index.row(), index.column());
            return true;
        }
        // Notes what a drag would start from; m_dragged 0 means that no block was pressed. The
        // event still goes on, so the table can select the cell.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            const std::optional<Appointment> block = atCell(index.row(), index.column());
            m_dragged = block ? block->code : 0;
            m_dragRow = index.row();
            m_dragFoot = false;
            if (block) {
                // The block's foot is the bottom of its last row: a block from row 2 with 3 rows
                // ends on row 2 + 3 - 1 = 4.
                const QModelIndex last = m_grid->model()->index(
                    rowOf(block->start) + rowsOf(*block) - 1, index.column());
                m_dragFoot =
                    mouse->position().y() >= m_grid->visualRect(last).bottom() - FootPixels;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragged != 0) {
            // Cleared before any return below, so that a drag given up does not carry over to the
            // next release.
            const qint64 code = std::exchange(m_dragged, 0);
            const QModelIndex to = m_grid->indexAt(mouse->position().toPoint());
            const std::optional<Appointment> block = Appointments::fetch(m_db, code);
            // Releasing outside the cells gives up the drag and leaves the appointment as it is.
            if (!to.isValid() || !block)
                return Screen::eventFilter(watched, event);
            const int top = rowOf(block->start);
            const int column = columnOf(*block);
            if (m_dragFoot) {
                // The row under the mouse becomes the last one: a block of one slot on row 2 whose
                // foot is dropped on the free row 4 gets 4 - 2 + 1 = 3 rows, so shift adds 2
                // slots. Dropping above the top leaves one row.
                const int rows = std::max(1, to.row() - top + 1);
                const int nowRows = int(std::ceil(double(block->minutes) / m_layout.slotMinutes));
                if (rows != nowRows)
                    shift(code, 0, 0, rows - nowRows);
            } else if (to.row() != m_dragRow || to.column() != column) {
                // The distance counts from the row noted at the press: from row 3 to row 5 the
                // appointment starts two slots later.
                shift(code, to.row() - m_dragRow, to.column() - column, 0);
            }
        }
    }
    return Screen::eventFilter(watched, event);
}

void Appuntamenti::editVets()
{
    auto *box = new QDialog(this);
    box->setObjectName(QStringLiteral("Veterinari"));
    box->setWindowTitle(QStringLiteral("Veterinari dello studio"));
    // The dialog is opened without waiting and deletes itself once closed, so nothing else has to
    // release it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto *rows = new QVBoxLayout(box);
    rows->addWidget(
        new QLabel(QStringLiteral("Un veterinario per riga, nell'ordine delle colonne")));
    auto *names = new QPlainTextEdit(m_layout.vets.join(QLatin1Char('\n')));
    names->setObjectName(QStringLiteral("Text1"));
    rows->addWidget(names);
    auto *buttons = new QHBoxLayout;
    QPushButton *keep = Form::makeButton(QStringLiteral("Command1"), QStringLiteral("Salva"));
    QPushButton *cancel = Form::makeButton(QStringLiteral("Command2"), QStringLiteral("Annulla"));
    buttons->addWidget(keep);
    buttons->addWidget(cancel);
    rows->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
    connect(keep, &QPushButton::clicked, box, [this, box, names] {
        // The layout is read again and its vets alone are replaced, so the hours and the slot
        // length are written back as stored.
        AgendaLayout layout = Appointments::layout(m_db);
        layout.vets.clear();
        for (const QString &line : names->toPlainText().split(QLatin1Char('\n'))) {
            // Names are trimmed, and blank lines and repeats dropped, because columns are found by
            // the vet's name: two equal names would leave the second column without blocks.
            if (!line.trimmed().isEmpty() && !layout.vets.contains(line.trimmed()))
                layout.vets << line.trimmed();
        }
        // When writing fails the dialog stays open with the typed names.
        if (!Appointments::writeLayout(m_db, layout))
            return;
        box->accept();
        Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
        // Reads the new layout and rebuilds the columns and both lists of vets.
        showDay(m_day);
    });
    // Returns at once, before the user has answered. The slots above therefore capture their
    // pointers by value, as this function's variables are gone when they run.
    box->open();
}
