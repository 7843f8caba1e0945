/*
 * Puts together a prescription, stores it and prints a reminder of it. findPatient() keeps the
 * codes of the patient and the owner in m_foundPatient and m_foundOwner, addDrug() appends to
 * m_lines, and save() builds a Prescription from these and the boxes, has it checked and stored by
 * Prescriptions, and keeps the new code in m_saved. printReminder() reads the stored prescription
 * back by that code. So a patient has to be found before save(), and a save made before
 * printReminder(); both methods say so when it was not.
 */
#include "drugs/Ricetta.h"

#include "core/Gs1Code.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"
#include "core/stores/Patients.h"
#include "core/stores/RecordCards.h"
#include "printing/Layout.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using Form::Kind;
using Validation::Beep;

Ricetta::Ricetta() : Screen(QStringLiteral("Ricetta"), QStringLiteral("Ricetta Veterinaria"))
{
    askBeforeDroppingInput();
    Form::Builder form(this);
    QGroupBox *patient = form.section(QStringLiteral("Paziente"),
                                      {
                                          {"Codice Paziente", "Text1", Kind::Line, {}, {}, true},
                                          {"Nome", "Text2"},
                                          {"Proprietario", "Text3"},
                                          {"Scheda visita", "Text12"},
                                      },
                                      2);
    // findPatient() fills these two, so typing cannot make them differ from the patient it found.
    Sections::disable(this, {"Text2", "Text3"});
    connect(Sections::addButton(patient, QStringLiteral("Command4"),
                                QStringLiteral("Ricerca Paziente")),
            &QPushButton::clicked, this, &Ricetta::findPatient);
    form.section(QStringLiteral("Ricetta elettronica"),
                 {
                     {"Numero ricetta", "Text4", Kind::Line, {}, {}, true},
                     {"PIN", "Text5", Kind::Line, {}, {}, true},
                     {"Data", "Text6", Kind::Line, Form::Today},
                 },
                 2);
    QGroupBox *drug = form.section(QStringLiteral("Farmaco"),
                                   {
                                       {"AIC, GTIN o\ncodice a barre", "Text7"},
                                       {"Medicinale", "Text8"},
                                       {"Confezioni", "Text9", Kind::Line, "1"},
                                       {"Posologia", "Text10"},
                                       {"Durata", "Text11"},
                                   },
                                   2);
    Sections::disable(this, {"Text8"});
    connect(
        Sections::addButton(drug, QStringLiteral("Command5"), QStringLiteral("Aggiungi Farmaco")),
        &QPushButton::clicked, this, &Ricetta::addDrug);

    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("AIC"), 1100},
        {QStringLiteral("Medicinale"), 3800},
        {QStringLiteral("Confezioni"), 1100},
        {QStringLiteral("Posologia"), 2000},
        {QStringLiteral("Durata"), 1200},
    });
    form.add(Sections::listSection(QStringLiteral("Farmaci della ricetta"), m_list));

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &Ricetta::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Promemoria ricetta")),
            &QPushButton::clicked, this, &Ricetta::printReminder);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_patientCode = control<QLineEdit>(QStringLiteral("Text1"));
    m_patientName = control<QLineEdit>(QStringLiteral("Text2"));
    m_owner = control<QLineEdit>(QStringLiteral("Text3"));
    m_card = control<QLineEdit>(QStringLiteral("Text12"));
    m_number = control<QLineEdit>(QStringLiteral("Text4"));
    m_pin = control<QLineEdit>(QStringLiteral("Text5"));
    m_day = control<QLineEdit>(QStringLiteral("Text6"));
    m_drug = control<QLineEdit>(QStringLiteral("Text7"));
    m_drugName = control<QLineEdit>(QStringLiteral("Text8"));
    m_packs = control<QLineEdit>(QStringLiteral("Text9"));
    m_dosage = control<QLineEdit>(QStringLiteral("Text10"));
    m_duration = control<QLineEdit>(QStringLiteral("Text11"));
    // The boxes themselves cut longer text, typed or pasted. A shorter number or PIN still gets
    // through to save().
    m_number->setMaxLength(13);
    m_pin->setMaxLength(4);
    resize(ResultList::twipsToPixels(1100 + 3800 + 1100 + 2000 + 1200 + 900, this), 560);
}

void Ricetta::findPatient()
{
    if (!Validation::require(m_patientCode, QStringLiteral("Inserire il Codice Paziente"),
                             Beep::Yes))
        return;
    bool failed = false;
    // Text that is no number becomes 0 and is looked up as code 0.
    const std::optional<Patient> patient =
        Patients::byCode(m_db, m_patientCode->text().trimmed().toLongLong(), &failed);
    if (failed)
        return;
    if (!patient) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        Messages::beep();
        return;
    }
    // Kept apart from the code box, which can still be edited: save() compares the two. Both codes
    // stay as they were when the lookup fails or finds nobody.
    m_foundPatient = patient->code;
    m_foundOwner = patient->ownerCode.toLongLong();
    m_patientName->setText(patient->species.isEmpty() ? patient->name
                                                      : patient->name + QStringLiteral(" (") +
                                                            patient->species + QLatin1Char(')'));
    // An owner that is not found leaves the name empty, while m_foundOwner keeps the code all the
    // same.
    const std::optional<Client> owner = Clients::byCode(m_db, m_foundOwner, &failed);
    m_owner->setText(owner ? Surname::fromStorage(owner->surname) + QLatin1Char(' ') +
                                 owner->firstName
                           : QString());
}

void Ricetta::addDrug()
{
    const QString typed = m_drug->text().trimmed();
    bool failed = false;
    std::optional<CatalogueDrug> drug;
    // A scan gives the GTIN; its lot and expiry are not used here, unlike in the stock screen.
    // Other text is tried as an AIC.
    if (const std::optional<Gs1Code> code = Gs1Code::parse(typed))
        drug = DrugCatalogue::byGtin(m_db, code->gtin, &failed);
    else if (!typed.isEmpty())
        drug = DrugCatalogue::byAic(m_db, typed, &failed);
    // Runs after either branch, with the typed text itself taken as the GTIN.
    if (!drug && !failed && !typed.isEmpty())
        drug = DrugCatalogue::byGtin(m_db, typed, &failed);
    // A failed read ends here, so it is not reported as a drug missing from the catalogue.
    if (failed)
        return;
    if (!drug) {
        Messages::error(typed.isEmpty() ? QStringLiteral("Inserire il Farmaco")
                                        : QStringLiteral("Farmaco non trovato nel catalogo"));
        m_drug->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool isNumber = false;
    const int packs = m_packs->text().trimmed().toInt(&isNumber);
    // Stops 0 and negative numbers as well as text that toInt() cannot read, empty text included.
    if (!isNumber || packs <= 0) {
        Messages::error(QStringLiteral("Inserire il numero di Confezioni (un numero intero "
                                       "maggiore di zero)"));
        m_packs->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The values follow the order of the struct's fields. A drug added twice makes two lines, as
    // nothing merges them.
    m_lines << PrescriptionLine{drug->aic, drug->shown(), packs, m_dosage->text().trimmed(),
                                m_duration->text().trimmed()};
    // Back to the starting state for the next drug, with one pack; the patient and the
    // prescription's own boxes are left as they are.
    m_drug->clear();
    m_drugName->clear();
    m_packs->setText(QStringLiteral("1"));
    m_dosage->clear();
    m_duration->clear();
    showLines();
    m_drug->setFocus(Qt::OtherFocusReason);
}

// Builds the whole list again from m_lines, which is what save() stores; m_list is only its view.
void Ricetta::showLines()
{
    std::vector<QStringList> rows;
    for (const PrescriptionLine &line : m_lines)
        rows.push_back(
            {line.aic, line.name, QString::number(line.packs), line.dosage, line.duration});
    // The list shows its rows from the last: the first line is the first added.
    std::reverse(rows.begin(), rows.end());
    m_list->showRows(std::move(rows));
}

void Ricetta::save()
{
    // The box may have been edited since the search. With patient 12 found and 15 typed, the owner
    // and the names on the screen still belong to 12, so saving is refused until the search is run
    // again.
    if (m_foundPatient == 0 || m_patientCode->text().trimmed().toLongLong() != m_foundPatient) {
        Messages::error(QStringLiteral("Cercare prima il Paziente con \"Ricerca Paziente\""));
        m_patientCode->setFocus(Qt::OtherFocusReason);
        return;
    }
    Prescription prescription;
    prescription.patientCode = m_foundPatient;
    prescription.clientCode = m_foundOwner;
    prescription.number = m_number->text().trimmed();
    prescription.pin = m_pin->text().trimmed();
    prescription.lines = m_lines;
    // The card is optional: an empty box skips the lookup and leaves cardNumber at its default.
    if (!m_card->text().trimmed().isEmpty()) {
        bool failed = false;
        const qint64 number = m_card->text().trimmed().toLongLong();
        const std::optional<RecordCard> card = RecordCards::byNumber(m_db, number, &failed);
        if (failed)
            return;
        // A card that exists but belongs to another patient gets the same message as a missing
        // one.
        if (!card || card->patientCode.toLongLong() != m_foundPatient) {
            Messages::error(QStringLiteral("Scheda visita non trovata per questo paziente"));
            m_card->setFocus(Qt::OtherFocusReason);
            return;
        }
        prescription.cardNumber = number;
    }
    const std::optional<QString> typedDay = ShortDate::parse(m_day->text());
    const std::optional<QDate> day = typedDay ? ShortDate::day(*typedDay) : std::nullopt;
    if (!day) {
        Messages::error(ShortDate::invalidText(QStringLiteral("Data")));
        m_day->setFocus(Qt::OtherFocusReason);
        return;
    }
    prescription.day = day->toString(Qt::ISODate);
    // Has to come after the patient, the lines, the card and the day are filled in. The user is
    // added only afterwards, so this check does not see it.
    if (const QString problem = Prescriptions::problem(prescription); !problem.isEmpty()) {
        Messages::error(problem);
        return;
    }
    prescription.who = DrugStock::currentUser(m_db);
    const Connection fresh;
    const qint64 code = Prescriptions::store(fresh, prescription);
    // A negative code means that nothing was stored; m_saved then keeps its earlier value, and the
    // input is not marked as saved.
    if (code < 0)
        return;
    m_saved = code;
    inputSaved();
    Messages::confirmation(QStringLiteral("Ricetta salvata"));
}

void Ricetta::printReminder()
{
    // 0 stands for nothing saved yet.
    if (m_saved == 0) {
        Messages::error(QStringLiteral("Salvare prima la ricetta"));
        return;
    }
    bool failed = false;
    // Number, PIN, day and drugs come from the store, so changes made to their boxes or to m_lines
    // after the save do not reach the paper.
    const std::optional<Prescription> saved = Prescriptions::byCode(m_db, m_saved, &failed);
    if (!saved)
        return;
    using namespace Layout;
    const QDate day = QDate::fromString(saved->day, Qt::ISODate);
    QList<Row> rows = {
        text(1, 3.8, 16, Bold, QStringLiteral("Promemoria ricetta")),
        text(1, 5.0, 12, Regular,
             QStringLiteral("Ricetta elettronica veterinaria del %1")
                 .arg(day.toString(QStringLiteral("dd/MM/yyyy")))),
        text(1, 5.8, 12, Regular, QStringLiteral("Paziente: ") + m_patientName->text()),
        text(1, 6.4, 12, Regular, QStringLiteral("Proprietario: ") + m_owner->text()),
        text(1, 7.6, 14, Bold, QStringLiteral("Numero ricetta: ") + saved->number),
        text(1, 8.4, 14, Bold, QStringLiteral("PIN: ") + saved->pin),
        text(1, 9.6, 12, Bold, QStringLiteral("Farmaci")),
        line(1, 10.05, 19.5, 10.05),
    };
    // y is where the next row goes: it grows by 0.5 for each drug and by 0.5 more when the drug
    // has a second row. A first drug with a dosage and a second with neither dosage nor duration
    // give rows at 10.3, 10.8 and 11.3, leave y at 11.8 and put the closing text at 12.6.
    double y = 10.3;
    for (const PrescriptionLine &line : saved->lines) {
        rows << text(1, y, 11, Regular,
                     QStringLiteral("%1 (AIC %2): %3 %4")
                         .arg(line.name, line.aic)
                         .arg(line.packs)
                         .arg(line.packs == 1 ? QStringLiteral("confezione")
                                              : QStringLiteral("confezioni")));
        y += 0.5;
        // The comma fits only when both parts are there: "1 cpr" and "7 giorni" give "1 cpr, 7
        // giorni", while a lone duration is printed as "7 giorni". With neither there is no second
        // row and y stays.
        const QString how = QStringList{line.dosage, line.duration}.join(QStringLiteral(", "));
        if (!line.dosage.isEmpty() || !line.duration.isEmpty()) {
            rows << text(1.5, y, 10, Italic,
                         line.dosage.isEmpty() || line.duration.isEmpty()
                             ? line.dosage + line.duration
                             : how);
            y += 0.5;
        }
    }
    rows << text(1, y + 0.8, 10, Regular,
                 QStringLiteral("In farmacia presentare il numero della ricetta e il PIN."));
    printDocument(QStringLiteral("PromemoriaRicetta"), rows, [](const Row &) { return QString(); });
}
