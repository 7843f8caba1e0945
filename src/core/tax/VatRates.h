#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The IVA rates of the law, each with its first day: a new invoice is computed at the rate in
// force on its date. The program knows 20% (until 16/09/2011), 21% (from 17/09/2011) and 22%
// (from 01/10/2013); the studio adds the rates of later laws on "Dati fiscali dello studio",
// kept with its data in the clinic's database.
namespace VatRates {

struct Period
{
    QDate from; // the first day the rate is in force
    int rate = 0;
    bool operator==(const Period &) const = default;
};

// The rates the program knows, oldest first.
QList<Period> builtIn();
// The rates the studio has added, oldest first.
QList<Period> added();
// Keeps the studio's rates in the clinic's database. False after the database's failure was
// reported.
bool setAdded(const QList<Period> &periods);
// The rates as the database keeps them, "2027-01-01=23;2028-07-01=24" (the first day, ISO, and
// the rate), and back, oldest first; an entry that cannot be added is left out.
QString storedText(const QList<Period> &periods);
QList<Period> fromStoredText(const QString &text);
// The program's rates and the studio's, oldest first; a rate the studio added on a day the
// program knows replaces it.
QList<Period> table();
QList<Period> merged(const QList<Period> &added);

// The rate in force on that day.
int inForce(const QDate &day);
int inForce(const QDate &day, const QList<Period> &table);

// Why a rate cannot be added, in Italian; empty when it can.
QString problem(const Period &period);

} // namespace VatRates
