/*
 * Finds clients by surname and first name, or companies by surname alone, and lets a derived
 * screen work on the one chosen. A search fills the list; the detail step then takes the code from
 * the selected line, reads that client again from the database and fills the boxes through one
 * shared table. Its code is kept in m_shownClient before the derived screen is told through
 * clientShown(). Failures and empty results end a step early, leaving the boxes and the remembered
 * client as they were.
 */
#include "clients/ClientPanel.h"

#include "clients/ClientLookup.h"
#include "core/stores/Companies.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

const QList<Sections::BoxField<Client>> &ClientPanel::detailBoxes()
{
    // The table serves both directions: showDetail() fills the boxes from it and
    // ModificaA::modify() reads them back through it. As modify() starts from an empty Client, a
    // field dropped from here would reach the update without its stored value.
    static const QList<Sections::BoxField<Client>> boxes = {
        {"Text12", &Client::surname},      {"Text20", &Client::firstName},
        {"Text3", &Client::city},          {"Text4", &Client::province},
        {"Text5", &Client::postCode},      {"Text6", &Client::address},
        {"Text2", &Client::birthPlace},    {"Text10", &Client::sex},
        {"Text1", &Client::personType},    {"Text18", &Client::vatNumber},
        {"Text19", &Client::taxCode},      {"Text11", &Client::homePhone},
        {"Text15", &Client::otherPhone},   {"Text13", &Client::mobilePhone},
        {"Text14", &Client::email},        {"Text16", &Client::registeredBy},
        {"Text17", &Client::registeredOn},
    };
    return boxes;
}

// Builds the search frame, the list and the detail boxes in that order. A derived screen adds its
// own controls to m_form afterwards, so they follow the panel's.
ClientPanel::ClientPanel(const QString &name, const QString &title, Detail detail)
    : Screen(name, title), m_form(this)
{
    QGroupBox *searchBox = m_form.section(QStringLiteral("Dati Anagrafici Cliente"),
                                          {
                                              {"Cognome", "Text7", Kind::Line, {}, {}, true},
                                              {"Nome", "Text8", Kind::Line, {}, {}, true},
                                          },
                                          2);
    connect(Sections::addButton(searchBox, QStringLiteral("Command3"),
                                QStringLiteral("Ricerca Soggetto")),
            &QPushButton::clicked, this, &ClientPanel::search);

    m_clients = new ResultList(QStringLiteral("ListView1"));
    m_clients->setColumns({
        {QStringLiteral("Codice Cliente"), 2900},
        {QStringLiteral("Cognome Cliente"), 2400},
        {QStringLiteral("Nome Cliente"), 2400},
    });
    QGroupBox *listBox = Sections::listSection(QStringLiteral("Elenco Clienti"), m_clients);
    connect(Sections::addButton(listBox, QStringLiteral("Command1"), QStringLiteral("Dettaglio")),
            &QPushButton::clicked, this, &ClientPanel::showDetail);
    m_form.add(listBox);

    m_form.fields(
        {
            {"Cognome", "Text12"},
            {"Nome", "Text20"},
            {"Città", "Text3"},
            {"Provincia", "Text4"},
            {"CAP", "Text5"},
            {"Indirizzo", "Text6"},
            {"Nato a", "Text2"},
            {"Sesso", "Text10"},
            {"Tipo Persona", "Text1"},
            {"Partita IVA", "Text18"},
            {"Codice Fiscale", "Text19"},
            {"Tel. Abit.", "Text11"},
            {"Tel. Secondario", "Text15"},
            {"Cellulare", "Text13"},
            {"e-mail", "Text14"},
            {"Registrato da", "Text16"},
            {"Registrato il", "Text17"},
        },
        2);
    // Boxes are looked up by object name, so this has to come after the fields are built. The
    // read-only form disables every box of the shared table, so a box added there is covered too.
    if (detail == Detail::Editable) {
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text12")), Sections::Red);
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text20")), Sections::Red);
    } else {
        QList<const char *> names;
        for (const Sections::BoxField<Client> &box : detailBoxes())
            names << box.box;
        Sections::disable(this, names);
    }

    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
}

void ClientPanel::search()
{
    using Validation::Beep;
    // Emptied before any check, so that a search that stops early leaves no lines of the previous
    // one to choose from.
    m_clients->clear();
    if (!Validation::require(m_surname, QStringLiteral("Inserire il Cognome"), Beep::Yes))
        return;
    std::unique_ptr<ListRows> clients;
    if (Validation::isBlank(m_firstName->text())) {
        // A company is found by its name alone; without one, the first name is asked for.
        clients = Companies::byNameRows(m_surname->text());
        // An empty result and a null one part here: only a search that ran and found no company
        // asks for the first name. A null pointer falls through to the check below and ends the
        // search there.
        if (clients && clients->size() == 0 &&
            !Validation::require(m_firstName, QStringLiteral("Inserire il Nome"), Beep::Yes))
            return;
    } else {
        clients = Clients::byNameRows(m_surname->text(), m_firstName->text());
    }
    if (!clients)
        return;
    const int found = m_clients->showRows(std::move(clients));
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessun Soggetto trovato"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The boxes take the first client found, shown on the bottom line.
    m_surname->setText(m_clients->text(found - 1, 1));
    // Rows count from 0, so with three clients found the bottom line is row 2. Column 0 holds the
    // code, hence 1 for the surname and 2 for the first name.
    m_firstName->setText(m_clients->text(found - 1, 2));
}

std::optional<qint64> ClientPanel::selectedClient()
{
    if (m_clients->selectedRow() < 0) {
        reportNoSelection();
        return std::nullopt;
    }
    // Text that is no number gives 0, a code no client has, so selectedClientRow() then ends with
    // the missing-client notice.
    return ClientLookup::codeOf(m_clients->selectedText(0));
}

std::optional<Client> ClientPanel::selectedClientRow()
{
    const std::optional<qint64> code = selectedClient();
    if (!code)
        return std::nullopt;
    // An empty optional can mean a failed read or a client deleted since the search. The flag
    // tells them apart, so that a database failure is not announced as a missing client.
    bool failed = false;
    const std::optional<Client> client = Clients::byCode(m_db, *code, &failed);
    if (failed)
        return std::nullopt;
    if (!client)
        reportMissingClient();
    return client;
}

void ClientPanel::reportNoSelection()
{
    Messages::notice(QStringLiteral("Selezionare il Soggetto dalla Lista"));
    m_surname->setFocus(Qt::OtherFocusReason);
}

void ClientPanel::reportMissingClient()
{
    Messages::notice(QStringLiteral("Nessun Soggetto Trovato"));
    m_surname->setFocus(Qt::OtherFocusReason);
}

void ClientPanel::showDetail()
{
    const std::optional<Client> client = selectedClientRow();
    if (!client)
        return;
    Sections::showRow(this, *client, detailBoxes());
    // Kept apart from the list's selection: ModificaA::modify() stores to this code, so the boxes
    // and the client they belong to stay paired even when another line is selected later.
    m_shownClient = client->code;
    clientShown(*client);
}
