#include "clients/ClientPanel.h"

#include "clients/ClientLookup.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "core/Surname.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

const QList<Sections::BoxColumn> &ClientPanel::detailBoxes()
{
    static const QList<Sections::BoxColumn> boxes = {
        {"Text12", "cognome"},
        {"Text20", "nome"},
        {"Text3", "citta"},
        {"Text4", "provincia"},
        {"Text5", "cap"},
        {"Text6", "indirizzo"},
        {"Text2", "nato_a"},
        {"Text10", "sesso"},
        {"Text1", "tipo_persona"},
        {"Text18", "partita_iva"},
        {"Text19", "codice_fiscale"},
        {"Text11", "tel_abitazione"},
        {"Text15", "tel_secondario"},
        {"Text13", "tel_cellulare"},
        {"Text14", "e_mail"},
        {"Text16", "registrato_da"},
        {"Text17", "registrato_il"},
    };
    return boxes;
}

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
    if (detail == Detail::Editable) {
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text12")), Sections::Red);
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text20")), Sections::Red);
    } else {
        QList<const char *> names;
        for (const Sections::BoxColumn &box : detailBoxes())
            names << box.box;
        Sections::disable(this, names);
    }

    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
}

void ClientPanel::search()
{
    using Validation::Beep;
    m_clients->clear();
    if (!Validation::require({{m_surname, QStringLiteral("Inserire il Cognome")},
                              {m_firstName, QStringLiteral("Inserire il Nome")}},
                             Beep::Yes))
        return;

    Query query = ClientLookup::byName(m_db, m_surname->text(), m_firstName->text());
    if (!query.exec())
        return;
    QStringList first;
    const int found = m_clients->fill(query, [&first](const Query &row) {
        QStringList line{row.text(QStringLiteral("Codice_cliente")),
                         Surname::fromStorage(row.text(QStringLiteral("cognome"))),
                         row.text(QStringLiteral("nome"))};
        if (first.isEmpty())
            first = line;
        return line;
    });
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessun Soggetto trovato"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_surname->setText(first.at(1));
    m_firstName->setText(first.at(2));
}

std::optional<qint64> ClientPanel::selectedClient()
{
    if (m_clients->selectedRow() < 0) {
        reportNoSelection();
        return std::nullopt;
    }
    return ClientLookup::codeOf(m_clients->selectedText(0));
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
    const std::optional<qint64> code = selectedClient();
    if (!code)
        return;
    Query client = ClientLookup::byCode(m_db, *code);
    if (!client.exec())
        return;
    if (!client.next()) {
        reportMissingClient();
        return;
    }
    Sections::showRow(this, client, detailBoxes());
    m_shownClient = *code;
}
