/*
 * Takes one examination card, with an optional weighing and vaccine dose, and hands all three to
 * the store in a single call. search() looks up the owner first and then the patient, and writes
 * their codes to two read-only boxes. Those boxes are the link to save(), which refuses to go on
 * while either is blank. save() then has readVisitExtras() check the weight and dose boxes, and
 * copies the rest to the card through the cardBoxes table. Nothing is written until every check
 * has passed.
 */
#include "records/InserimetoSP.h"

#include "core/ShortDate.h"
#include "core/stores/Clients.h"
#include "core/stores/Login.h"
#include "core/stores/Patients.h"
#include "core/stores/Recalls.h"
#include "core/stores/RecordCards.h"
#include "core/stores/VisitEntry.h"
#include "records/BoldHeading.h"
#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Sections.h"
#include "ui/SurnameBox.h"
#include "ui/Validation.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;
using Validation::Beep;

namespace {

// Each box of the screen and the field of the card it is written to.
const QList<Sections::BoxField<RecordCard>> cardBoxes = {
    {"Text3", &RecordCard::clientCode},      {"Text4", &RecordCard::patientName},
    {"Text5", &RecordCard::patientCode},     {"Text22", &RecordCard::doctor},
    {"Text23", &RecordCard::date},           {"Text6", &RecordCard::recentHistory},
    {"Text7", &RecordCard::pastHistory},     {"Text8", &RecordCard::temperature},
    {"Text9", &RecordCard::mucousMembranes}, {"Text10", &RecordCard::lymphNodes},
    {"Text11", &RecordCard::breathing},      {"Text12", &RecordCard::pulse},
    {"Text13", &RecordCard::auscultation},   {"Text14", &RecordCard::skin},
    {"Text15", &RecordCard::hydration},      {"Text16", &RecordCard::musculoskeletal},
    {"Text17", &RecordCard::urogenital},     {"Text18", &RecordCard::abdomen},
    {"Text19", &RecordCard::sensorium},      {"Text20", &RecordCard::diagnosticPlan},
    {"Text21", &RecordCard::therapy},
};

} // namespace

InserimetoSP::InserimetoSP()
    : Screen(QStringLiteral("InserimetoSP"), QStringLiteral("SchedaPaziente"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    // Without minimise and maximise buttons; the border lets the window grow, and the
    // examination boxes with it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Text3 to Text23 reach the card through cardBoxes, so each name in that table needs a box
    // here. The owner's names in Text1 and Text2 are not part of the card, and Text24 to Text28
    // are read by readVisitExtras().
    Form::Builder form(this);
    form.fields(
        {
            {"Nome medico:", "Text22"},
            {"Nome Paziente", "Text4", Kind::Line, {}, {}, true},
            {"Data scheda", "Text23", Kind::Line, Form::Today},
            {"Codice Paziente", "Text5", Kind::ReadOnly},
            {"Cognome Cliente", "Text1", Kind::Line, {}, {}, true},
            {"Nome Cliente", "Text2", Kind::Line, {}, {}, true},
            {"Codice Cliente", "Text3", Kind::ReadOnly},
        },
        2);

    auto *searchRow = new QWidget;
    auto *searchLayout = new QHBoxLayout(searchRow);
    // Without margins of its own the row lines up with the rest of the form.
    searchLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton *searchButton =
        Form::makeButton(QStringLiteral("Command4"), QStringLiteral("Ricerca Paziente e Cliente"));
    searchLayout->addWidget(searchButton);
    // The stretch takes the spare width, so the button keeps its natural size at the start of the
    // row.
    searchLayout->addStretch();
    form.add(searchRow);

    form.add(boldHeading(QStringLiteral("Scheda Paziente")));
    form.fields(
        {
            {"Anamnesi Recente:", "Text6", Kind::Multi},
            {"Anamnesi Remota:", "Text7", Kind::Multi},
            {"Temperatura:", "Text8", Kind::Line, "0"},
            {"Mucose:", "Text9", Kind::Multi},
            {"Linfonodi:", "Text10", Kind::Multi},
            {"Respiro:", "Text11", Kind::Multi},
            {"Polso:", "Text12", Kind::Line, "0"},
            {"Auscultazione:", "Text13", Kind::Multi, "0"},
            {"Cute:", "Text14", Kind::Multi},
            {"Stato di idratazione:", "Text15", Kind::Multi},
            {"App. Muscolo scheletrico", "Text16", Kind::Multi},
            {"Apparato urogenitale:", "Text17", Kind::Multi},
            {"Palpazione addome:", "Text18", Kind::Multi},
            {"Stato del sensorio:", "Text19", Kind::Multi},
            {"Piano diagnostico:", "Text20", Kind::Multi},
            {"Terapia:", "Text21", Kind::Multi},
        },
        2);
    // What the visit adds to the animal's story: its weight and a dose of vaccine.
    form.fields(
        {
            {"Peso (kg):", "Text24"},
            {"Vaccino:", "Text25"},
            {"Lotto vaccino:", "Text26"},
            {"Scadenza lotto:", "Text27"},
            {"Prossima dose:", "Text28"},
        },
        2);

    connect(searchButton, &QPushButton::clicked, this, &InserimetoSP::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserimetoSP::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    // The history, the plan and the therapy are written at length; the findings in a line or
    // two.
    Form::showLines(this, {"Text6", "Text7", "Text20", "Text21"}, 4);
    Form::showLines(this,
                    {"Text9", "Text10", "Text11", "Text13", "Text14", "Text15", "Text16", "Text17",
                     "Text18", "Text19"},
                    2);

    // control() finds boxes by name, so these pointers can be taken only after the fields have
    // been added.
    m_patientName = control<QLineEdit>(QStringLiteral("Text4"));
    m_patientCode = control<QLineEdit>(QStringLiteral("Text5"));
    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
    m_clientCode = control<QLineEdit>(QStringLiteral("Text3"));
}

void InserimetoSP::search()
{
    if (!Validation::require({{m_patientName, QStringLiteral("Inserire Nome Paziente")},
                              {m_surname, QStringLiteral("Inserire Cognome Cliente")},
                              {m_firstName, QStringLiteral("Inserire Nome Cliente")}},
                             Beep::Yes))
        return;

    // The guard is a local of search(), so it covers both lookups and ends with the method.
    const SurnameBox::StorageForm storageForm(m_surname);
    // A failed client search still looks for the patient, with the code the box already holds.
    if (findClient())
        findPatient();
}

// Returns false only when the database failed; a client not found is reported and the search
// goes on.
bool InserimetoSP::findClient()
{
    bool failed = false;
    const std::optional<Client> client =
        Clients::byName(m_db, m_surname->text(), m_firstName->text(), &failed);
    // A database error stops the whole search, while a client not found returns true below and
    // lets findPatient() run.
    if (failed)
        return false;
    if (!client) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
        return true;
    }
    // The code travels through the box: findPatient() reads it from there, and save() later copies
    // it to the card.
    m_clientCode->setText(QString::number(client->code));
    m_firstName->setText(client->firstName);
    return true;
}

// Looks for the patient among the animals of the client whose code is in the box. A blank code
// skips the query and ends in the same notice as a query without a match; a database error returns
// before that notice.
void InserimetoSP::findPatient()
{
    const QString clientCode = m_clientCode->text();
    bool found = false;
    if (!Validation::isBlank(clientCode)) {
        bool failed = false;
        const std::optional<Patient> patient =
            Patients::firstOfOwner(m_db, clientCode, m_patientName->text(), &failed);
        if (failed)
            return;
        if (patient) {
            // Only the code is filled in. The patient's name stays as typed, and that text is what
            // goes on the card.
            m_patientCode->setText(QString::number(patient->code));
            found = true;
        }
    }
    if (!found) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato per il cliente inserito"));
        Messages::beep();
    }
}

void InserimetoSP::save()
{
    // The first name is not required here, since the client code checked next is what identifies
    // the owner.
    if (!Validation::require({{m_patientName, QStringLiteral("Inserire Paziente")},
                              {m_surname, QStringLiteral("Inserire Cliente")}},
                             Beep::Yes))
        return;
    // The code boxes cannot take the focus: the user runs the search instead.
    if (Validation::isBlank(m_clientCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        Messages::beep();
        return;
    }
    // The box is read-only, so it stays blank until findPatient() has found an animal.
    if (Validation::isBlank(m_patientCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Paziente"));
        return;
    }

    // An optional left empty means the visit has no such record to store.
    std::optional<Weight> weight;
    std::optional<Vaccination> dose;
    // This runs before the card is built and the connection opened, so a wrong weight or date
    // keeps the card from being stored too.
    if (!readVisitExtras(weight, dose))
        return;

    // Each table entry pairs a box name with a pointer to a member: for {"Text12",
    // &RecordCard::pulse} the loop writes the text of Text12 to card.pulse.
    RecordCard card;
    // The examination boxes hold several lines: each is read whatever its kind.
    for (const Sections::BoxField<RecordCard> &pair : cardBoxes)
        card.*pair.field = Validation::textOf(control<QWidget>(QString::fromLatin1(pair.box)));
    const Connection fresh;
    // The condition groups as (weight || dose), so the user's name is read only when there is a
    // record to sign with it.
    const QString who = weight || dose ? Login::userName(fresh) : QString();
    if (weight)
        weight->by = who;
    if (dose)
        dose->by = who;
    // On a negative result the input stays marked as unsaved and no confirmation is shown, so the
    // user can try again with the boxes still filled.
    if (VisitEntry::store(fresh, card, weight, dose) < 0)
        return;
    SurnameBox::showTyped(m_surname);
    inputSaved();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}

// Fills only what was typed: with all five boxes blank it returns true and both optionals stay
// empty, and a weight or a vaccine alone fills just its own. The weight is set before the dose is
// checked, so after a false return it may already hold a value and the caller must not use it.
bool InserimetoSP::readVisitExtras(std::optional<Weight> &weight, std::optional<Vaccination> &dose)
{
    auto *kg = control<QLineEdit>(QStringLiteral("Text24"));
    auto *vaccine = control<QLineEdit>(QStringLiteral("Text25"));
    auto *lot = control<QLineEdit>(QStringLiteral("Text26"));
    auto *expiry = control<QLineEdit>(QStringLiteral("Text27"));
    auto *nextDue = control<QLineEdit>(QStringLiteral("Text28"));
    // Returning false lets each check report and leave in one statement; selecting the text makes
    // the next typing replace it.
    const auto refuse = [](QLineEdit *box, const QString &message) {
        Messages::error(message);
        box->setFocus();
        box->selectAll();
        return false;
    };
    // A lot, an expiry or a next dose means nothing without a product. With only a lot typed, the
    // user is sent to the vaccine box; a weight alone does not count as a dose.
    const bool doseTyped = !Validation::isBlank(lot->text()) ||
                           !Validation::isBlank(expiry->text()) ||
                           !Validation::isBlank(nextDue->text());
    if (Validation::isBlank(vaccine->text()) && doseTyped)
        return refuse(vaccine, QStringLiteral("Inserire il Vaccino"));
    // A blank vaccine here means the other dose boxes are blank too, so there is nothing left to
    // read. The card's date is not parsed in this case.
    if (Validation::isBlank(kg->text()) && Validation::isBlank(vaccine->text()))
        return true;

    auto *cardDay = control<QLineEdit>(QStringLiteral("Text23"));
    // The weighing and the dose both take the day of the card, so it must be a readable date once
    // either is present.
    const std::optional<QDate> day = ShortDate::day(cardDay->text().trimmed());
    if (!day)
        return refuse(cardDay, ShortDate::invalidText(QStringLiteral("Data scheda")));
    // toLongLong() gives 0 for text that is no number; save() has already refused a blank box, and
    // findPatient() writes only numbers to it.
    const qint64 patient = m_patientCode->text().trimmed().toLongLong();
    if (!Validation::isBlank(kg->text())) {
        const std::optional<double> parsed = Weights::parseKg(kg->text());
        if (!parsed)
            return refuse(kg, Weights::invalidText());
        weight = Weight{0, patient, *day, *parsed, QString()};
    }
    // The weight, if typed, is already set, and no dose goes with it.
    if (Validation::isBlank(vaccine->text()))
        return true;
    // The by member is not set here: save() fills it in once it has the user's name.
    Vaccination given;
    given.patientCode = patient;
    given.day = *day;
    given.product = vaccine->text().trimmed();
    given.lot = lot->text().trimmed();
    given.vet = control<QLineEdit>(QStringLiteral("Text22"))->text().trimmed();
    // Pairing each box with its member lets one loop check both dates; another date needs an entry
    // here and its own label in the message below.
    const std::pair<QLineEdit *, QDate Vaccination::*> days[] = {{expiry, &Vaccination::lotExpiry},
                                                                 {nextDue, &Vaccination::nextDue}};
    for (const auto &[box, field] : days) {
        // Both dates are optional: a blank one leaves its member untouched.
        if (Validation::isBlank(box->text()))
            continue;
        // Days to come: a two-digit year is of this century.
        const QDate typed = Recalls::dayOf(box->text().trimmed());
        if (!typed.isValid())
            return refuse(box,
                          ShortDate::invalidText(box == expiry ? QStringLiteral("Scadenza lotto")
                                                               : QStringLiteral("Prossima dose")));
        given.*field = typed;
    }
    // The next dose must be strictly later: for one given on the 10th, the 10th is refused and the
    // 11th passes. An absent next dose is not valid and skips the comparison.
    if (given.nextDue.isValid() && given.nextDue <= given.day)
        return refuse(nextDue, QStringLiteral("La prossima dose deve venire dopo la vaccinazione"));
    // Assigned only after the last check, so a refused dose never reaches the caller half filled.
    dose = given;
    return true;
}
