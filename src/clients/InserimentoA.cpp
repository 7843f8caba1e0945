/*
 * Takes the data of a new client and inserts it. The choice between private and legal person
 * drives the form: it decides which boxes are required, hides the first name for a company and
 * clears what does not apply to the new choice. Saving checks the required boxes, copies all boxes
 * into a Client, has doubtful values confirmed and only then opens a connection for the insert.
 * The input counts as saved only after the insert has succeeded, so closing after a failed or
 * abandoned save still asks first.
 */
#include "clients/InserimentoA.h"

#include "clients/ClientChecks.h"
#include "core/stores/Clients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Picture.h"
#include "ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using Form::Field;
using Form::Kind;

InserimentoA::InserimentoA()
    : Screen(QStringLiteral("InserimentoA"), QStringLiteral("Inserimento Anagrafe"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici"),
                 {
                     {"Persona Fisica", "Option1", Kind::Option, "1"},
                     {"Persona Giuridica", "Option2", Kind::Option},
                     {"Cognome\nRagione", "Text1", Kind::Line, {}, {}, true},
                     {"Nome", "Text2", Kind::Line, {}, {}, true, "Label2"},
                     {"Città", "Text3"},
                     {"Provincia", "Text4"},
                     {"CAP", "Text5"},
                     {"Indirizzo", "Text6"},
                     {"Nato a", "Text7"},
                     {"Sesso", "Combo1", Kind::Combo, "Maschio", {"Maschio", "Femmina", ""}},
                     {"Partita IVA", "Text18"},
                     {"Codice Fiscale", "Text19", Kind::Line, {}, {}, true},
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
                     {"Registrato il", "Text16", Kind::Line, Form::Today},
                 },
                 2);
    auto *pictureRow = new QWidget;
    auto *pictureLayout = new QHBoxLayout(pictureRow);
    // Beside the picture, so that no box of the screen moves.
    auto *consent = new QCheckBox(QStringLiteral("Accetta i promemoria degli appuntamenti"));
    consent->setObjectName(QStringLiteral("Check1"));
    // Consent is given unless the box is unticked, which agrees with ModificaA, where only a
    // stored "no" unticks it.
    consent->setChecked(true);
    pictureLayout->addWidget(consent, 0, Qt::AlignTop);
    pictureLayout->addStretch();
    pictureLayout->addWidget(
        Picture::fromProgramFolder(QStringLiteral("Picture1"), QStringLiteral("sv.gif")));
    form.add(pictureRow);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserimentoA::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // The look-ups go by object name and so must follow the building of the form; the two choose
    // methods below use these pointers.
    m_privatePerson = control<QRadioButton>(QStringLiteral("Option1"));
    m_legalPerson = control<QRadioButton>(QStringLiteral("Option2"));
    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
    m_firstNameLabel = control<QLabel>(QStringLiteral("Label2"));
    m_vatNumber = control<QLineEdit>(QStringLiteral("Text18"));
    m_taxCode = control<QLineEdit>(QStringLiteral("Text19"));
    m_sex = control<QComboBox>(QStringLiteral("Combo1"));

    connect(m_privatePerson, &QRadioButton::clicked, this, &InserimentoA::choosePrivatePerson);
    connect(m_legalPerson, &QRadioButton::clicked, this, &InserimentoA::chooseLegalPerson);
    // The clicked signal is not emitted while the form is built, so the state that goes with the
    // preselected "Persona Fisica" is set by a direct call.
    choosePrivatePerson();
}

// Makes the tax code and the first name required and drops the VAT number, so that one typed while
// "Persona Giuridica" was chosen is not saved with a private person.
void InserimentoA::choosePrivatePerson()
{
    Form::setRequired(m_taxCode, true);
    Form::setRequired(m_vatNumber, false);
    m_vatNumber->clear();
    m_firstName->setVisible(true);
    m_firstNameLabel->setVisible(true);
    Form::setRequired(m_firstName, true);
}

// The first name is cleared as well as hidden because save() reads its box whether visible or not;
// a name left there would be stored with the company. The tax code is cleared for the same reason,
// though its box stays visible and may be filled in again.
void InserimentoA::chooseLegalPerson()
{
    Form::setRequired(m_vatNumber, true);
    m_firstName->clear();
    m_firstName->setVisible(false);
    m_firstNameLabel->setVisible(false);
    Form::setRequired(m_taxCode, false);
    m_taxCode->clear();
}

void InserimentoA::save()
{
    using Validation::Beep;
    const bool privatePerson = m_privatePerson->isChecked();
    if (!Validation::require(m_surname, QStringLiteral("Inserire il Cognome"), Beep::Yes))
        return;
    // The surname is needed for both kinds of person, the rest depends on the choice. A private
    // person needs first name and tax code, a company only the VAT number; asking a company for
    // the first name would point to a hidden box.
    if (privatePerson &&
        !Validation::require({{m_firstName, QStringLiteral("Inserire il Nome")},
                              {m_taxCode, QStringLiteral("Inserire il Codice Fiscale")}},
                             Beep::Yes))
        return;
    if (!privatePerson &&
        !Validation::require(m_vatNumber, QStringLiteral("Inserire la Partita IVA"), Beep::Yes))
        return;

    const auto text = [this](const char *name) {
        return control<QLineEdit>(QString::fromLatin1(name))->text();
    };
    Client client;
    client.personType = privatePerson ? QStringLiteral("Fisica") : QStringLiteral("Giuridica");
    client.surname = m_surname->text();
    client.firstName = m_firstName->text();
    client.city = text("Text3");
    client.province = text("Text4");
    client.postCode = text("Text5");
    client.address = text("Text6");
    client.birthPlace = text("Text7");
    client.sex = m_sex->currentText();
    client.vatNumber = m_vatNumber->text();
    client.taxCode = m_taxCode->text();
    // The box numbers do not follow the order of the fields: the second phone is Text14, the
    // mobile Text12 and the e-mail Text13. They have to match the names given in the "Recapiti"
    // section above.
    client.homePhone = text("Text10");
    client.otherPhone = text("Text14");
    client.mobilePhone = text("Text12");
    client.email = text("Text13");
    client.registeredBy = text("Text15");
    client.registeredOn = text("Text16");
    // Consent is stored as the text "si" or "no", the same words that ModificaA writes and
    // compares with.
    client.messageConsent = control<QCheckBox>(QStringLiteral("Check1"))->isChecked()
                                ? QStringLiteral("si")
                                : QStringLiteral("no");
    // When this returns false the save stops before the database is touched, and the boxes keep
    // what was typed.
    if (!ClientChecks::confirmMalformed(this, client))
        return;
    const Connection fresh;
    const qint64 code = Clients::insert(fresh, client);
    // A negative code means that nothing was inserted. Returning here skips inputSaved(), so the
    // typed data still count as unsaved.
    if (code < 0)
        return;
    inputSaved();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
