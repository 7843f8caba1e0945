/*
 * Checks, loads and stores the studio's fiscal data, one settings key per value, and answers what
 * new invoices need. The functions share no data in memory: they open the settings again when
 * called, so a change saved by one is read by the next. problems() looks at a StudioData without
 * touching the file, and save() does not call it, so a caller that wants valid data on file must
 * check first. Both writers finish through Settings::saveOwnerOnly, whose result is what they
 * return. The rate of new invoices comes from the VatRates table and today's date, not from the
 * stored rate.
 */
#include "core/tax/StudioData.h"

#include "core/Clock.h"
#include "core/Settings.h"
#include "core/tax/FiscalCodes.h"
#include "core/tax/VatRates.h"

namespace Studio {

namespace {

// These names are the format of the settings file: after a renamed key, values already stored
// under the old one would read as missing.
const QString SurnameKey = QStringLiteral("studio/cognome");
const QString NameKey = QStringLiteral("studio/nome");
const QString VatNumberKey = QStringLiteral("studio/partita_iva");
const QString TaxCodeKey = QStringLiteral("studio/codice_fiscale");
const QString AddressKey = QStringLiteral("studio/indirizzo");
const QString PostCodeKey = QStringLiteral("studio/cap");
const QString TownKey = QStringLiteral("studio/citta");
const QString ProvinceKey = QStringLiteral("studio/provincia");
const QString PhoneKey = QStringLiteral("studio/telefono");
const QString VatRateKey = QStringLiteral("studio/aliquota_iva");
const QString RegimeKey = QStringLiteral("studio/regime_fiscale");
const QString StampChargedKey = QStringLiteral("studio/bollo_addebitato");
const QString ProgressiveKey = QStringLiteral("studio/progressivo_fattura_elettronica");

} // namespace

// The checks follow the order of the Field enum, which is the order the problems come out in. The
// text fields are trimmed before they are checked, as save() trims them before writing. The phone
// has no check, since it may stay empty.
QList<Problem> problems(const StudioData &data)
{
    QList<Problem> found;
    const auto add = [&found](Field field, const QString &message) {
        found.append({field, message});
    };
    // The else makes empty and malformed exclusive, so a field yields one message at most. The
    // length allowed depends on the first name: without one this is a studio's name and may have
    // 80 characters, with one it is a surname and may have 60.
    if (data.surname.trimmed().isEmpty())
        add(Field::Surname, QStringLiteral("Inserire il Cognome del veterinario o il nome dello "
                                           "studio"));
    else if (!FiscalCodes::isLatinText(data.surname.trimmed(),
                                       data.name.trimmed().isEmpty() ? 80 : 60))
        add(Field::Surname, QStringLiteral("Il Cognome (o nome dello studio) è troppo lungo o "
                                           "contiene caratteri non ammessi"));
    if (!data.name.trimmed().isEmpty() && !FiscalCodes::isLatinText(data.name.trimmed(), 60))
        add(Field::Name, QStringLiteral("Il Nome è troppo lungo o contiene caratteri non ammessi"));
    if (data.vatNumber.trimmed().isEmpty())
        add(Field::VatNumber, QStringLiteral("Inserire la Partita IVA dello studio"));
    else if (!FiscalCodes::isVatNumber(data.vatNumber.trimmed()))
        add(Field::VatNumber,
            QStringLiteral("Partita IVA dello studio non valida: sono 11 cifre e l'ultima è "
                           "la cifra di controllo"));
    // The code is checked as typed, while save() stores it in upper case.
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
    // 0 means that no rate was ever chosen and is no problem; it is also what load() gives when
    // the key is missing.
    if (data.vatRate != 0 && data.vatRate != OldVatRate && data.vatRate != VatRate)
        add(Field::VatRate, QStringLiteral("Aliquota IVA non valida: scegliere 20% o 22%"));
    // A stored progressive that is not a number is read by load() as 0, so it is reported here
    // too.
    if (data.nextProgressive < 1 || data.nextProgressive > LastProgressive)
        add(Field::Progressive,
            QStringLiteral("Progressivo non valido: scrivere un numero da 1 a 99999"));
    // The comparison is exact, so "rf19" would be refused; load() has already trimmed the regime
    // and put it in upper case. Empty means not chosen yet and passes.
    if (!data.regime.isEmpty() && data.regime != OrdinaryRegime && data.regime != FlatRateRegime)
        add(Field::Regime,
            QStringLiteral("Regime fiscale non valido: scegliere ordinario o forfettario"));
    return found;
}

// A missing key gives an empty text, rate 0 or progressive 1, so a new settings file loads without
// error and problems() then tells what has to be filled in.
StudioData load()
{
    const auto settings = Settings::open();
    StudioData data;
    data.surname = settings->value(SurnameKey).toString();
    data.name = settings->value(NameKey).toString();
    data.vatNumber = settings->value(VatNumberKey).toString();
    data.taxCode = settings->value(TaxCodeKey).toString();
    data.address = settings->value(AddressKey).toString();
    data.postCode = settings->value(PostCodeKey).toString();
    data.town = settings->value(TownKey).toString();
    data.province = settings->value(ProvinceKey).toString();
    data.phone = settings->value(PhoneKey).toString();
    data.vatRate = settings->value(VatRateKey, 0).toInt();
    data.nextProgressive = settings->value(ProgressiveKey, 1).toInt();
    data.regime = settings->value(RegimeKey).toString().trimmed().toUpper();
    // Just "si", in any case and with blanks around it, means charged; a missing key, "no" or
    // other text gives false.
    data.stampCharged = settings->value(StampChargedKey)
                            .toString()
                            .trimmed()
                            .compare(QLatin1String("si"), Qt::CaseInsensitive) == 0;
    return data;
}

// The progressive is written along with the rest, so the data must have been loaded after the last
// setNextProgressive(): an older copy would put the earlier number back.
bool save(const StudioData &data)
{
    const auto settings = Settings::open();
    settings->setValue(SurnameKey, data.surname.trimmed());
    settings->setValue(NameKey, data.name.trimmed());
    settings->setValue(VatNumberKey, data.vatNumber.trimmed());
    settings->setValue(TaxCodeKey, data.taxCode.trimmed().toUpper());
    settings->setValue(AddressKey, data.address.trimmed());
    settings->setValue(PostCodeKey, data.postCode.trimmed());
    settings->setValue(TownKey, data.town.trimmed());
    settings->setValue(ProvinceKey, data.province.trimmed());
    if (data.phone.trimmed().isEmpty())
        settings->remove(PhoneKey);
    else
        settings->setValue(PhoneKey, data.phone.trimmed());
    // Removing the key instead of writing 0 keeps "never chosen" as an absent key, the same as in
    // a file that never had it.
    if (data.vatRate == 0)
        settings->remove(VatRateKey);
    else
        settings->setValue(VatRateKey, data.vatRate);
    settings->setValue(ProgressiveKey, data.nextProgressive);
    // A studio that never chose its regime keeps its file as it was.
    if (data.regime.isEmpty()) {
        // The stamp choice goes with the regime: with no regime set, a true stampCharged is not
        // kept and loads as false.
        settings->remove(RegimeKey);
        settings->remove(StampChargedKey);
    } else {
        settings->setValue(RegimeKey, data.regime);
        settings->setValue(StampChargedKey,
                           data.stampCharged ? QStringLiteral("si") : QStringLiteral("no"));
    }
    return Settings::saveOwnerOnly(*settings);
}

// Touches the one key, so the studio's other data stay as they are on file. The range is not
// checked here; problems() is what reports a number outside 1 to 99999.
bool setNextProgressive(int progressive)
{
    const auto settings = Settings::open();
    settings->setValue(ProgressiveKey, progressive);
    return Settings::saveOwnerOnly(*settings);
}

int rateForNewInvoices()
{
    return VatRates::inForce(Clock::today());
}

// Unlike load(), which returns the stored text even when it is unknown, this settles on one of two
// values: " rf19 " gives RF19, while an empty or unknown regime gives RF01.
QString regimeForNewInvoices()
{
    const QString chosen = Settings::open()->value(RegimeKey).toString().trimmed().toUpper();
    return chosen == FlatRateRegime ? FlatRateRegime : OrdinaryRegime;
}

bool stampChargedForNewInvoices()
{
    return load().stampCharged;
}

// The width of 5 is a minimum filled with zeros: 7 becomes "00007" and 99999, the last
// progressive, just fits.
QString progressiveText(int progressive)
{
    return QStringLiteral("%1").arg(progressive, 5, 10, QLatin1Char('0'));
}

} // namespace Studio
