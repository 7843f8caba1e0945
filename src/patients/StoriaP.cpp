#include "patients/StoriaP.h"

#include "core/ShortDate.h"
#include "core/stores/Login.h"
#include "core/stores/PetRegistry.h"
#include "core/stores/Recalls.h"
#include "patients/PatientStory.h"
#include "patients/WeightChart.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

namespace {

const QString DayFormat = QStringLiteral("dd/MM/yyyy");

QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(DayFormat) : QString();
}

} // namespace

StoriaP::StoriaP() : Screen(QStringLiteral("StoriaP"), QStringLiteral("Storia Clinica Paziente"))
{
    askBeforeDroppingInput();
    Form::Builder form(this);
    QGroupBox *patient = form.section(QStringLiteral("Dati Paziente"),
                                      {
                                          {"Codice Paziente", "Text1", Kind::Line, {}, {}, true},
                                          {"Nome", "Text2", Kind::ReadOnly},
                                          {"Specie", "Text3", Kind::ReadOnly},
                                          {"Peso", "Text4", Kind::ReadOnly},
                                          {"Numero Microchip", "Text5", Kind::ReadOnly},
                                      },
                                      2);
    connect(Sections::addButton(patient, QStringLiteral("Command1"),
                                QStringLiteral("Ricerca Paziente")),
            &QPushButton::clicked, this, &StoriaP::search);

    QGroupBox *weights = form.section(QStringLiteral("Pesi"),
                                      {
                                          {"Data pesata", "Text6", Kind::Line, Form::Today},
                                          {"Peso (kg)", "Text7"},
                                      },
                                      2);
    connect(
        Sections::addButton(weights, QStringLiteral("Command2"), QStringLiteral("Aggiungi Peso")),
        &QPushButton::clicked, this, &StoriaP::addWeight);
    m_weights = new ResultList(QStringLiteral("ListView1"));
    m_weights->setColumns({
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Peso (kg)"), 1200},
        {QStringLiteral("Registrato da"), 1900},
    });
    form.add(Sections::listSection(QStringLiteral("Andamento del Peso"), m_weights));
    m_chart = new WeightChart(QStringLiteral("Picture1"));
    form.add(m_chart);

    QGroupBox *registry =
        form.section(QStringLiteral("Anagrafe Nazionale Animali d'Affezione (SINAC)"),
                     {
                         {"Data impianto microchip", "Text8"},
                         {"Data registrazione SINAC", "Text9"},
                         {"Stato SINAC", "Combo1", Kind::Combo, {}, PetRegistry::states()},
                         {"Numero passaporto", "Text10"},
                     },
                     2);
    connect(Sections::addButton(registry, QStringLiteral("Command3"),
                                QStringLiteral("Salva Dati Anagrafe")),
            &QPushButton::clicked, this, &StoriaP::saveRegistry);

    QGroupBox *doses = form.section(QStringLiteral("Vaccinazioni"),
                                    {
                                        {"Data vaccinazione", "Text11", Kind::Line, Form::Today},
                                        {"Prodotto", "Text12"},
                                        {"Lotto", "Text13"},
                                        {"Scadenza lotto", "Text14"},
                                        {"Medico", "Text15"},
                                        {"Prossima dose", "Text16"},
                                    },
                                    2);
    connect(Sections::addButton(doses, QStringLiteral("Command4"),
                                QStringLiteral("Aggiungi Vaccinazione")),
            &QPushButton::clicked, this, &StoriaP::addVaccination);
    m_doses = new ResultList(QStringLiteral("ListView2"));
    m_doses->setColumns({
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Prodotto"), 2400},
        {QStringLiteral("Lotto"), 1400},
        {QStringLiteral("Scadenza lotto"), 1400},
        {QStringLiteral("Medico"), 1900},
        {QStringLiteral("Prossima dose"), 1400},
    });
    form.add(Sections::listSection(QStringLiteral("Libretto Vaccinale"), m_doses));

    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Stampa Libretto vaccinale")),
            &QPushButton::clicked, this, &StoriaP::printBooklet);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("Stampa Storia Clinica")),
            &QPushButton::clicked, this, &StoriaP::printHistory);
    connect(form.button(QStringLiteral("Command7"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_code = control<QLineEdit>(QStringLiteral("Text1"));
    m_weightDay = control<QLineEdit>(QStringLiteral("Text6"));
    m_weight = control<QLineEdit>(QStringLiteral("Text7"));
    m_chipDay = control<QLineEdit>(QStringLiteral("Text8"));
    m_registeredDay = control<QLineEdit>(QStringLiteral("Text9"));
    m_registryState = control<QComboBox>(QStringLiteral("Combo1"));
    m_passport = control<QLineEdit>(QStringLiteral("Text10"));
    m_doseDay = control<QLineEdit>(QStringLiteral("Text11"));
    m_product = control<QLineEdit>(QStringLiteral("Text12"));
    m_lot = control<QLineEdit>(QStringLiteral("Text13"));
    m_lotExpiry = control<QLineEdit>(QStringLiteral("Text14"));
    m_vet = control<QLineEdit>(QStringLiteral("Text15"));
    m_nextDue = control<QLineEdit>(QStringLiteral("Text16"));
}

void StoriaP::showPatient(qint64 code)
{
    m_code->setText(QString::number(code));
    search();
}

void StoriaP::search()
{
    if (!Validation::require(m_code, QStringLiteral("Inserire Codice Paziente"), Beep::No))
        return;
    bool isNumber = false;
    const qint64 code = m_code->text().trimmed().toLongLong(&isNumber);
    bool failed = false;
    const std::optional<Patient> found =
        isNumber ? Patients::byCode(m_db, code, &failed) : std::nullopt;
    if (failed)
        return;
    if (!found) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        return;
    }
    m_patient = found;
    control<QLineEdit>(QStringLiteral("Text2"))->setText(found->name);
    control<QLineEdit>(QStringLiteral("Text3"))->setText(found->species);
    control<QLineEdit>(QStringLiteral("Text5"))->setText(found->microchip);
    const std::optional<RegistryEntry> entry = PetRegistry::ofPatient(m_db, code, &failed);
    if (failed)
        return;
    if (entry) {
        m_chipDay->setText(dayText(entry->chipImplantedOn));
        m_registeredDay->setText(dayText(entry->registeredOn));
        const int state = m_registryState->findText(entry->state);
        m_registryState->setCurrentIndex(std::max(state, 0));
        m_passport->setText(entry->passport);
    }
    refresh();
}

void StoriaP::refresh()
{
    if (!m_patient)
        return;
    bool failed = false;
    const QList<Weight> weights = Weights::ofPatient(m_db, m_patient->code, &failed);
    if (failed)
        return;
    showWeights(weights);
    const QList<Vaccination> doses = Vaccinations::ofPatient(m_db, m_patient->code, &failed);
    if (failed)
        return;
    showVaccinations(doses);
    if (const std::optional<Patient> now = Patients::byCode(m_db, m_patient->code, &failed))
        control<QLineEdit>(QStringLiteral("Text4"))->setText(now->weight);
}

void StoriaP::showWeights(const QList<Weight> &weights)
{
    std::vector<QStringList> lines;
    lines.reserve(size_t(weights.size()));
    for (const Weight &weight : weights)
        lines.push_back({dayText(weight.day), Weights::kgText(weight.kg), weight.by});
    m_weights->showRows(std::move(lines));
    m_chart->setWeights(weights);
}

void StoriaP::showVaccinations(const QList<Vaccination> &doses)
{
    std::vector<QStringList> lines;
    lines.reserve(size_t(doses.size()));
    for (const Vaccination &dose : doses)
        lines.push_back({dayText(dose.day), dose.product, dose.lot, dayText(dose.lotExpiry),
                         dose.vet, dayText(dose.nextDue)});
    m_doses->showRows(std::move(lines));
}

std::optional<Patient> StoriaP::shownPatient()
{
    if (!m_patient) {
        Messages::error(QStringLiteral("Ricercare il Paziente"));
        m_code->setFocus();
        return std::nullopt;
    }
    return m_patient;
}

std::optional<QDate> StoriaP::typedDay(QLineEdit *box, const QString &label, bool &valid,
                                       bool future)
{
    valid = true;
    if (Validation::isBlank(box->text()))
        return std::nullopt;
    // A day to come has a two-digit year of this century; one gone by, of the last hundred
    // years.
    const QString text = box->text().trimmed();
    const QDate ahead = Recalls::dayOf(text);
    const std::optional<QDate> day =
        future ? (ahead.isValid() ? std::optional<QDate>(ahead) : std::nullopt)
               : ShortDate::day(text);
    if (!day) {
        valid = false;
        Messages::error(ShortDate::invalidText(label));
        box->setFocus();
        box->selectAll();
    }
    return day;
}

void StoriaP::addWeight()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    if (!Validation::require({{m_weightDay, QStringLiteral("Inserire la Data della pesata")},
                              {m_weight, QStringLiteral("Inserire il Peso")}},
                             Beep::No))
        return;
    bool valid = true;
    const std::optional<QDate> day = typedDay(m_weightDay, QStringLiteral("Data pesata"), valid);
    if (!valid)
        return;
    const std::optional<double> kg = Weights::parseKg(m_weight->text());
    if (!kg) {
        Messages::error(Weights::invalidText());
        m_weight->setFocus();
        m_weight->selectAll();
        return;
    }
    const Connection fresh;
    switch (Weights::add(fresh, {0, patient->code, *day, *kg, Login::userName(fresh)})) {
    case Outcome::Done:
        m_weight->clear();
        inputSaved();
        refresh();
        Messages::confirmation(QStringLiteral("Inserimento effettuato"));
        break;
    case Outcome::Missing:
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        break;
    case Outcome::Failed:
        break;
    }
}

void StoriaP::saveRegistry()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    bool valid = true;
    RegistryEntry entry;
    entry.chipImplantedOn =
        typedDay(m_chipDay, QStringLiteral("Data impianto microchip"), valid).value_or(QDate());
    if (!valid)
        return;
    entry.registeredOn =
        typedDay(m_registeredDay, QStringLiteral("Data registrazione SINAC"), valid)
            .value_or(QDate());
    if (!valid)
        return;
    if (entry.chipImplantedOn.isValid() && entry.registeredOn.isValid() &&
        entry.registeredOn < entry.chipImplantedOn) {
        Messages::error(QStringLiteral("La registrazione SINAC non può precedere l'impianto del "
                                       "microchip"));
        m_registeredDay->setFocus();
        return;
    }
    const std::optional<QString> passport = PetRegistry::passportNumber(m_passport->text());
    if (!passport) {
        Messages::error(QStringLiteral("Numero passaporto non valido: due lettere del paese (IT) "
                                       "e da 6 a 13 lettere o cifre"));
        m_passport->setFocus();
        m_passport->selectAll();
        return;
    }
    entry.passport = *passport;
    entry.state = m_registryState->currentText();
    const Connection fresh;
    switch (PetRegistry::write(fresh, patient->code, entry)) {
    case Outcome::Done:
        m_passport->setText(entry.passport);
        inputSaved();
        Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
        break;
    case Outcome::Missing:
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        break;
    case Outcome::Failed:
        break;
    }
}

void StoriaP::addVaccination()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    if (!Validation::require({{m_doseDay, QStringLiteral("Inserire la Data della vaccinazione")},
                              {m_product, QStringLiteral("Inserire il Prodotto")}},
                             Beep::No))
        return;
    bool valid = true;
    Vaccination dose;
    dose.patientCode = patient->code;
    dose.day = typedDay(m_doseDay, QStringLiteral("Data vaccinazione"), valid).value_or(QDate());
    if (!valid)
        return;
    dose.lotExpiry =
        typedDay(m_lotExpiry, QStringLiteral("Scadenza lotto"), valid, true).value_or(QDate());
    if (!valid)
        return;
    dose.nextDue =
        typedDay(m_nextDue, QStringLiteral("Prossima dose"), valid, true).value_or(QDate());
    if (!valid)
        return;
    if (dose.nextDue.isValid() && dose.nextDue <= dose.day) {
        Messages::error(QStringLiteral("La prossima dose deve venire dopo la vaccinazione"));
        m_nextDue->setFocus();
        return;
    }
    dose.product = m_product->text().trimmed();
    dose.lot = m_lot->text().trimmed();
    dose.vet = m_vet->text().trimmed();
    const Connection fresh;
    dose.by = Login::userName(fresh);
    if (Vaccinations::add(fresh, dose) < 0)
        return;
    inputSaved();
    refresh();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}

void StoriaP::printBooklet()
{
    if (const std::optional<Patient> patient = shownPatient())
        PatientStory::printBooklet(m_db, *patient);
}

void StoriaP::printHistory()
{
    if (const std::optional<Patient> patient = shownPatient())
        PatientStory::printHistory(m_db, *patient);
}
