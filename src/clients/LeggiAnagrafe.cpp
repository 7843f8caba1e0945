/*
 * Shows one client's data and the patients that belong to it. A search looks for a company when
 * only the surname is given and for a person when the first name is there too, then fills the
 * boxes and uses the client's code to list the patients. Every step can end the search, so the
 * patient list is emptied at the start and filled last. The data boxes can be typed in, but
 * nothing typed there is written to the database.
 */
#include "clients/LeggiAnagrafe.h"

#include "core/stores/Clients.h"
#include "core/stores/Companies.h"
#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

LeggiAnagrafe::LeggiAnagrafe()
    : Screen(QStringLiteral("LeggiAnagrafe"), QStringLiteral("Leggi Anagrafe"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici"),
                 {
                     {"Cognome\nRagione", "Text1", Kind::Line, {}, {}, true},
                     {"Nome", "Text2", Kind::Line, {}, {}, true},
                     {"Città", "Text3"},
                     {"Provincia", "Text4"},
                     {"CAP", "Text5"},
                     {"Indirizzo", "Text6"},
                     {"Nato a", "Text7"},
                     {"Sesso", "Text9"},
                     {"Tipo Persona", "Text8"},
                     {"Partita IVA", "Text18"},
                     {"Codice Fiscale", "Text19"},
                 },
                 2);
    form.section(QStringLiteral("Recapiti"),
                 {
                     {"Tel. Abit.", "Text10"},
                     {"Tel. Secondario", "Text14"},
                     {"e-mail", "Text13"},
                     {"Cellulare", "Text12"},
                 },
                 2);
    form.section(QStringLiteral("Informazioni Generali"),
                 {
                     {"Registrato da", "Text15"},
                     {"Registrato il", "Text16"},
                     {"Codice Cliente", "Text17"},
                 },
                 2);
    // The client code is set by search() alone; a typed one would have no effect, since the search
    // goes by surname and first name.
    Sections::disable(this, {"Text17"});

    m_patients = new ResultList(QStringLiteral("ListView1"));
    m_patients->setColumns({
        {QStringLiteral("Nome"), 1900},
        {QStringLiteral("Specie"), 1400},
        {QStringLiteral("Razza"), 1400},
        {QStringLiteral("Sesso"), 1400},
        {QStringLiteral("Età"), 1400},
        {QStringLiteral("Peso"), 1400},
    });
    form.add(m_patients);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Dettaglio Soggetto")),
            &QPushButton::clicked, this, &LeggiAnagrafe::search);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // Both boxes are created by the form above, so they can be looked up by name only from here
    // on.
    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
}

void LeggiAnagrafe::search()
{
    using Validation::Beep;
    // Emptied first, so that no early return leaves the patients of an earlier client on the
    // screen.
    m_patients->clear();
    if (!Validation::require(m_surname, QStringLiteral("Inserire Cognome"), Beep::No))
        return;
    bool failed = false;
    std::optional<Client> client;
    if (Validation::isBlank(m_firstName->text())) {
        // A company is found by its name alone; without one, the first name is asked for.
        client = Companies::first(m_db, m_surname->text(), &failed);
        // The failure has to be tested before the empty client: after a failed read the client is
        // empty too, and the user would be asked for a first name although the company may well
        // exist.
        if (failed)
            return;
        if (!client) {
            // The first name is known to be blank here, so the call serves to ask for it, and the
            // search ends whatever it returns. "Nessun Cliente trovato" is thus kept for searches
            // with both names.
            Validation::require(m_firstName, QStringLiteral("Inserire Nome"), Beep::No);
            return;
        }
    } else {
        client = Clients::byName(m_db, m_surname->text(), m_firstName->text(), &failed);
    }
    // Serves the search by both names; the company branch has already returned on its own failure.
    if (failed)
        return;
    if (!client) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        return;
    }
    // The surname box keeps what was typed; every other box shows the stored client.
    Sections::showRow(this, *client,
                      {
                          {"Text2", &Client::firstName},
                          {"Text3", &Client::city},
                          {"Text4", &Client::province},
                          {"Text5", &Client::postCode},
                          {"Text6", &Client::address},
                          {"Text7", &Client::birthPlace},
                          {"Text9", &Client::sex},
                          {"Text8", &Client::personType},
                          {"Text18", &Client::vatNumber},
                          {"Text19", &Client::taxCode},
                          {"Text10", &Client::homePhone},
                          {"Text14", &Client::otherPhone},
                          {"Text13", &Client::email},
                          {"Text12", &Client::mobilePhone},
                          {"Text15", &Client::registeredBy},
                          {"Text16", &Client::registeredOn},
                      });
    const QString code = QString::number(client->code);
    // The code is not in the table above because it is a number, not a text field of the client.
    // The same string then selects the patients by owner.
    control<QLineEdit>(QStringLiteral("Text17"))->setText(code);

    std::unique_ptr<ListRows> patients = Patients::ofOwnerRows(code);
    // Null means that the patients could not be read, so nothing is said about their number; the
    // notice below is for a client whose list was read and is empty. In both cases the client's
    // data stay in the boxes.
    if (!patients)
        return;
    if (m_patients->showRows(std::move(patients)) == 0)
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
}
