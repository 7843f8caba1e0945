/*
 * Records movements of drug packs and lists the stock. identify() turns the drug box into a
 * catalogue drug and, for a GS1 code, fills in the lot and the expiry; kindChanged() opens the
 * boxes that the chosen movement needs; findOwner() fills in the client code and the animals for a
 * delivery to an owner. save() checks the boxes in turn, builds one StockMovement from them and
 * hands it to DrugStock::record(), then reloads the list with showStock(). m_patientCodes runs
 * parallel to the entries of the animal box and has to be refilled together with it.
 */
#include "drugs/MagazzinoFarmaci.h"

#include "clients/ClientLookup.h"
#include "core/Clock.h"
#include "core/Gs1Code.h"
#include "core/ShortDate.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"
#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

using Form::Kind;
using Validation::Beep;

namespace {

// yyyy-MM-dd as the screens show a day: dd/mm/yyyy.
QString shownDay(const QString &iso)
{
    // Text that is no ISO day, empty text included, comes back as it is; 2027-03-31 becomes
    // 31/03/2027.
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

} // namespace

MagazzinoFarmaci::MagazzinoFarmaci()
    : Screen(QStringLiteral("MagazzinoFarmaci"), QStringLiteral("Magazzino Farmaci"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Farmaco"),
                 {
                     {"AIC, GTIN o\ncodice a barre", "Text1", Kind::Line, {}, {}, true},
                     {"Medicinale", "Text2"},
                 },
                 2);
    Sections::disable(this, {"Text2"});
    form.section(QStringLiteral("Movimento"),
                 {
                     {"Movimento", "Combo1", Kind::Combo, DrugStock::kindTexts().constFirst(),
                      DrugStock::kindTexts()},
                     {"Data", "Text6", Kind::Line, Form::Today},
                     {"Lotto", "Text3", Kind::Line, {}, {}, true},
                     {"Scadenza", "Text4"},
                     {"Confezioni", "Text5", Kind::Line, {}, {}, true},
                     {"Fornitore", "Text7"},
                 },
                 2);
    QGroupBox *owner = form.section(QStringLiteral("Consegna al proprietario"),
                                    {
                                        {"Cognome", "Text8"},
                                        {"Nome", "Text9"},
                                        {"Codice Cliente", "Text10"},
                                        {"Animale", "Combo2", Kind::Combo, {}, {}},
                                    },
                                    2);
    // The code cannot be typed: findOwner() writes it, and save() takes an empty one to mean that
    // no client has been looked up.
    Sections::disable(this, {"Text10"});
    connect(
        Sections::addButton(owner, QStringLiteral("Command4"), QStringLiteral("Ricerca Soggetto")),
        &QPushButton::clicked, this, &MagazzinoFarmaci::findOwner);

    m_stock = new ResultList(QStringLiteral("ListView1"));
    m_stock->setColumns({
        {QStringLiteral("Medicinale"), 4200},
        {QStringLiteral("AIC"), 1100},
        {QStringLiteral("Lotto"), 1400},
        {QStringLiteral("Scadenza"), 1200},
        {QStringLiteral("Confezioni"), 1100},
    });
    QGroupBox *list = Sections::listSection(QStringLiteral("Giacenze"), m_stock);
    auto *choices = new QWidget;
    auto *choicesLayout = new QHBoxLayout(choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    m_byLot = new QRadioButton(QStringLiteral("Per lotto"));
    m_byLot->setObjectName(QStringLiteral("Option1"));
    m_byLot->setChecked(true);
    m_byDrug = new QRadioButton(QStringLiteral("Per farmaco"));
    m_byDrug->setObjectName(QStringLiteral("Option2"));
    m_expiring = new QRadioButton(QStringLiteral("In scadenza entro 60 giorni"));
    m_expiring->setObjectName(QStringLiteral("Option3"));
    for (QRadioButton *choice : {m_byLot, m_byDrug, m_expiring}) {
        choicesLayout->addWidget(choice);
        // A change of choice sends two signals, one off and one on, and the test reloads the list
        // just once. The slot is connected after m_byLot is checked, so the first load is the
        // showStock() at the end of the constructor.
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showStock();
        });
    }
    choicesLayout->addStretch();
    // Puts the choices above the list. The cast gives null for a layout that is no QBoxLayout, so
    // the section has to have one.
    qobject_cast<QBoxLayout *>(list->layout())->insertWidget(0, choices);
    form.add(list);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &MagazzinoFarmaci::save);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_drug = control<QLineEdit>(QStringLiteral("Text1"));
    m_name = control<QLineEdit>(QStringLiteral("Text2"));
    m_kind = control<QComboBox>(QStringLiteral("Combo1"));
    m_lot = control<QLineEdit>(QStringLiteral("Text3"));
    m_expiry = control<QLineEdit>(QStringLiteral("Text4"));
    m_packs = control<QLineEdit>(QStringLiteral("Text5"));
    m_day = control<QLineEdit>(QStringLiteral("Text6"));
    m_supplier = control<QLineEdit>(QStringLiteral("Text7"));
    m_surname = control<QLineEdit>(QStringLiteral("Text8"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text9"));
    m_ownerCode = control<QLineEdit>(QStringLiteral("Text10"));
    m_patient = control<QComboBox>(QStringLiteral("Combo2"));
    // A scanner ends its code with Enter; a typed code is read when the box is left.
    connect(m_drug, &QLineEdit::editingFinished, this, [this] { identify(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, &MagazzinoFarmaci::kindChanged);
    // The signal comes only with a change, so the boxes are set by hand for the kind shown first.
    // The members assigned above have to be set by now, as kindChanged() uses them.
    kindChanged();
    resize(ResultList::twipsToPixels(4200 + 1100 + 1400 + 1200 + 1100 + 900, this), 600);
    showStock();
}

// Called when the drug box is left and again by save(). After a hit the box holds the AIC in place
// of the scanned code, so the second call no longer takes the lot and the expiry from the scan and
// keeps corrections made by hand. With no hit the box keeps what was typed.
std::optional<CatalogueDrug> MagazzinoFarmaci::identify()
{
    const QString typed = m_drug->text().trimmed();
    std::optional<CatalogueDrug> drug;
    bool failed = false;
    if (const std::optional<Gs1Code> code = Gs1Code::parse(typed)) {
        drug = DrugCatalogue::byGtin(m_db, code->gtin, &failed);
        // A code may lack the lot or the expiry, and then the box keeps what it holds. Both are
        // filled in even when the GTIN is not in the catalogue.
        if (!code->lot.isEmpty())
            m_lot->setText(code->lot);
        if (code->expiry.isValid())
            m_expiry->setText(code->expiry.toString(QStringLiteral("dd/MM/yyyy")));
        if (drug)
            m_drug->setText(drug->aic);
    } else if (!typed.isEmpty()) {
        // Other text is tried as an AIC first and as a GTIN only when that finds nothing; after a
        // failed read there is no second query.
        drug = DrugCatalogue::byAic(m_db, typed, &failed);
        if (!drug && !failed)
            drug = DrugCatalogue::byGtin(m_db, typed, &failed);
        if (drug)
            m_drug->setText(drug->aic);
    }
    // Also wipes the name of the previous drug when nothing is found.
    m_name->setText(drug ? drug->shown() : QString());
    return drug;
}

void MagazzinoFarmaci::kindChanged()
{
    // An unknown text gives none, and an empty optional equals no kind, so both groups of boxes
    // are then off. Text in a box that is turned off stays there, but save() reads the supplier,
    // the expiry and the owner only for the kind that uses them.
    const std::optional<MovementKind> kind = DrugStock::kindOf(m_kind->currentText());
    const bool load = kind == MovementKind::Load;
    const bool toOwner = kind == MovementKind::ToOwner;
    m_supplier->setEnabled(load);
    m_expiry->setEnabled(load);
    // The list type is spelled out because line edits and a combo box give no single type to
    // deduce.
    for (QWidget *box : std::initializer_list<QWidget *>{m_surname, m_firstName, m_patient})
        box->setEnabled(toOwner);
    control<QPushButton>(QStringLiteral("Command4"))->setEnabled(toOwner);
    Form::setRequired(m_expiry, load);
    Form::setRequired(m_surname, toOwner);
    Form::setRequired(m_firstName, toOwner);
}

void MagazzinoFarmaci::findOwner()
{
    if (!Validation::require({{m_surname, QStringLiteral("Inserire Cognome Cliente")},
                              {m_firstName, QStringLiteral("Inserire Nome Cliente")}},
                             Beep::Yes))
        return;
    const std::optional<Client> client =
        ClientLookup::firstOrReport(m_db, m_surname->text(), m_firstName->text());
    if (!client)
        return;
    bool failed = false;
    // This second read is done before a box changes, so a failure leaves the earlier owner and
    // animals in place.
    const QList<Patient> patients = Patients::ofOwner(m_db, QString::number(client->code), &failed);
    if (failed)
        return;
    m_ownerCode->setText(QString::number(client->code));
    m_firstName->setText(client->firstName);
    // Keeps the box quiet while it and m_patientCodes are out of step. Each entry gets its code at
    // the same index, which save() uses to find the animal.
    const QSignalBlocker blocker(m_patient);
    m_patient->clear();
    m_patientCodes.clear();
    for (const Patient &patient : patients) {
        m_patient->addItem(patient.species.isEmpty() ? patient.name
                                                     : patient.name + QStringLiteral(" (") +
                                                           patient.species + QLatin1Char(')'));
        m_patientCodes.append(patient.code);
    }
    // The owner stays set, but the empty box has index -1, so save() refuses the delivery.
    if (patients.isEmpty()) {
        Messages::notice(QStringLiteral("Il cliente non ha animali registrati"));
        Messages::beep();
    }
}

// The checks stop at the first problem and nothing is stored before record(), so the user can
// correct a box and press Salva again.
void MagazzinoFarmaci::save()
{
    if (!Validation::require(m_drug, QStringLiteral("Inserire il Farmaco"), Beep::Yes))
        return;
    // Has to come before the checks of the lot and the expiry, which a scan still in the box fills
    // in here.
    const std::optional<CatalogueDrug> drug = identify();
    if (!drug) {
        Messages::error(QStringLiteral("Farmaco non trovato nel catalogo: importare l'elenco dei "
                                       "medicinali veterinari da \"Catalogo Farmaci\""));
        m_drug->setFocus(Qt::OtherFocusReason);
        m_drug->selectAll();
        return;
    }
    const std::optional<MovementKind> kind = DrugStock::kindOf(m_kind->currentText());
    if (!kind)
        return;
    if (!Validation::require(m_lot, QStringLiteral("Inserire il Lotto"), Beep::Yes))
        return;
    StockMovement movement;
    movement.aic = drug->aic;
    movement.kind = *kind;
    movement.lot = m_lot->text().trimmed();
    // Expiry and supplier are taken on a load only; for the other kinds the movement keeps its
    // defaults.
    if (*kind == MovementKind::Load) {
        if (!Validation::require(m_expiry, QStringLiteral("Inserire la Scadenza"), Beep::Yes))
            return;
        const std::optional<QDate> expiry = DrugStock::expiryOf(m_expiry->text());
        if (!expiry) {
            Messages::error(ShortDate::invalidText(QStringLiteral("Scadenza")));
            m_expiry->setFocus(Qt::OtherFocusReason);
            return;
        }
        movement.expiry = expiry->toString(Qt::ISODate);
        movement.supplier = m_supplier->text().trimmed();
    }
    bool isNumber = false;
    // Empty text, "2,5" and a number too large for an int leave isNumber false; 0 and -3 are
    // numbers and fall to the second test.
    movement.packs = m_packs->text().trimmed().toInt(&isNumber);
    if (!isNumber || movement.packs <= 0) {
        Messages::error(QStringLiteral("Inserire il numero di Confezioni (un numero intero "
                                       "maggiore di zero)"));
        m_packs->setFocus(Qt::OtherFocusReason);
        m_packs->selectAll();
        return;
    }
    const std::optional<QString> typedDay = ShortDate::parse(m_day->text());
    const std::optional<QDate> day = typedDay ? ShortDate::day(*typedDay) : std::nullopt;
    if (!day) {
        Messages::error(ShortDate::invalidText(QStringLiteral("Data")));
        m_day->setFocus(Qt::OtherFocusReason);
        return;
    }
    movement.day = day->toString(Qt::ISODate);
    if (*kind == MovementKind::ToOwner) {
        if (m_ownerCode->text().isEmpty()) {
            Messages::error(QStringLiteral("Cercare il Cliente con \"Ricerca Soggetto\""));
            m_surname->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The index is -1 with no animal chosen, and the upper test keeps the at() below inside
        // m_patientCodes.
        if (m_patient->currentIndex() < 0 || m_patient->currentIndex() >= m_patientCodes.size()) {
            Messages::error(QStringLiteral("Scegliere l'Animale"));
            return;
        }
        movement.clientCode = m_ownerCode->text().toLongLong();
        movement.patientCode = m_patientCodes.at(m_patient->currentIndex());
    }
    const DrugStock::Recorded recorded = DrugStock::record(m_db, movement);
    if (!recorded.ok()) {
        // record() can fail without a refusal text, and then no message is shown here.
        if (!recorded.refusal.isEmpty())
            Messages::error(recorded.refusal);
        return;
    }
    // Kind, day, supplier and owner stay, so the next drug of the same delivery needs only its own
    // boxes filled in.
    for (QLineEdit *box : {m_drug, m_name, m_lot, m_expiry, m_packs})
        box->clear();
    inputSaved();
    showStock();
    Messages::confirmation(QStringLiteral("Movimento registrato"));
    m_drug->setFocus(Qt::OtherFocusReason);
}

void MagazzinoFarmaci::showStock()
{
    bool failed = false;
    // The list by lot is the fallback when neither of the other two is checked. The 60 days repeat
    // the button's text, so the two have to change together.
    const std::vector<StockLine> lines =
        m_byDrug->isChecked()     ? DrugStock::byDrug(m_db, &failed)
        : m_expiring->isChecked() ? DrugStock::expiring(m_db, Clock::today(), 60, &failed)
                                  : DrugStock::byLot(m_db, &failed);
    std::vector<QStringList> rows;
    for (const StockLine &line : lines)
        rows.push_back(
            {line.name, line.aic, line.lot, shownDay(line.expiry), QString::number(line.packs)});
    // The list shows its rows from the last: the first line is the store's first.
    std::reverse(rows.begin(), rows.end());
    m_stock->showRows(std::move(rows));
}
