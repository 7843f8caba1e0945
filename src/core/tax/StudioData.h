#pragma once

#include "core/stores/FlatRate.h"
#include "core/tax/VatRates.h"

#include <QList>
#include <QString>

class Connection;

// The studio's own fiscal data, kept in the clinic's database: who issues the invoices (and what
// the letterhead says when the clinic has no letterhead file), the IVA rate of new invoices and
// the progressive of the next electronic-invoice file.
struct StudioData
{
    QString surname;   // the vet's surname, or the studio's name when `name` is empty
    QString name;      // the vet's first name
    QString vatNumber; // partita IVA
    QString taxCode;   // codice fiscale
    QString address;
    QString postCode; // CAP
    QString town;
    QString province;
    QString phone; // printed on the letterhead made from these data; may stay empty
    // The rate the studio once chose for new invoices, still read and kept; new invoices now
    // take the rate in force on their date (VatRates).
    int vatRate = 0;
    int nextProgressive = 1;
    QString regime;            // "RF01" ordinario, "RF19" forfettario; empty until chosen (RF01)
    bool stampCharged = false; // forfettario: the stamp duty is charged to the client
};

namespace Studio {

inline constexpr int VatRate = 22;
inline constexpr int LastProgressive = 99999;
using FlatRate::FlatRateRegime;
using FlatRate::OrdinaryRegime;

enum class Field {
    Surname,
    Name,
    VatNumber,
    TaxCode,
    Address,
    PostCode,
    Town,
    Province,
    VatRate,
    Progressive,
    Regime
};

struct Problem
{
    Field field;
    QString message; // Italian, for the user
};

// Every field that is missing or malformed, in screen order.
QList<Problem> problems(const StudioData &data);

// The data of the clinic's database (ClinicData), shared by every desk.
StudioData load();
StudioData load(const Connection &db);
// Writes the data into the database, in one transaction; with the rates the studio added
// (VatRates), those too. False after the database's failure was reported.
bool save(const StudioData &data);
bool save(const StudioData &data, const QList<VatRates::Period> &addedRates);

// The rate in force today (VatRates): an invoice dated today is computed at it.
int rateForNewInvoices();
// The regime new invoices are computed in: "RF19" when the studio has chosen the flat-rate
// regime, else "RF01".
QString regimeForNewInvoices();
// Whether a flat-rate studio charges the stamp duty to its clients.
bool stampChargedForNewInvoices();

// The file name's progressive: five digits ("00007").
QString progressiveText(int progressive);

} // namespace Studio
