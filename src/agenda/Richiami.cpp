/*
 * Enters and closes the recalls of one animal. findOwner() fills the owner's code and the animal
 * box, a change of animal calls listRecalls(), and save(), markDone() and cancel() each write and
 * then list again. m_patientCodes runs parallel to the entries of the animal box, so the two must
 * change together. Each listed row also carries its recall's code, which is how a selected row
 * leads back to the stored recall. Reads go through m_db, writes through a connection opened for
 * the one action.
 */
#include "agenda/Richiami.h"

#include "clients/ClientLookup.h"
#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/stores/Companies.h"
#include "core/stores/Patients.h"
#include "core/stores/Recalls.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

Richiami::Richiami() : Screen(QStringLiteral("Richiami"), QStringLiteral("Richiami"))
{
    Form::Builder form(this);
    QGroupBox *owner = form.section(QStringLiteral("Dati Anagrafici Cliente"),
                                    {
                                        {"Cognome", "Text1", Kind::Line, {}, {}, true},
                                        {"Nome", "Text2", Kind::Line, {}, {}, true},
                                        {"Codice Cliente", "Text3"},
                                    },
                                    2);
    // The user cannot type a code: findOwner() fills it, and save() takes a blank one to mean that
    // no owner was looked up.
    Sections::disable(this, {"Text3"});
    connect(
        Sections::addButton(owner, QStringLiteral("Command3"), QStringLiteral("Ricerca Soggetto")),
        &QPushButton::clicked, this, &Richiami::findOwner);

    QGroupBox *recall =
        form.section(QStringLiteral("Richiamo"),
                     {
                         {"Animale", "Combo1", Kind::Combo, {}, {}},
                         {"Tipo", "Combo2", Kind::Combo, "Vaccino", Recalls::kinds()},
                         {"Scadenza", "Text4", Kind::Line, {}, {}, true},
                         {"Descrizione", "Text5"},
                         {"Nota", "Text6"},
                     },
                     1);
    auto *shortcuts = new QWidget;
    auto *shortcutsLayout = new QHBoxLayout(shortcuts);
    shortcutsLayout->setContentsMargins(0, 0, 0, 0);
    shortcutsLayout->addStretch();
    const QList<std::tuple<const char *, const char *, int>> periods = {
        {"Command4", "tra 1 mese", 1},
        {"Command5", "tra 6 mesi", 6},
        {"Command6", "tra 1 anno", 12}};
    for (const auto &[name, caption, months] : periods) {
        QPushButton *button =
            Form::makeButton(QString::fromLatin1(name), QString::fromUtf8(caption));
        // A plain copy for the lambda, which outlives this pass of the loop; C++17 does not let a
        // lambda capture a structured binding.
        const int count = months;
        connect(button, &QPushButton::clicked, this, [this, count] { dueIn(count); });
        shortcutsLayout->addWidget(button);
    }
    recall->layout()->addWidget(shortcuts);

    m_recalls = new ResultList(QStringLiteral("ListView1"));
    // Six headings, while listRecalls() gives seven values a row: the last one, the recall's code,
    // has no heading here.
    m_recalls->setColumns({
        {QStringLiteral("Tipo"), 1500},
        {QStringLiteral("Descrizione"), 2500},
        {QStringLiteral("Scadenza"), 1100},
        {QStringLiteral("Stato"), 1300},
        {QStringLiteral("Avvisi"), 800},
        {QStringLiteral("Ultimo avviso"), 1800},
    });
    QGroupBox *list = Sections::listSection(QStringLiteral("Richiami dell'Animale"), m_recalls);
    m_next = new QCheckBox(QStringLiteral("Eseguito: programma il successivo tra un anno"));
    m_next->setObjectName(QStringLiteral("Check1"));
    m_next->setChecked(true);
    list->layout()->addWidget(m_next);
    auto *listButtons = new QWidget;
    auto *listButtonsLayout = new QHBoxLayout(listButtons);
    listButtonsLayout->setContentsMargins(0, 0, 0, 0);
    listButtonsLayout->addStretch();
    QPushButton *done = Form::makeButton(QStringLiteral("Command7"), QStringLiteral("Eseguito"));
    QPushButton *cancelled =
        Form::makeButton(QStringLiteral("Command8"), QStringLiteral("Annulla Richiamo"));
    listButtonsLayout->addWidget(done);
    listButtonsLayout->addWidget(cancelled);
    list->layout()->addWidget(listButtons);
    form.add(list);
    connect(done, &QPushButton::clicked, this, &Richiami::markDone);
    connect(cancelled, &QPushButton::clicked, this, &Richiami::cancel);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &Richiami::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // The boxes can be looked up by name now that the form sections above have made them.
    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
    m_ownerCode = control<QLineEdit>(QStringLiteral("Text3"));
    m_patient = control<QComboBox>(QStringLiteral("Combo1"));
    m_kind = control<QComboBox>(QStringLiteral("Combo2"));
    m_due = control<QLineEdit>(QStringLiteral("Text4"));
    m_description = control<QLineEdit>(QStringLiteral("Text5"));
    m_note = control<QLineEdit>(QStringLiteral("Text6"));
    // Connected last, because listRecalls() uses both m_patient and m_recalls.
    connect(m_patient, &QComboBox::currentIndexChanged, this, &Richiami::listRecalls);
}

void Richiami::findOwner()
{
    if (!Validation::require(m_surname, QStringLiteral("Inserire Cognome Cliente"), Beep::Yes))
        return;
    bool failed = false;
    std::optional<Client> client;
    if (Validation::isBlank(m_firstName->text())) {
        // A company is found by its name alone; without one, the first name is asked for.
        client = Companies::first(m_db, m_surname->text(), &failed);
        if (failed)
            return;
        if (!client) {
            Validation::require(m_firstName, QStringLiteral("Inserire Nome Cliente"), Beep::Yes);
            return;
        }
    } else {
        client = ClientLookup::firstOrReport(m_db, m_surname->text(), m_firstName->text());
    }
    if (!client)
        return;
    // Read before any box is changed: if it fails, the previous owner's code and animals stay on
    // the screen together.
    const QList<Patient> patients = Patients::ofOwner(m_db, QString::number(client->code), &failed);
    if (failed)
        return;
    m_ownerCode->setText(QString::number(client->code));
    m_firstName->setText(client->firstName);
    // clear() and the first addItem() both change the current index. Unblocked, they would call
    // listRecalls() while the codes do not yet match the entries; the one call below, after the
    // loop, takes their place.
    const QSignalBlocker blocker(m_patient);
    m_patient->clear();
    m_patientCodes.clear();
    for (const Patient &patient : patients) {
        m_patient->addItem(patient.species.isEmpty() ? patient.name
                                                     : patient.name + QStringLiteral(" (") +
                                                           patient.species + QLatin1Char(')'));
        // Added in step with the entry above: the animal at index 2 of the box has its code at
        // index 2 here.
        m_patientCodes.append(patient.code);
    }
    listRecalls();
    if (patients.isEmpty()) {
        Messages::notice(QStringLiteral("Il cliente non ha animali registrati"));
        Messages::beep();
    }
}

void Richiami::listRecalls()
{
    m_recalls->clear();
    const int index = m_patient->currentIndex();
    // The index is -1 when the box has no entries. The list was cleared first, so it then stays
    // empty instead of showing the previous animal's recalls.
    if (index < 0 || index >= m_patientCodes.size())
        return;
    bool failed = false;
    const QList<Recall> recalls = Recalls::ofPatient(m_db, m_patientCodes[index], &failed);
    std::vector<QStringList> rows;
    // Given from the last due to the first: the list shows the earliest at the top.
    for (qsizetype i = recalls.size() - 1; i >= 0; --i) {
        const Recall &recall = recalls.at(i);
        // Day and channel share one cell, the channel in brackets as in "(SMS)"; a recall with no
        // notice yet gets a blank cell rather than empty brackets.
        const QString last =
            recall.lastNotice.isEmpty()
                ? QString()
                : recall.lastNotice + QStringLiteral(" (") + recall.lastChannel + QLatin1Char(')');
        // The order is the one of the columns, and other methods read by position: kind at 0,
        // description at 1, due day at 2, state at 3. The code goes last, at 6, where
        // selectedRecall() looks for it.
        rows.push_back({recall.kind, recall.description, recall.due, recall.state,
                        QString::number(recall.notices), last, QString::number(recall.code)});
    }
    m_recalls->showRows(std::move(rows));
}

void Richiami::dueIn(int months)
{
    // addMonths() keeps to the end of a shorter month: one month from 31 January is the last day
    // of February, not a day in March.
    m_due->setText(ShortDate::format(Clock::today().addMonths(months)));
}

void Richiami::save()
{
    // The checks run from the top of the form down. The first one that fails puts the focus on its
    // box and ends the save, so nothing is written until they have passed.
    if (Validation::isBlank(m_ownerCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        m_surname->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }
    const int index = m_patient->currentIndex();
    // Also guards the lookup in m_patientCodes further down: an owner without animals leaves the
    // index at -1.
    if (index < 0 || index >= m_patientCodes.size()) {
        Messages::error(QStringLiteral("Scegliere l'Animale"));
        m_patient->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }
    if (!Validation::require(m_due, QStringLiteral("Inserire la data di Scadenza"), Beep::Yes))
        return;
    // A blank date was caught just above; this stops text that is there but cannot be read as a
    // day.
    if (!Recalls::dayOf(m_due->text()).isValid()) {
        Messages::error(QStringLiteral("Data di Scadenza non valida: scriverla come gg/mm/aa"));
        m_due->setFocus(Qt::OtherFocusReason);
        m_due->selectAll();
        Messages::beep();
        return;
    }
    // A description of exactly the maximum length still passes.
    if (m_description->text().size() > Recalls::DescriptionLength) {
        Messages::error(QStringLiteral("Descrizione troppo lunga: al massimo %1 caratteri")
                            .arg(Recalls::DescriptionLength));
        m_description->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }
    Recall recall;
    recall.patientCode = m_patientCodes[index];
    recall.ownerCode = ClientLookup::codeOf(m_ownerCode->text());
    recall.kind = m_kind->currentText();
    recall.description = m_description->text();
    // The text goes in as typed; dayOf() above served to check it.
    recall.due = m_due->text();
    recall.note = m_note->text();
    const Connection fresh;
    // A negative result means that the insert failed. The boxes are left as they are and no
    // confirmation is shown.
    if (Recalls::insert(fresh, recall) < 0)
        return;
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
    listRecalls();
}

// Gives 0, after telling the user, when no row is selected. Callers must test for it before they
// use the code or call selectedRecallName().
qint64 Richiami::selectedRecall() const
{
    const int row = m_recalls->selectedRow();
    if (row < 0) {
        Messages::error(QStringLiteral("Selezionare un Richiamo dalla lista"));
        return 0;
    }
    return m_recalls->text(row, 6).toLongLong();
}

// Needs a selected row, which selectedRecall() has checked by the time it is called. Kind
// "Vaccino" with description "Rabbia" gives "Vaccino Rabbia"; a blank description adds no trailing
// space.
QString Richiami::selectedRecallName() const
{
    const int row = m_recalls->selectedRow();
    QString name = m_recalls->text(row, 0);
    if (const QString description = m_recalls->text(row, 1).trimmed(); !description.isEmpty())
        name += QLatin1Char(' ') + description;
    // One arg() call with three values fills the places in a single pass, so a "%1" typed in a
    // description is not taken for a place to fill.
    return QStringLiteral("il richiamo %1 del %2 di %3")
        .arg(name, m_recalls->text(row, 2), m_patient->currentText());
}

void Richiami::markDone()
{
    const qint64 code = selectedRecall();
    if (code == 0)
        return;
    // Tested on the state as listed, which can be older than the database; the result of
    // Recalls::markDone() below covers a change made since then.
    if (const QString state = m_recalls->text(m_recalls->selectedRow(), 3);
        !Recalls::isOpen(state)) {
        Messages::error(QStringLiteral("Il Richiamo scelto è già %1").arg(state));
        return;
    }
    // The second place is filled with nothing when the box is not ticked, and the question then
    // speaks of the chosen recall alone.
    if (!Messages::ask(QStringLiteral("Segnare come eseguito %1%2?")
                           .arg(selectedRecallName(), m_next->isChecked()
                                                          ? QStringLiteral(" e programmare il "
                                                                           "successivo")
                                                          : QString())))
        return;
    const Connection fresh;
    // Negative means failure and a positive value that a following recall was scheduled. Zero is
    // read together with the tick box: expected when no next recall was asked for, a sign that the
    // recall was no longer open when one was.
    const qint64 next = Recalls::markDone(fresh, code, m_next->isChecked());
    if (next < 0)
        return;
    // Done meanwhile on another desk: nothing was written.
    if (next == 0 && m_next->isChecked()) {
        listRecalls();
        Messages::error(QStringLiteral("Il Richiamo scelto non è più da eseguire"));
        return;
    }
    Messages::confirmation(next > 0 ? QStringLiteral("Aggiornamento effettuato: programmato il "
                                                     "richiamo successivo")
                                    : QStringLiteral("Aggiornamento effettuato"));
    listRecalls();
}

void Richiami::cancel()
{
    const qint64 code = selectedRecall();
    if (code == 0)
        return;
    // The question names the recall from the selected row, so it has to come before the list is
    // loaded again.
    if (!Messages::ask(QStringLiteral("Annullare %1?").arg(selectedRecallName())))
        return;
    const Connection fresh;
    if (Recalls::setState(fresh, code, Recalls::Cancelled) == Outcome::Failed)
        return;
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
    listRecalls();
}
