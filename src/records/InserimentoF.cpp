#include "records/InserimentoF.h"

#include "ui/Form.h"
#include "ui/Messages.h"
#include "core/Surname.h"
#include "ui/Validation.h"
#include "records/BoldHeading.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

InserimentoF::InserimentoF()
    : Screen(QStringLiteral("InserimentoF"), QStringLiteral("Inserimento Farmaci"))
{
    Form::Builder form(this);
    form.add(boldHeading(QStringLiteral("Farmaci")));
    form.fields({
        {"Nome farmaco", "Text1"},
        {"Quantità Venduta", "Text2", Kind::Line, "0"},
        {"Data Vendita", "Text3", Kind::Line, Form::Today},
        {"Prezzo", "Text4", Kind::Line, "0"},
        {"Codice Farmaco", "Text10", Kind::ReadOnly},
    });
    form.add(boldHeading(QStringLiteral("Dati Anagrafici Cliente")));
    form.fields({
        {"Cognome", "Text7"},
        {"Nome", "Text8"},
        {"Codice Cliente", "Text9", Kind::ReadOnly},
    });

    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Ricerca Soggetto")),
            &QPushButton::clicked, this, &InserimentoF::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserimentoF::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_drugName = control<QLineEdit>(QStringLiteral("Text1"));
    m_quantity = control<QLineEdit>(QStringLiteral("Text2"));
    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
    m_clientCodeBox = control<QLineEdit>(QStringLiteral("Text9"));
}

void InserimentoF::search()
{
    // The box shows the stored form of the surname while it is searched; it keeps it when no
    // client is found.
    m_surname->setText(Surname::toStorage(m_surname->text()));
    Query clients(m_db,
                  QStringLiteral("SELECT Codice_cliente, nome FROM Anagrafica WHERE %1 "
                                 "ORDER BY Codice_cliente LIMIT 1")
                      .arg(Sql::matches(QStringLiteral("cognome"), QStringLiteral(":surname"))));
    clients.bindMatch(QStringLiteral(":surname"), m_surname->text());
    if (!clients.exec())
        return;
    if (!clients.next()) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
        return;
    }
    m_clientCode = clients.value(QStringLiteral("Codice_cliente")).toLongLong();
    m_clientFound = true;
    m_clientCodeBox->setText(QString::number(m_clientCode));
    m_firstName->setText(clients.text(QStringLiteral("nome")));
    m_surname->setText(Surname::fromStorage(m_surname->text()));
}

void InserimentoF::save()
{
    if (!Validation::require({{m_drugName, QStringLiteral("Inserire il Nome farmaco")},
                              {m_quantity, QStringLiteral("Inserire la Quantità Venduta")}},
                             Beep::Yes))
        return;
    // A typed first name is no client: a sale needs a client found by the search.
    if (Validation::isBlank(m_firstName->text()) || !m_clientFound) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        m_drugName->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }

    const auto text = [this](const char *name) {
        return control<QLineEdit>(QString::fromLatin1(name))->text();
    };
    const Connection fresh;
    if (Sql::insert(fresh, QStringLiteral("Farmaci"),
                    {
                        {"Nome_farmaco", m_drugName->text()},
                        {"quantità_venduta", m_quantity->text()},
                        {"data_vendita", text("Text3")},
                        {"prezzo_di_vendita", text("Text4")},
                        {"Codice_cliente", m_clientCode},
                    }) < 0)
        return;
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
