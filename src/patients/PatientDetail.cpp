/*
 * Provides the search, list and detail flow that its derived screens complete. A click on the
 * search button empties the list and runs the derived search(), which hands its result to
 * listPatients(). showDetail() then takes the owner's code from the first column of the chosen
 * line, loads that client and looks up the patient by the name in the search box. It fills the
 * boxes through patientBoxes() and records the patient's code in m_shownPatient for later use.
 */
#include "patients/PatientDetail.h"

#include "clients/ClientLookup.h"
#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

// One table serves both directions: showDetail() writes the boxes from it and ModificaP reads them
// back through it. A new detail field belongs here as well as in the form section, or it will be
// neither shown nor stored.
const QList<Sections::BoxField<Patient>> &PatientDetail::patientBoxes()
{
    static const QList<Sections::BoxField<Patient>> boxes = {
        {"Text1", &Patient::name},       {"Text6", &Patient::species},
        {"Text3", &Patient::breed},      {"Text7", &Patient::sex},
        {"Text5", &Patient::age},        {"Text4", &Patient::weight},
        {"Text8", &Patient::tattoo},     {"Text9", &Patient::microchip},
        {"Text13", &Patient::enteredOn},
    };
    return boxes;
}

PatientDetail::PatientDetail(const QString &name, const QString &title,
                             const QList<Form::Field> &searchFields, Boxes boxes)
    : Screen(name, title), m_form(this)
{
    // The last argument follows the number of search fields: RicercaP has one and gets 1,
    // ModificaP has three and gets 2.
    QGroupBox *searchBox = m_form.section(QStringLiteral("Dati Paziente"), searchFields,
                                          searchFields.size() > 1 ? 2 : 1);
    connect(Sections::addButton(searchBox, QStringLiteral("Command2"),
                                QStringLiteral("Ricerca Paziente")),
            &QPushButton::clicked, this, [this] {
                // Cleared before search() because the overrides return early on blank boxes or
                // failed reads, and old results must not remain. The virtual call happens on a
                // click, when the derived object is complete.
                m_patients->clear();
                search();
            });

    m_patients = new ResultList(QStringLiteral("ListView1"));
    // The order must match the lines built in listPatients(), and the owner's code must stay in
    // column 0, where showDetail() looks for it.
    m_patients->setColumns({
        {QStringLiteral("Codice Cliente"), 1900},
        {QStringLiteral("Nome"), 1900},
        {QStringLiteral("Specie"), 1400},
        {QStringLiteral("Razza"), 1400},
        {QStringLiteral("Sesso"), 1400},
        {QStringLiteral("Età"), 1400},
        {QStringLiteral("Peso"), 1400},
    });
    QGroupBox *listBox = Sections::listSection(QStringLiteral("Elenco Pazienti"), m_patients);
    connect(Sections::addButton(listBox, QStringLiteral("Command1"),
                                QStringLiteral("Dettaglio Paziente")),
            &QPushButton::clicked, this, &PatientDetail::showDetail);
    m_form.add(listBox);

    m_form.section(QStringLiteral("Dettaglio Paziente"),
                   {
                       {"Nome", "Text1"},
                       {"Specie", "Text6"},
                       {"Codice Paziente", "Text10"},
                       {"Razza", "Text3"},
                       {"Sesso", "Text7"},
                       {"Età", "Text5"},
                       {"Peso", "Text4"},
                       {"Numero tatuaggio", "Text8"},
                       {"Numero Microchip", "Text9"},
                       {"Data Inserimento", "Text13"},
                   },
                   2);
    m_form.section(QStringLiteral("Dati Anagrafici Cliente"),
                   {
                       {"Cognome", "Text11"},
                       {"Nome", "Text12"},
                       {"Codice Cliente", "Text14"},
                   },
                   2);

    // These four are closed on either kind of screen: the patient's code and the three boxes of
    // the owner. With Boxes::ShownOnly the nine boxes of patientBoxes() join them, thirteen in
    // all.
    QList<const char *> shownOnly = {"Text10", "Text11", "Text12", "Text14"};
    if (boxes == Boxes::ShownOnly) {
        for (const Sections::BoxField<Patient> &box : patientBoxes())
            shownOnly << box.box;
    } else {
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text1")), Sections::Red);
    }
    Sections::disable(this, shownOnly);

    // Needs a Text2 among the search fields of the derived screen; search() and showDetail() both
    // read the name from it.
    m_patientName = control<QLineEdit>(QStringLiteral("Text2"));
}

int PatientDetail::listPatients(const QList<Patient> &patients,
                                const std::optional<QString> &ownerCode)
{
    std::vector<QStringList> lines;
    // A given owner's code replaces the one in each record, which suits a list that belongs to a
    // single owner.
    for (const Patient &patient : patients)
        lines.push_back({ownerCode ? *ownerCode : patient.ownerCode, patient.name, patient.species,
                         patient.breed, patient.sex, patient.age, patient.weight});
    return m_patients->showRows(std::move(lines));
}

int PatientDetail::listPatients(std::unique_ptr<ListRows> lines)
{
    return m_patients->showRows(std::move(lines));
}

void PatientDetail::showDetail()
{
    // Without a chosen line there is nothing to show.
    if (m_patients->selectedRow() < 0)
        return;
    bool failed = false;
    const std::optional<Client> owner =
        Clients::byCode(m_db, ClientLookup::codeOf(m_patients->selectedText(0)), &failed);
    if (failed)
        return;
    if (!owner) {
        Messages::notice(QStringLiteral("Nessuna Cliente trovato"));
        return;
    }
    // The surname is converted from its storage form for display, while the first name is shown as
    // stored.
    control<QLineEdit>(QStringLiteral("Text11"))->setText(Surname::fromStorage(owner->surname));
    control<QLineEdit>(QStringLiteral("Text12"))->setText(owner->firstName);
    auto *ownerCode = control<QLineEdit>(QStringLiteral("Text14"));
    ownerCode->setText(QString::number(owner->code));

    // The patient is the first of that name under the owner, whichever line was chosen.
    const std::optional<Patient> patient =
        Patients::firstOfOwner(m_db, ownerCode->text(), m_patientName->text(), &failed);
    if (failed)
        return;
    if (!patient) {
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        return;
    }
    Sections::showRow(this, *patient, patientBoxes());
    control<QLineEdit>(QStringLiteral("Text10"))->setText(QString::number(patient->code));
    // Set last, once the boxes hold this patient's data, because ModificaP updates the record with
    // this code from whatever the boxes contain.
    m_shownPatient = patient->code;
}
