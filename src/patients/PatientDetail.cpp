#include "patients/PatientDetail.h"

#include "clients/ClientLookup.h"
#include "clients/Sections.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "core/Surname.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

namespace {

const QList<Sections::BoxColumn> patientBoxes = {
    {"Text1", "Nome"},
    {"Text6", "Specie"},
    {"Text10", "Codice_paziente"},
    {"Text3", "Razza"},
    {"Text7", "Sesso"},
    {"Text5", "Età"},
    {"Text4", "Peso"},
    {"Text8", "Numero_tatuaggio"},
    {"Text9", "Numero_microchip"},
    {"Text13", "Data_inserimento"},
};

} // namespace

PatientDetail::PatientDetail(const QString &name, const QString &title,
                             const QList<Form::Field> &searchFields, Boxes boxes)
    : Screen(name, title), m_form(this)
{
    QGroupBox *searchBox = m_form.section(QStringLiteral("Dati Paziente"), searchFields,
                                          searchFields.size() > 1 ? 2 : 1);
    connect(Sections::addButton(searchBox, QStringLiteral("Command2"),
                                QStringLiteral("Ricerca Paziente")),
            &QPushButton::clicked, this, [this] {
                m_patients->clear();
                search();
            });

    m_patients = new ResultList(QStringLiteral("ListView1"));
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

    QList<const char *> shownOnly = {"Text10", "Text11", "Text12", "Text14"};
    if (boxes == Boxes::ShownOnly) {
        for (const Sections::BoxColumn &box : patientBoxes)
            shownOnly << box.box;
    } else {
        Sections::setBackground(control<QLineEdit>(QStringLiteral("Text1")), Sections::Red);
    }
    Sections::disable(this, shownOnly);

    m_patientName = control<QLineEdit>(QStringLiteral("Text2"));
}

int PatientDetail::listPatients(Query &query, const std::optional<QString> &ownerCode)
{
    return m_patients->fill(query, [&ownerCode](const Query &row) {
        return QStringList{ownerCode ? *ownerCode : row.text(QStringLiteral("Codice_cliente")),
                           row.text(QStringLiteral("Nome")),
                           row.text(QStringLiteral("Specie")),
                           row.text(QStringLiteral("Razza")),
                           row.text(QStringLiteral("Sesso")),
                           row.text(QStringLiteral("Età")),
                           row.text(QStringLiteral("Peso"))};
    });
}

void PatientDetail::showDetail()
{
    // Without a chosen line there is nothing to show.
    if (m_patients->selectedRow() < 0)
        return;
    const qint64 ownerCode = ClientLookup::codeOf(m_patients->selectedText(0));
    {
        Query owner = ClientLookup::byCode(m_db, ownerCode);
        if (!owner.exec())
            return;
        if (!owner.next()) {
            Messages::notice(QStringLiteral("Nessuna Cliente trovato"));
            return;
        }
        control<QLineEdit>(QStringLiteral("Text11"))
            ->setText(Surname::fromStorage(owner.text(QStringLiteral("cognome"))));
        Sections::showRow(this, owner, {{"Text12", "nome"}, {"Text14", "Codice_cliente"}});
    }

    // The patient is the first of that name under the owner, whichever line was chosen.
    Query patient(m_db, QStringLiteral("SELECT * FROM Animali WHERE %1 AND Codice_cliente = :owner "
                                       "ORDER BY Codice_paziente")
                            .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"))));
    patient.bindMatch(QStringLiteral(":nome"), m_patientName->text());
    patient.bind(QStringLiteral(":owner"), control<QLineEdit>(QStringLiteral("Text14"))->text());
    if (!patient.exec())
        return;
    if (!patient.next()) {
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        return;
    }
    Sections::showRow(this, patient, patientBoxes);
    m_shownPatient = patient.value(QStringLiteral("Codice_paziente")).toLongLong();
}
