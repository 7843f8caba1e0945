#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// One line of a list for the REV: a pack (AIC) and its number of packs.
struct RevLine
{
    QString aic;
    QString name; // the catalogue's name and package
    qint64 packs = 0;
};

// The two lists the REV asks of a clinic that keeps its own stock: every 7 days the packs
// handed to owners ("Scarico settimanale"), and by 5 January and 5 July the unopened packs
// left of each drug ("Allineamento giacenze").
namespace RevLists {

enum class Kind { WeeklyUnload, StockAlignment };

QString title(Kind kind);

// The packs handed to owners from `from` to `to`, both included, per AIC, by name.
std::vector<RevLine> weeklyUnload(const Connection &db, const QDate &from, const QDate &to,
                                  bool *failed = nullptr);
// The packs left at the end of `day`, per AIC, by name; none for a drug with none left.
std::vector<RevLine> stockAlignment(const Connection &db, const QDate &day, bool *failed = nullptr);

// The lines as a CSV file (semicolons, as the clinic's spreadsheet reads it): AIC, name, packs.
QByteArray csv(const std::vector<RevLine> &lines);

// Remembers that the list was made (printed or written); false after reporting a failure.
bool markMade(const Connection &db, Kind kind, const QDate &from, const QDate &to,
              const QString &who);

// The deadline of an alignment (5 January, 5 July) that `today` is within 7 days of, or the
// deadline itself; an invalid day otherwise.
QDate alignmentDeadline(const QDate &today);
// The reminder of the alignment due: in the 7 days before a deadline, while no alignment was
// made in the month before it, for a clinic that keeps its stock here; empty otherwise.
QString alignmentReminder(const Connection &db, const QDate &today);

} // namespace RevLists
