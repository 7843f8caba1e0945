/*
 * Enters a new patient tied to an existing client. The owner is searched by surname and first
 * name, which puts the client's code in a disabled box; saving then requires that code, gathers
 * the boxes into one Patient and inserts it. The code box is the link between the two steps, so
 * saving with no owner found is refused.
 */
#include "patients/InserimentoP.h"

#include "clients/ClientLookup.h"
#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Picture.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

InserimentoP::InserimentoP()
    : Screen(QStringLiteral("InserimentoP"), QStringLiteral("Inserimento Paziente"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici Paziente"),
                 {
                     {"Nome", "Text1"},
                     {"Specie", "Combo2", Kind::Combo, "Cane", {"Cane", "Gatto", "Altro"}},
                     {"Razza", "Text3"},
                     {"Sesso", "Combo1", Kind::Combo, "Maschio", {"Maschio", "Femmina", "Neutro"}},
                     {"Età", "Text5", Kind::Line, "0"},
                     {"Peso", "Text6", Kind::Line, "0"},
                     {"Numero tatuaggio", "Text11"},
                     {"Numero Microchip", "Text12"},
                     {"Data Inserimento", "Text13", Kind::Line, Form::Today},
                     {"Codice Paziente", "Text10"},
                 },
                 2);
    QGroupBox *owner = form.section(QStringLiteral("Dati Anagrafici Cliente"),
                                    {
                                        {"Cognome", "Text7", Kind::Line, {}, {}, true},
                                        {"Nome", "Text8", Kind::Line, {}, {}, true},
                                        {"Codice Cliente", "Text9"},
                                    },
                                    2);
    // Neither code is typed by the user: the owner's comes from findOwner(), and save() does not
    // read the patient's.
    Sections::disable(this, {"Text10", "Text9"});
    connect(
        Sections::addButton(owner, QStringLiteral("Command3"), QStringLiteral("Ricerca Soggetto")),
        &QPushButton::clicked, this, &InserimentoP::findOwner);

    auto *pictureRow = new QWidget;
    auto *pictureLayout = new QHBoxLayout(pictureRow);
    // The stretch takes the spare width and pushes the picture to the far end of the row.
    pictureLayout->addStretch();
    pictureLayout->addWidget(
        Picture::fromProgramFolder(QStringLiteral("Picture1"), QStringLiteral("animali.jpg")));
    form.add(pictureRow);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserimentoP::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // control() looks boxes up by name, so these lines must follow the form sections that create
    // them.
    m_ownerSurname = control<QLineEdit>(QStringLiteral("Text7"));
    m_ownerName = control<QLineEdit>(QStringLiteral("Text8"));
    m_ownerCode = control<QLineEdit>(QStringLiteral("Text9"));
}

void InserimentoP::findOwner()
{
    using Validation::Beep;
    if (!Validation::require({{m_ownerSurname, QStringLiteral("Inserire Cognome Cliente")},
                              {m_ownerName, QStringLiteral("Inserire Nome Cliente")}},
                             Beep::Yes))
        return;
    const std::optional<Client> client =
        ClientLookup::firstOrReport(m_db, m_ownerSurname->text(), m_ownerName->text());
    if (!client)
        return;
    // This code, not the names, is what save() stores. The first name box is rewritten with the
    // client's stored one, so the user sees which client was taken.
    m_ownerCode->setText(QString::number(client->code));
    m_ownerName->setText(client->firstName);
}

void InserimentoP::save()
{
    using Validation::Beep;
    // Age and weight start at "0", so they are found missing only after the user has emptied them.
    if (!Validation::require(
            {{control<QLineEdit>(QStringLiteral("Text1")), QStringLiteral("Inserire il Nome")},
             {control<QLineEdit>(QStringLiteral("Text5")), QStringLiteral("Inserire l'Età")},
             {control<QLineEdit>(QStringLiteral("Text6")), QStringLiteral("Inserire il Peso")}},
            Beep::Yes))
        return;
    // The code box cannot take the focus; the owner's surname is where the search starts.
    if (Validation::isBlank(m_ownerCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        m_ownerSurname->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }

    // Serves the line edits only; species and sex are combo boxes and are read through their own
    // type below.
    const auto text = [this](const char *name) {
        return control<QLineEdit>(QString::fromLatin1(name))->text();
    };
    Patient patient;
    patient.name = text("Text1");
    patient.species = control<QComboBox>(QStringLiteral("Combo2"))->currentText();
    patient.breed = text("Text3");
    patient.sex = control<QComboBox>(QStringLiteral("Combo1"))->currentText();
    // Age and weight go to the store as typed text; nothing here turns them into numbers.
    patient.age = text("Text5");
    patient.weight = text("Text6");
    patient.ownerCode = m_ownerCode->text();
    patient.tattoo = text("Text11");
    patient.microchip = text("Text12");
    patient.enteredOn = text("Text13");
    // The insert runs on a connection made for this save, while m_db serves the owner search.
    const Connection fresh;
    const qint64 code = Patients::insert(fresh, patient);
    // A negative code means that the insert failed. Leaving before inputSaved() keeps the typed
    // data marked as unsaved, so closing the screen still asks first.
    if (code < 0)
        return;
    inputSaved();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
