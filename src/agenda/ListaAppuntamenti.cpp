/*
 * Lists one day's appointments, for one vet or all, and acts on the selected one: it sets its
 * state or opens the record card or invoice with the owner's data filled in. list() is the centre:
 * it fills m_shown and the visible rows together, so a line's number is also its index in m_shown,
 * which selected() relies on. Printing uses what the last successful search left in the members.
 * Reminders go out on a worker thread, one run at a time, and m_sending stays set until the result
 * is handled on the interface's thread.
 */
#include "agenda/ListaAppuntamenti.h"

#include "agenda/AppointmentListPrint.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/stores/AppointmentReminders.h"
#include "core/stores/Clients.h"
#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <algorithm>

using Form::Kind;

namespace {

constexpr auto TimeForm = "HH:mm";
// Both the first entry of the vet box and the value list() compares with to drop the vet filter,
// so the two uses must stay the same text.
const QString AllVets = QStringLiteral("Tutti");

// Fills a box of another screen by its object name; a name that is not found there is passed over
// silently.
void setBox(QWidget *screen, const char *name, const QString &text)
{
    if (auto *box = screen->findChild<QLineEdit *>(QLatin1StringView(name)))
        box->setText(text);
}

} // namespace

ListaAppuntamenti::ListaAppuntamenti(Opener open)
    : Screen(QStringLiteral("ListaAppuntamenti"), QStringLiteral("Appuntamenti del Giorno")),
      m_open(std::move(open))
{
    Form::Builder form(this);
    QGroupBox *day = form.section(QStringLiteral("Giorno degli Appuntamenti"),
                                  {{"Giorno", "Text1", Kind::Line, Form::Today},
                                   {"Veterinario", "Combo1", Kind::Combo, AllVets,
                                    QStringList{AllVets} + Appointments::layout(m_db).vets}});
    connect(Sections::addButton(day, QStringLiteral("Command1"), QStringLiteral("Ricerca")),
            &QPushButton::clicked, this, &ListaAppuntamenti::list);

    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("Ora"), 700},
        {QStringLiteral("Minuti"), 700},
        {QStringLiteral("Veterinario"), 1700},
        {QStringLiteral("Cliente"), 2200},
        {QStringLiteral("Animale"), 1300},
        {QStringLiteral("Motivo"), 1900},
        {QStringLiteral("Stato"), 1300},
    });
    QGroupBox *listBox = Sections::listSection(QStringLiteral("Appuntamenti"), m_list);
    form.add(listBox);
    // What is done to the chosen appointment stands under the list, the day's own at the foot.
    auto *steps = new QWidget;
    auto *stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    listBox->layout()->addWidget(steps);
    const auto stepButton = [stepRow](const char *name, const QString &caption) {
        QPushButton *button = Form::makeButton(QLatin1StringView(name), caption);
        stepRow->addWidget(button);
        return button;
    };

    const struct
    {
        const char *name;
        QString caption;
        QString state;
    } states[] = {
        {"Command2", QStringLiteral("Arrivato"), Appointments::Arrived},
        {"Command3", QStringLiteral("In visita"), Appointments::InVisit},
        {"Command4", QStringLiteral("Concluso"), Appointments::Done},
        {"Command5", QStringLiteral("Non presentato"), Appointments::NoShow},
    };
    for (const auto &step : states) {
        // Copied by value into the lambda, because the array of states is gone once the
        // constructor returns while the buttons live on.
        const QString state = step.state;
        connect(stepButton(step.name, step.caption), &QPushButton::clicked, this,
                [this, state] { setState(state); });
    }
    connect(stepButton("Command6", QStringLiteral("Scheda")), &QPushButton::clicked, this,
            &ListaAppuntamenti::openCard);
    connect(stepButton("Command7", QStringLiteral("Fattura")), &QPushButton::clicked, this,
            &ListaAppuntamenti::openInvoice);
    stepRow->addStretch();
    // The members are read when the button is pressed, so the print follows the latest list and
    // not the one shown at construction.
    connect(form.button(QStringLiteral("Command10"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this,
            [this] { AppointmentListPrint::print(m_printedDay, m_printedVet, m_shown); });
    connect(form.button(QStringLiteral("Command8"), QStringLiteral("Invia Promemoria")),
            &QPushButton::clicked, this, &ListaAppuntamenti::sendReminders);
    connect(form.button(QStringLiteral("Command9"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_day = control<QLineEdit>(QStringLiteral("Text1"));
    m_vet = control<QComboBox>(QStringLiteral("Combo1"));
    // Connected only after m_list, m_day and m_vet are set, since list() uses all three.
    connect(m_vet, &QComboBox::currentIndexChanged, this, &ListaAppuntamenti::list);
    // The seven column widths make 9800 twips; the further 800 leave room around them, 10600 in
    // all.
    resize(ResultList::twipsToPixels(700 + 700 + 1700 + 2200 + 1300 + 1900 + 1300 + 800, this),
           480);
    list();
}

void ListaAppuntamenti::list()
{
    // Rows and m_shown are emptied together before the day is checked, so after a refused day no
    // line can point at an earlier appointment.
    m_list->clear();
    m_shown.clear();
    if (!Validation::require(m_day, QStringLiteral("Inserire il Giorno"), Validation::Beep::No))
        return;
    const std::optional<QDate> day = ShortDate::day(m_day->text().trimmed());
    if (!day) {
        Messages::error(ShortDate::invalidText(QStringLiteral("Giorno")));
        m_day->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_day->setText(ShortDate::format(*day));
    bool failed = false;
    // Day and vet are kept as searched, so text typed in the day box afterwards does not change
    // the heading data of a print until the next search.
    m_printedDay = *day;
    m_printedVet = m_vet->currentText() == AllVets ? QString() : m_vet->currentText();
    for (const Appointment &appointment : Appointments::ofDay(m_db, *day, &failed)) {
        if (m_printedVet.isEmpty() || appointment.vet == m_printedVet)
            m_shown << appointment;
    }
    // The list shows the last row given first: given latest first, it reads in time order.
    std::vector<QStringList> rows;
    rows.reserve(m_shown.size());
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        const Appointment &appointment = m_shown.at(i);
        rows.push_back({appointment.start.toString(QLatin1StringView(TimeForm)),
                        QString::number(appointment.minutes), appointment.vet,
                        appointment.clientName, appointment.patientName, appointment.reason,
                        appointment.state});
    }
    m_list->showRows(std::move(rows));
}

std::optional<Appointment> ListaAppuntamenti::selected()
{
    const int row = m_list->selectedRow();
    if (row < 0 || row >= m_shown.size()) {
        Messages::error(QStringLiteral("Selezionare un appuntamento"));
        return std::nullopt;
    }
    // Returned as a copy, so it stays valid when list() later clears m_shown.
    return m_shown.at(row);
}

void ListaAppuntamenti::setState(const QString &state)
{
    const std::optional<Appointment> appointment = selected();
    if (!appointment)
        return;
    // Taken before list() clears the rows, then selected again by position, so the next state can
    // be set without choosing the line again.
    const int row = m_list->selectedRow();
    const Appointments::Saved saved = Appointments::setState(m_db, appointment->code, state);
    if (saved.outcome == Outcome::Missing)
        Messages::error(saved.refusal);
    // Runs whatever the outcome, so the lines show what the database now holds, also when the
    // appointment is no longer there.
    list();
    if (row < m_list->count())
        m_list->selectRow(row);
}

void ListaAppuntamenti::openCard()
{
    const std::optional<Appointment> appointment = selected();
    if (!appointment)
        return;
    // A code of 0 or less stands for nobody registered and is not looked up. Owner and animal must
    // both be found before the card is opened, so a refusal leaves no half-filled screen behind.
    const std::optional<Client> owner =
        appointment->clientCode > 0 ? Clients::byCode(m_db, appointment->clientCode) : std::nullopt;
    const std::optional<Patient> animal = appointment->patientCode > 0
                                              ? Patients::byCode(m_db, appointment->patientCode)
                                              : std::nullopt;
    if (!owner || !animal) {
        Messages::error(QStringLiteral("L'appuntamento non ha un cliente e un animale registrati"));
        return;
    }
    QWidget *card = m_open(QStringLiteral("InserimetoSP"));
    if (!card)
        return;
    // The boxes are filled before the search button is clicked, because click() runs the card's
    // look-up at once.
    setBox(card, "Text1", Surname::fromStorage(owner->surname));
    setBox(card, "Text2", owner->firstName);
    setBox(card, "Text4", animal->name);
    setBox(card, "Text22", appointment->vet);
    // Its own look-up fills the codes, as when the user presses it.
    if (auto *search = card->findChild<QPushButton *>(QStringLiteral("Command4")))
        search->click();
}

void ListaAppuntamenti::openInvoice()
{
    const std::optional<Appointment> appointment = selected();
    if (!appointment)
        return;
    const std::optional<Client> owner =
        appointment->clientCode > 0 ? Clients::byCode(m_db, appointment->clientCode) : std::nullopt;
    if (!owner) {
        Messages::error(QStringLiteral("L'appuntamento non ha un cliente registrato"));
        return;
    }
    // The owner's person type picks the invoice screen; for "Giuridica" only the surname box is
    // filled, with no first name.
    const bool company = owner->personType == QStringLiteral("Giuridica");
    QWidget *invoice =
        m_open(company ? QStringLiteral("InserimentoSG") : QStringLiteral("InserimentoS"));
    if (!invoice)
        return;
    setBox(invoice, "Text7", Surname::fromStorage(owner->surname));
    if (!company)
        setBox(invoice, "Text8", owner->firstName);
}

// The thread is a child of this screen, and destroying a QThread that still runs aborts the
// program, so closing blocks here until the sending ends. The result is then no longer reported.
ListaAppuntamenti::~ListaAppuntamenti()
{
    if (m_sending)
        m_sending->wait();
}

void ListaAppuntamenti::sendReminders()
{
    if (m_sending)
        return;
    const QString missing = Mail::load().missing();
    if (!missing.isEmpty()) {
        Messages::error(QStringLiteral("Nessun promemoria inviato: %1").arg(missing));
        return;
    }
    // Read through m_db on the interface's thread and handed over by value, as is today's date, so
    // the worker touches no member of the screen.
    const MailSettings settings = AppointmentReminders::mailSettings(m_db);
    const QDate today = Clock::today();
    // Shared by the worker and the finished handler. It needs no lock: the worker writes it only
    // while running, and the handler reads it only after the end.
    auto result = std::make_shared<AppointmentReminders::Sending>();
    m_sending = QThread::create([settings, today, result] {
        // Built inside the worker's function, so this connection is created, used and released on
        // that thread.
        const Connection db;
        if (db.isOpen())
            *result = AppointmentReminders::send(db, settings, today);
        else
            result->refusal = QStringLiteral("il database non risponde");
    });
    m_sending->setParent(this);
    connect(m_sending, &QThread::finished, this, [this, result] {
        // Cleared before any message appears, so a new sending can start from then on; deleteLater
        // leaves the deletion to the event loop.
        m_sending->deleteLater();
        m_sending = nullptr;
        if (!result->refusal.isEmpty()) {
            Messages::error(QStringLiteral("Nessun promemoria inviato: %1").arg(result->refusal));
            return;
        }
        QStringList lines;
        int sent = 0;
        // Counts the entries without an error and gives each failure its own line. With three
        // entries and one failure, the text opens with 2 sent, adds one line and shows as an
        // error, since 2 < 3. With no entries it is a plain notice of 0.
        for (const AppointmentReminders::Sent &one : result->sent) {
            if (one.error.isEmpty())
                ++sent;
            else
                lines << QStringLiteral("NON inviato a %1 <%2>: %3")
                             .arg(one.owner, one.address, one.error);
        }
        lines.prepend(QStringLiteral("Promemoria inviati: %1").arg(sent));
        if (sent < int(result->sent.size()))
            Messages::error(lines.join(QLatin1Char('\n')));
        else
            Messages::notice(lines.join(QLatin1Char('\n')));
    });
    // Started last, so the finished handler is connected even if the worker ends at once.
    m_sending->start();
}
