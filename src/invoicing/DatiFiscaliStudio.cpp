/*
 * Shows and saves the studio's fiscal data, the VAT rates and the Sistema Tessera Sanitaria
 * credentials. The constructor fills the boxes from what is stored and gives each an object name;
 * box() and controlOf() find them again by those names, so the names must agree in all three
 * places. save() gathers the boxes, has them checked, takes the typed rate from typedRates() and
 * then writes in two steps, first the studio's data with the rates, then the credentials.
 * m_loadedRate and m_loadedRegime carry from loading to saving what the boxes cannot show.
 */
#include "invoicing/DatiFiscaliStudio.h"

#include "core/ShortDate.h"
#include "core/db/Database.h"
#include "core/tax/ElectronicInvoice.h"
#include "core/tax/StsSettings.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <string_view>

using Form::Kind;

namespace {

// This and the next text are both the entries of the regime box and what its current text is
// compared with, so they must not be written out a second time elsewhere.
const QString Ordinary = QStringLiteral("ordinario");
const QString FlatRateChoice = QStringLiteral("forfettario");

// The rates in force, one a line: "22% dal 01/10/2013".
QString rateLines(const QList<VatRates::Period> &table)
{
    QStringList lines;
    for (const VatRates::Period &period : table) {
        // The first period is shown by its end, the day before the second begins: with a second
        // one from 01/10/2013 its line ends in "fino al 30/09/2013". Alone in the table, it runs
        // to "oggi". This needs the table in order of date.
        if (period.from == table.first().from)
            lines << QStringLiteral("%1% fino al %2")
                         .arg(period.rate)
                         .arg(table.size() > 1
                                  ? table[1].from.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))
                                  : QStringLiteral("oggi"));
        else
            lines << QStringLiteral("%1% dal %2")
                         .arg(period.rate)
                         .arg(period.from.toString(QStringLiteral("dd/MM/yyyy")));
    }
    return lines.join(QLatin1Char('\n'));
}

// The box of each field, for the focus after a message.
const char *controlOf(Studio::Field field)
{
    // The numbers in the names do not follow the order of the fields: the progressive is in Text9
    // and the rate in Text10. The loaded rate has no box of its own, so a problem with it leads to
    // the box of the new rate. With no default case, a compiler can warn when a field is added and
    // left out here.
    switch (field) {
    case Studio::Field::Surname:
        return "Text1";
    case Studio::Field::Name:
        return "Text2";
    case Studio::Field::VatNumber:
        return "Text3";
    case Studio::Field::TaxCode:
        return "Text4";
    case Studio::Field::Address:
        return "Text5";
    case Studio::Field::PostCode:
        return "Text6";
    case Studio::Field::Town:
        return "Text7";
    case Studio::Field::Province:
        return "Text8";
    case Studio::Field::VatRate:
        return "Text10";
    case Studio::Field::Progressive:
        return "Text9";
    case Studio::Field::Regime:
        return "Combo2";
    }
    return "Text1";
}

// The progressive the next file takes, shared by every desk through the database.
int nextProgressive(const StudioData &data)
{
    const Connection db;
    // A 0 is taken as no number from the database, and the one loaded with the studio's data is
    // shown instead.
    const int next = ElectronicInvoice::nextProgressive(db);
    return next == 0 ? data.nextProgressive : next;
}

} // namespace

DatiFiscaliStudio::DatiFiscaliStudio()
    : Screen(QStringLiteral("DatiFiscaliStudio"), QStringLiteral("Dati fiscali dello studio"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    const StudioData data = Studio::load();
    // No box shows this rate, so it is kept here for save() to hand back unchanged.
    m_loadedRate = data.vatRate;
    Form::Builder form(this);
    form.section(QStringLiteral("Chi emette le fatture"),
                 {
                     {"Cognome (o nome dello studio)", "Text1", Kind::Line, data.surname, {}, true},
                     {"Nome", "Text2", Kind::Line, data.name},
                     {"Partita IVA", "Text3", Kind::Line, data.vatNumber, {}, true},
                     {"Codice Fiscale", "Text4", Kind::Line, data.taxCode, {}, true},
                     {"Indirizzo", "Text5", Kind::Line, data.address, {}, true},
                     {"CAP", "Text6", Kind::Line, data.postCode, {}, true},
                     {"Città", "Text7", Kind::Line, data.town, {}, true},
                     {"Provincia", "Text8", Kind::Line, data.province, {}, true},
                     {"Telefono", "Text12", Kind::Line, data.phone},
                 },
                 2);
    form.section(QStringLiteral("Fatture"),
                 {
                     {"Prossimo progressivo fattura elettronica", "Text9", Kind::Line,
                      QString::number(nextProgressive(data))},
                 },
                 1);
    // The box below shows "ordinario" both for that regime and for no choice at all. The loaded
    // value is what lets save() tell them apart.
    m_loadedRegime = data.regime;
    form.section(QStringLiteral("Regime fiscale"),
                 {
                     {"Regime fiscale",
                      "Combo2",
                      Kind::Combo,
                      data.regime == Studio::FlatRateRegime ? FlatRateChoice : Ordinary,
                      {Ordinary, FlatRateChoice}},
                     {"Imposta di bollo addebitata al cliente", "Check1", Kind::Check,
                      data.stampCharged ? QStringLiteral("1") : QString()},
                 },
                 1);
    m_rates = new QLabel(rateLines(VatRates::table()), this);
    m_rates->setObjectName(QStringLiteral("Label20"));
    form.section(QStringLiteral("Aliquote IVA"),
                 {
                     {"Nuova aliquota IVA (%)", "Text10", Kind::Line},
                     {"In vigore dal", "Text11", Kind::Line},
                 },
                 2);
    form.add(m_rates);
    // The Sistema Tessera Sanitaria's credentials: the password and the pincode are never
    // shown; an empty box keeps the one kept before.
    const StsSettings::Credentials sts = StsSettings::credentials();
    form.section(QStringLiteral("Sistema Tessera Sanitaria"),
                 {
                     {"Utente (codice fiscale)", "Text20", Kind::Line, sts.user},
                     {"Password", "Text21", Kind::Line},
                     {"Pincode", "Text22", Kind::Line},
                 },
                 1);
    // The loop runs after the section is built, because box() can find only controls that exist.
    // The placeholder tells the user that a value is kept without showing it.
    for (const char *name : {"Text21", "Text22"}) {
        QLineEdit *secret = box(name);
        secret->setEchoMode(QLineEdit::Password);
        // The string_view makes this a comparison of the characters; two plain const char pointers
        // would be compared by address.
        const bool kept = name == std::string_view("Text21") ? StsSettings::hasPassword()
                                                             : StsSettings::hasPincode();
        secret->setPlaceholderText(kept ? QStringLiteral("(conservato: scrivere per cambiarlo)")
                                        : QString());
    }
    auto *note = new QLabel(
        QStringLiteral("Ogni nuova fattura è calcolata con l'aliquota in vigore alla sua data. "
                       "Dal 17/09/2011 l'ENPAV al 2% dell'imponibile è soggetto a IVA. Quando la "
                       "legge cambia l'aliquota, scriverla qui con il suo primo giorno. Le "
                       "fatture già emesse non cambiano."),
        this);
    note->setWordWrap(true);
    form.add(note);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &DatiFiscaliStudio::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_regime = control<QComboBox>(QStringLiteral("Combo2"));
    m_stampCharged = control<QCheckBox>(QStringLiteral("Check1"));
    // The stamp duty is a matter of the flat-rate regime alone.
    const auto followRegime = [this] {
        // The box is only greyed, and a tick in it stays. save() therefore looks at the regime as
        // well before it stores the choice.
        m_stampCharged->setEnabled(m_regime->currentText() == FlatRateChoice);
    };
    // The signal comes only when the text changes, so the state for the loaded regime has to be
    // set once by hand.
    followRegime();
    connect(m_regime, &QComboBox::currentTextChanged, this, followRegime);
}

QLineEdit *DatiFiscaliStudio::box(const char *name) const
{
    // The name must be one given to a line box in the constructor, since the callers use the
    // result at once.
    return control<QLineEdit>(QString::fromLatin1(name));
}

void DatiFiscaliStudio::save()
{
    // Everything is gathered into a new StudioData, so a field not set here would be saved with
    // its default and not with its stored value.
    StudioData data;
    data.surname = box("Text1")->text().trimmed();
    data.name = box("Text2")->text().trimmed();
    data.vatNumber = box("Text3")->text().trimmed();
    data.taxCode = box("Text4")->text().trimmed().toUpper();
    data.address = box("Text5")->text().trimmed();
    data.postCode = box("Text6")->text().trimmed();
    data.town = box("Text7")->text().trimmed();
    data.province = box("Text8")->text().trimmed().toUpper();
    data.phone = box("Text12")->text().trimmed();
    data.vatRate = m_loadedRate;
    // Leaving "ordinario" as it was keeps "no choice made".
    if (m_regime->currentText() == FlatRateChoice)
        data.regime = Studio::FlatRateRegime;
    else
        data.regime = m_loadedRegime.isEmpty() ? QString() : Studio::OrdinaryRegime;
    // Under the ordinary regime this is false even if the greyed box still has its tick.
    data.stampCharged = data.regime == Studio::FlatRateRegime && m_stampCharged->isChecked();
    // A text that is not a number goes on as 0, so the progressive is judged by Studio::problems
    // along with the other fields.
    bool isNumber = false;
    data.nextProgressive = box("Text9")->text().trimmed().toInt(&isNumber);
    if (!isNumber)
        data.nextProgressive = 0;

    // One problem is shown at a time, the first, and the focus goes to its box. Nothing has been
    // written yet, and the typed data stays on the screen.
    const QList<Studio::Problem> problems = Studio::problems(data);
    if (!problems.isEmpty()) {
        Messages::error(problems.first().message);
        // The control is looked for as a plain QWidget because the regime's is a combo box. The
        // text is selected only if the cast finds a line box; on a null pointer the cast gives
        // null too.
        auto *field = findChild<QWidget *>(QString::fromLatin1(controlOf(problems.first().field)));
        if (field)
            field->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        Messages::beep();
        return;
    }
    // The typed rate is checked before the first write, so a refused one leaves the studio's data
    // unsaved as well.
    std::optional<QList<VatRates::Period>> rates = typedRates();
    if (!rates)
        return;
    // The studio's data and rates are the clinic's, in the database (a failure there is
    // reported by it); the STS credentials stay in this desk's owner-only settings file.
    if (!Studio::save(data, *rates))
        return;
    // By now the data and rates are in the database. If this second write fails, the screen stays
    // open with its input still counted as unsaved, and "Salva" can be pressed again: the same
    // rate with the same day replaces itself. The password is the one text not trimmed, as spaces
    // may belong to it.
    if (!StsSettings::saveCredentials({box("Text20")->text().trimmed(), box("Text21")->text(),
                                       box("Text22")->text().trimmed()})) {
        Messages::error(QStringLiteral("Impossibile scrivere i dati fiscali nel file delle "
                                       "impostazioni"));
        return;
    }
    // This must come before close(), which would otherwise ask about input not saved.
    inputSaved();
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
    close();
}

std::optional<QList<VatRates::Period>> DatiFiscaliStudio::typedRates()
{
    // The list starts from the added rates and not from VatRates::table(), which is what the
    // screen shows. With both boxes empty it goes back as it is.
    QList<VatRates::Period> rates = VatRates::added();
    QLineEdit *rateBox = box("Text10");
    QLineEdit *dayBox = box("Text11");
    // The second trim removes the space left before the sign: "22 %" becomes "22 " and then "22".
    const QString rateText = rateBox->text().trimmed().remove(QLatin1Char('%')).trimmed();
    const QString dayText = dayBox->text().trimmed();
    if (rateText.isEmpty() && dayText.isEmpty())
        return rates;
    const auto refuse = [](QLineEdit *field, const QString &message) {
        Messages::error(message);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        Messages::beep();
    };
    bool isNumber = false;
    // Only a whole number passes: "22,5" is refused, and so is an empty rate beside a typed day.
    const int rate = rateText.toInt(&isNumber);
    if (!isNumber) {
        refuse(rateBox, QStringLiteral("Aliquota IVA non valida: scrivere un numero intero da 1 "
                                       "a 99"));
        return std::nullopt;
    }
    // A day that cannot be read becomes an invalid date, so VatRates::problem judges the day and
    // the rate together.
    const VatRates::Period period{ShortDate::day(dayText).value_or(QDate()), rate};
    const QString problem = VatRates::problem(period);
    if (!problem.isEmpty()) {
        // The message does not say which box it concerns, so the day decides: if it is valid the
        // focus goes to the rate, otherwise to the day.
        refuse(period.from.isValid() ? rateBox : dayBox, problem);
        return std::nullopt;
    }
    // The old period goes before the new one is added, so each typed day has one rate: 23 typed
    // for a day that had 22 leaves just the 23. The change is in this copy alone until save()
    // writes it.
    rates.removeIf([&period](const VatRates::Period &kept) { return kept.from == period.from; });
    rates.append(period);
    return rates;
}
