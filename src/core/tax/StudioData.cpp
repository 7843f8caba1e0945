/*
 * Converts the studio's fiscal data between the typed StudioData and the text values ClinicData
 * keeps, checks them field by field, and answers what new invoices need. Loading passes through
 * fromValues and saving through valuesOf, so a key added to one needs its counterpart in the
 * other. Saving does not run the checks: a caller that wants valid data calls problems first. The
 * invoice getters read the database afresh each time, so they follow the last saved choice.
 */
#include "core/tax/StudioData.h"

#include "core/Clock.h"
#include "core/Rights.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Invoices.h"
#include "core/tax/FiscalCodes.h"
#include "core/tax/VatRates.h"

#include <QStringList>

#include <utility>

namespace Studio {

namespace {

// A key absent from the values gives an empty string, which leaves the text fields empty and the
// regime unchosen.
StudioData fromValues(const ClinicData::Values &values)
{
    namespace Key = ClinicKeys;
    StudioData data;
    data.surname = values.value(Key::Surname);
    data.name = values.value(Key::Name);
    data.vatNumber = values.value(Key::VatNumber);
    data.taxCode = values.value(Key::TaxCode);
    data.address = values.value(Key::Address);
    data.postCode = values.value(Key::PostCode);
    data.town = values.value(Key::Town);
    data.province = values.value(Key::Province);
    data.phone = values.value(Key::Phone);
    // A missing or non-numeric rate becomes 0, the value that stands for no rate chosen.
    data.vatRate = values.value(Key::VatRate).toInt();
    // The flag tells a missing or unreadable number from a stored one: without it a new studio
    // would start from 0, which is below the permitted range. A stored "0" does parse, stays 0 and
    // is then reported by problems.
    bool isNumber = false;
    data.nextProgressive = values.value(Key::Progressive).toInt(&isNumber);
    if (!isNumber)
        data.nextProgressive = 1;
    data.regime = values.value(Key::Regime).trimmed().toUpper();
    // Anything other than "si", in whatever case, counts as not charged, including a missing
    // value.
    data.stampCharged = values.value(Key::StampCharged)
                            .trimmed()
                            .compare(QLatin1String("si"), Qt::CaseInsensitive) == 0;
    return data;
}

// The data as the database keeps them, and the keys they leave out, as the settings file once
// left them out: no phone, no rate chosen, no regime chosen.
std::pair<ClinicData::Values, QStringList> valuesOf(const StudioData &data)
{
    namespace Key = ClinicKeys;
    ClinicData::Values values = {
        {Key::Surname, data.surname.trimmed()},
        {Key::Name, data.name.trimmed()},
        {Key::VatNumber, data.vatNumber.trimmed()},
        {Key::TaxCode, data.taxCode.trimmed().toUpper()},
        {Key::Address, data.address.trimmed()},
        {Key::PostCode, data.postCode.trimmed()},
        {Key::Town, data.town.trimmed()},
        {Key::Province, data.province.trimmed()},
        {Key::Progressive, QString::number(data.nextProgressive)},
    };
    // Keys to delete are listed apart because leaving a key out of the values alone would not say
    // that its old value must go. Clearing the phone, for example, puts its key here.
    QStringList removed;
    if (data.phone.trimmed().isEmpty())
        removed << Key::Phone;
    else
        values.insert(Key::Phone, data.phone.trimmed());
    if (data.vatRate == 0)
        removed << Key::VatRate;
    else
        values.insert(Key::VatRate, QString::number(data.vatRate));
    // A studio that never chose its regime keeps no choice.
    if (data.regime.isEmpty()) {
        // The stamp choice goes together with the regime: with no regime, a stampCharged of true
        // is not stored and reads back as false.
        removed << Key::Regime << Key::StampCharged;
    } else {
        values.insert(Key::Regime, data.regime);
        values.insert(Key::StampCharged,
                      data.stampCharged ? QStringLiteral("si") : QStringLiteral("no"));
    }
    return {values, removed};
}

} // namespace

// Fields are checked independently, so one call can report several of them, but each gets at most
// one message. An empty list means the data can be saved as they are. The texts are trimmed here
// as they are when stored, so surrounding blanks raise no problem.
QList<Problem> problems(const StudioData &data)
{
    QList<Problem> found;
    const auto add = [&found](Field field, const QString &message) {
        found.append({field, message});
    };
    // The length limit depends on the first name: a surname standing alone is a studio's name and
    // may take 80 characters, while one with a first name beside it may take 60. A text of 70 is
    // therefore within the limit only while the name is empty.
    if (data.surname.trimmed().isEmpty())
        add(Field::Surname, QStringLiteral("Inserire il Cognome del veterinario o il nome dello "
                                           "studio"));
    else if (!FiscalCodes::isLatinText(data.surname.trimmed(),
                                       data.name.trimmed().isEmpty() ? 80 : 60))
        add(Field::Surname, QStringLiteral("Il Cognome (o nome dello studio) è troppo lungo o "
                                           "contiene caratteri non ammessi"));
    // The first name is optional, because a studio can be known by one name alone; it is checked
    // only when present.
    if (!data.name.trimmed().isEmpty() && !FiscalCodes::isLatinText(data.name.trimmed(), 60))
        add(Field::Name, QStringLiteral("Il Nome è troppo lungo o contiene caratteri non ammessi"));
    if (data.vatNumber.trimmed().isEmpty())
        add(Field::VatNumber, QStringLiteral("Inserire la Partita IVA dello studio"));
    else if (!FiscalCodes::isVatNumber(data.vatNumber.trimmed()))
        add(Field::VatNumber,
            QStringLiteral("Partita IVA dello studio non valida: sono 11 cifre e l'ultima è "
                           "la cifra di controllo"));
    if (data.taxCode.trimmed().isEmpty())
        add(Field::TaxCode, QStringLiteral("Inserire il Codice Fiscale dello studio"));
    else if (!FiscalCodes::isTaxCode(data.taxCode.trimmed()))
        add(Field::TaxCode,
            QStringLiteral("Codice Fiscale dello studio non valido: 16 lettere e cifre con il "
                           "carattere di controllo, oppure 11 cifre"));
    if (data.address.trimmed().isEmpty())
        add(Field::Address, QStringLiteral("Inserire l'Indirizzo dello studio"));
    else if (!FiscalCodes::isLatinText(data.address.trimmed(), 60))
        add(Field::Address, QStringLiteral("L'Indirizzo dello studio è troppo lungo o contiene "
                                           "caratteri non ammessi"));
    // The post code has no separate message for an empty field; one check and one message serve
    // both cases, as for the province below.
    if (!FiscalCodes::isPostCode(data.postCode.trimmed()))
        add(Field::PostCode,
            QStringLiteral("CAP dello studio non valido: scrivere 5 cifre, per esempio 00185"));
    if (data.town.trimmed().isEmpty())
        add(Field::Town, QStringLiteral("Inserire la Città dello studio"));
    else if (!FiscalCodes::isLatinText(data.town.trimmed(), 60))
        add(Field::Town, QStringLiteral("La Città dello studio è troppo lunga o contiene "
                                        "caratteri non ammessi"));
    if (!FiscalCodes::isProvince(data.province.trimmed()))
        add(Field::Province, QStringLiteral("Provincia dello studio non valida: scrivere la "
                                            "sigla di 2 lettere maiuscole, per esempio RM"));
    // 0 passes because the choice is optional. This is the rate once chosen by the studio, not the
    // one applied to new invoices, so rates added through VatRates are not accepted here.
    if (data.vatRate != 0 && data.vatRate != Invoices::OldVatRate && data.vatRate != VatRate)
        add(Field::VatRate, QStringLiteral("Aliquota IVA non valida: scegliere 20% o 22%"));
    if (data.nextProgressive < 1 || data.nextProgressive > LastProgressive)
        add(Field::Progressive,
            QStringLiteral("Progressivo non valido: scrivere un numero da 1 a 99999"));
    // An empty regime is valid and is treated as the ordinary one by regimeForNewInvoices. The
    // comparison is exact, with no trimming or change of case.
    if (!data.regime.isEmpty() && data.regime != OrdinaryRegime && data.regime != FlatRateRegime)
        add(Field::Regime,
            QStringLiteral("Regime fiscale non valido: scegliere ordinario o forfettario"));
    return found;
}

StudioData load()
{
    return fromValues(ClinicData::read());
}

StudioData load(const Connection &db)
{
    return fromValues(ClinicData::read(db));
}

// The rights check comes first, so a user without the right causes no write. This overload
// mentions the added rates neither among the values nor among the removed keys; use the other one
// to change them.
bool save(const StudioData &data)
{
    if (!Rights::check(Rights::Action::StudioData))
        return false;
    const auto [values, removed] = valuesOf(data);
    return ClinicData::write(values, removed);
}

bool save(const StudioData &data, const QList<VatRates::Period> &addedRates)
{
    if (!Rights::check(Rights::Action::StudioData))
        return false;
    // The bindings are not const here because the added rates join the same values and removed
    // keys, which lets a single write carry both the studio's data and its rates.
    auto [values, removed] = valuesOf(data);
    // An empty list deletes the studio's own rates, leaving the built-in ones in force.
    if (addedRates.isEmpty())
        removed << ClinicKeys::AddedVatRates;
    else
        values.insert(ClinicKeys::AddedVatRates, VatRates::storedText(addedRates));
    return ClinicData::write(values, removed);
}

// The rate depends on today's date and the table in VatRates; the vatRate field of StudioData
// plays no part.
int rateForNewInvoices()
{
    return VatRates::inForce(Clock::today());
}

QString regimeForNewInvoices()
{
    // An unchosen or unknown regime falls back to the ordinary one, so callers receive one of two
    // values and never an empty text.
    return load().regime == FlatRateRegime ? FlatRateRegime : OrdinaryRegime;
}

bool stampChargedForNewInvoices()
{
    return load().stampCharged;
}

QString progressiveText(int progressive)
{
    // Pads with zeros to five digits: 7 gives "00007". The width is a minimum, so a longer number
    // would not be cut; the upper bound checked in problems keeps it at five.
    return QStringLiteral("%1").arg(progressive, 5, 10, QLatin1Char('0'));
}

} // namespace Studio
