/*
 * Lists the stored clients in one wide table, without search boxes or detail. The list stays empty
 * until "Lista Clienti" is pressed, and each press reads the clients again, so a second press
 * shows changes made in the meantime.
 */
#include "clients/ListaA.h"

#include "core/stores/Clients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"

#include <QGroupBox>
#include <QPushButton>

ListaA::ListaA() : Screen(QStringLiteral("ListaA"), QStringLiteral("Lista Clienti"))
{
    Form::Builder form(this);
    m_clients = new ResultList(QStringLiteral("ListView1"));
    m_clients->setColumns({
        {QStringLiteral("Codice Cliente"), 1900},
        {QStringLiteral("Cognome Cliente"), 2900},
        {QStringLiteral("Nome Cliente"), 2400},
        {QStringLiteral("Città"), 2400},
        {QStringLiteral("Provincia"), 2400},
        {QStringLiteral("CAP"), 2400},
        {QStringLiteral("Indirizzo"), 2400},
        {QStringLiteral("Tel Abitazione"), 2400},
        {QStringLiteral("Tel Cellulare"), 2400},
        {QStringLiteral("E-mail"), 2400},
        {QStringLiteral("Partita IVA"), 2400},
        {QStringLiteral("Codice Fiscale"), 2400},
        {QStringLiteral("Registarto da"), 2400},
    });
    form.add(Sections::listSection(QStringLiteral("Elenco Clienti"), m_clients));
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Lista Clienti")),
            &QPushButton::clicked, this, &ListaA::list);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    resize(1000, 600);
}

void ListaA::list()
{
    // The old lines go before the read, so after a failure the list is empty instead of showing
    // data that may be out of date.
    m_clients->clear();
    // The surname is listed as stored, underscores and all.
    std::unique_ptr<ListRows> rows = Clients::listRows();
    // A null result ends here without the notice, which is meant for a read that worked and gave
    // no rows.
    if (!rows)
        return;
    if (m_clients->showRows(std::move(rows)) == 0)
        Messages::notice(QStringLiteral("Nessuna Cliente trovato"));
}
