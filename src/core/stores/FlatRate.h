#pragma once

#include "core/stores/Invoices.h"

#include <QString>
#include <QStringList>

// The flat-rate regime (regime forfettario, RF19): no IVA and no withholding; the ENPAV 2% is
// still charged, and a document whose amounts outside IVA are above 77,47 euro owes a 2,00 euro
// stamp duty, which the studio either bears or charges to the client.
namespace FlatRate {

// The regimes as the electronic invoice and the STS name them.
inline const QString OrdinaryRegime = QStringLiteral("RF01");
inline const QString FlatRateRegime = QStringLiteral("RF19");

inline constexpr qint64 StampThresholdCents = 7747;
inline constexpr double StampDuty = 2.0;

// The invoice was computed in the flat-rate regime.
bool applies(const Invoice &invoice);
// The regime an invoice was computed in, as the electronic invoice and the STS name it: "RF01"
// or "RF19".
QString regimeOf(const Invoice &invoice);

// Whether the stamp duty is due on a taxable amount and its ENPAV: when their sum is above 77,47.
bool stampDue(double taxable, double enpav);
// The stamp duty the client paid on a flat-rate invoice, in cents: on a line of its own in the
// electronic invoice and in the STS record. 0 when none is due or the studio bears it.
qint64 chargedStampCents(const Invoice &invoice);

// The amounts of the fees' sum S: taxable S x 100 / 102, ENPAV S x 2 / 102 (each rounded to the
// cent, ties to even, as every other formula), IVA 0; a legal person's withholding is 0. When
// the stamp duty is due it is noted, and added to the total when it is charged to the client.
Amounts amounts(double sum, bool legalPerson, bool stampCharged);

// The wording every flat-rate invoice carries: no IVA, no withholding.
inline const QString NoVatWording = QStringLiteral(
    "Operazione effettuata ai sensi dell'art. 1, commi 54-89, L. 190/2014 (regime forfettario), "
    "senza applicazione dell'IVA");
inline const QString NoWithholdingWording = QStringLiteral(
    "Compenso non soggetto a ritenuta d'acconto ai sensi dell'art. 1 c. 67 L. 190/2014");
// The electronic invoice's words for the stamp duty and for its summary outside IVA.
inline const QString VirtualStampWording =
    QStringLiteral("Imposta di bollo assolta in modo virtuale ai sensi dell'art. 6 DM 17/06/2014");
inline const QString SummaryWording =
    QStringLiteral("Regime forfettario art. 1 c. 54-89 L. 190/2014");
// On the copy the studio keeps, when the stamp duty is due.
inline const QString StampOnOriginal = QStringLiteral("Imposta di bollo assolta sull'originale");
// The words beside IVA and withholding on the entry screens.
inline const QString RegimeWords = QStringLiteral("Regime forfettario");

// `text` split into lines of at most `width` characters, at spaces.
QStringList wrapped(const QString &text, int width);

} // namespace FlatRate
