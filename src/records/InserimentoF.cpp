/*
 * Records the sale of a drug to a client found by surname. The constructor builds the boxes and
 * hooks the catalogue to the drug name; search() then leaves the client's code and a found flag,
 * without which save() refuses to go on. The drug code box decides how the sale is stored: empty
 * means a plain sale of free text, filled means a pack sold from the stock. Typed values stay text
 * all the way to the store.
 */
#include "records/InserimentoF.h"

#include "core/Money.h"
#include "core/stores/Clients.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugSales.h"
#include "core/stores/DrugStock.h"
#include "records/BoldHeading.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/SurnameBox.h"
#include "ui/Validation.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

InserimentoF::InserimentoF()
    : Screen(QStringLiteral("InserimentoF"), QStringLiteral("Inserimento Farmaci"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    Form::Builder form(this);
    form.add(boldHeading(QStringLiteral("Farmaci")));
    // The box names tie the layout to the control() lookups below and in save(): a box renamed
    // here must be renamed there too.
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

    // The lookups by name need the boxes to exist, so they follow the layout; offerCatalogue()
    // comes last because it uses m_drugName and m_drugCode.
    m_drugName = control<QLineEdit>(QStringLiteral("Text1"));
    m_quantity = control<QLineEdit>(QStringLiteral("Text2"));
    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
    m_clientCodeBox = control<QLineEdit>(QStringLiteral("Text9"));
    m_drugCode = control<QLineEdit>(QStringLiteral("Text10"));
    offerCatalogue();
}

void InserimentoF::offerCatalogue()
{
    bool failed = false;
    const std::vector<std::pair<QString, QString>> choices = DrugCatalogue::choices(m_db, &failed);
    // Without choices the name box gets no completer and the code box stays empty, so save() takes
    // the plain insert.
    if (failed || choices.empty())
        return;
    QStringList shown;
    for (const auto &[text, aic] : choices) {
        shown << text;
        // The completer hands over only the chosen text, and this map turns it back into the
        // pack's code.
        m_catalogue.insert(text, aic);
    }
    auto *completer = new QCompleter(shown, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The typed letters may stand anywhere in a choice: "cill" finds "Amoxicillina".
    completer->setFilterMode(Qt::MatchContains);
    m_drugName->setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) { m_drugCode->setText(m_catalogue.value(text)); });
    // Typed over, the name is free text again, as every sale was before the catalogue.
    connect(m_drugName, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A text outside the catalogue gives an empty value here, which differs from the code and
        // clears it. Deleting one letter of a chosen name drops the code, and typing the letter
        // back does not restore it: the pack must be chosen again.
        if (!m_drugCode->text().isEmpty() && m_catalogue.value(text) != m_drugCode->text())
            m_drugCode->clear();
    });
}

void InserimentoF::search()
{
    // The box shows the stored form of the surname while it is searched; it keeps it when no
    // client is found.
    SurnameBox::StorageForm storageForm(m_surname);
    bool failed = false;
    // An empty result has two meanings, and failed tells them apart: a database error ends the
    // search with no notice from here, a plain miss is told to the user.
    const std::optional<Client> client = Clients::bySurname(m_db, m_surname->text(), &failed);
    if (failed) {
        storageForm.keep();
        return;
    }
    if (!client) {
        storageForm.keep();
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
        return;
    }
    m_clientCode = client->code;
    m_clientFound = true;
    m_clientCodeBox->setText(QString::number(m_clientCode));
    m_firstName->setText(client->firstName);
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
    // Quantity and price are numbers, kept as typed.
    const struct
    {
        QLineEdit *box;
        QString message;
    } numbers[] = {
        {m_quantity, QStringLiteral("Quantità Venduta non valida: scrivere un numero, per "
                                    "esempio 2")},
        {control<QLineEdit>(QStringLiteral("Text4")),
         QStringLiteral("Prezzo non valido: scrivere un numero, per esempio 12,50")},
    };
    for (const auto &number : numbers) {
        // A blank price passes and is stored blank; a blank quantity was already refused above.
        if (!Validation::isBlank(number.box->text()) && !Money::parse(number.box->text())) {
            Messages::error(number.message);
            number.box->setFocus(Qt::OtherFocusReason);
            number.box->selectAll();
            Messages::beep();
            return;
        }
    }

    // The values follow the order of DrugSale's members, so a change of that order must be made
    // here as well.
    const DrugSale sale{m_drugName->text(), m_quantity->text(),
                        control<QLineEdit>(QStringLiteral("Text3"))->text(),
                        control<QLineEdit>(QStringLiteral("Text4"))->text(), m_clientCode};
    const Connection fresh;
    if (m_drugCode->text().isEmpty()) {
        // A negative result means nothing was stored: leaving before inputSaved() keeps the input
        // marked as unsaved, so closing still asks.
        if (DrugSales::insert(fresh, sale) < 0)
            return;
    } else {
        const DrugStock::Recorded sold = DrugStock::sell(fresh, sale, m_drugCode->text());
        // A refusal with a text is told to the user, who is sent back to the quantity; one without
        // a text just ends the save.
        if (!sold.ok()) {
            if (!sold.refusal.isEmpty()) {
                Messages::error(sold.refusal);
                m_quantity->setFocus(Qt::OtherFocusReason);
                Messages::beep();
            }
            return;
        }
    }
    inputSaved();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
