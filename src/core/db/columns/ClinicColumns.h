#pragma once

#include <QLatin1StringView>

// DatiStudio: the clinic's own data, shared by every desk, one row per datum (its key and its
// value as text), so that a later datum is a new key rather than a new column.
namespace ClinicColumns {
inline constexpr QLatin1StringView Table{"DatiStudio"};

inline constexpr QLatin1StringView Key{"chiave"};
inline constexpr QLatin1StringView Value{"valore"};
} // namespace ClinicColumns

// The keys of DatiStudio. The studio's data keep the names they had under [studio] in the
// settings file; the mail's the names they had under [posta], after "posta_".
namespace ClinicKeys {
// Who issues the invoices.
inline constexpr QLatin1StringView Surname{"cognome"};
inline constexpr QLatin1StringView Name{"nome"};
inline constexpr QLatin1StringView VatNumber{"partita_iva"};
inline constexpr QLatin1StringView TaxCode{"codice_fiscale"};
inline constexpr QLatin1StringView Address{"indirizzo"};
inline constexpr QLatin1StringView PostCode{"cap"};
inline constexpr QLatin1StringView Town{"citta"};
inline constexpr QLatin1StringView Province{"provincia"};
inline constexpr QLatin1StringView Phone{"telefono"};
// The rate once chosen for new invoices (20 or 22).
inline constexpr QLatin1StringView VatRate{"aliquota_iva"};
// The rates the studio added: "2027-01-01=23;2028-07-01=24".
inline constexpr QLatin1StringView AddedVatRates{"aliquote_iva"};
// "RF01" or "RF19"; with the flat-rate regime, "si" when the stamp duty is charged.
inline constexpr QLatin1StringView Regime{"regime_fiscale"};
inline constexpr QLatin1StringView StampCharged{"bollo_addebitato"};
// The least progressive the next electronic-invoice file takes.
inline constexpr QLatin1StringView Progressive{"progressivo_fattura_elettronica"};
// The recall messages: the clinic's name ({studio}), their subject and text.
inline constexpr QLatin1StringView MailClinic{"posta_studio"};
inline constexpr QLatin1StringView MailSubject{"posta_oggetto"};
inline constexpr QLatin1StringView MailText{"posta_testo"};
// The minutes without use after which the program locks itself, once it has a second person
// (absent: 15; 0: never).
inline constexpr QLatin1StringView IdleLockMinutes{"blocco_inattivita_minuti"};
// The appointment book: the vets, one name a line; the length of a slot in minutes; the
// opening and closing times (HH:mm); the days the clinic works (1 Monday ... 7 Sunday, "1,2,3").
inline constexpr QLatin1StringView Vets{"agenda_veterinari"};
inline constexpr QLatin1StringView SlotMinutes{"agenda_durata_slot"};
inline constexpr QLatin1StringView Opens{"agenda_apertura"};
inline constexpr QLatin1StringView Closes{"agenda_chiusura"};
inline constexpr QLatin1StringView WorkingDays{"agenda_giorni"};
// The appointments' reminders: their subject and text, with placeholders.
inline constexpr QLatin1StringView ReminderSubject{"promemoria_oggetto"};
inline constexpr QLatin1StringView ReminderText{"promemoria_testo"};
} // namespace ClinicKeys
