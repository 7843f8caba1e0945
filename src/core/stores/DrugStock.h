#pragma once

#include "core/db/Database.h"
#include "core/stores/DrugSales.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a movement of the stock is: a delivery, or packs that left it.
enum class MovementKind {
    Load,      // "Carico": a delivery from a supplier
    ToOwner,   // "Consegna al proprietario": handed to a client for a patient
    InClinic,  // "Uso in clinica"
    Destroyed, // "Scaduto o distrutto"
};

// One movement of packs of a lot (MovimentiFarmaci).
struct StockMovement
{
    qint64 code = 0;
    QString aic;
    QString lot;
    QString expiry; // yyyy-MM-dd; an unload takes its lot's
    MovementKind kind = MovementKind::Load;
    int packs = 0; // how many packs, always more than zero
    QString supplier;
    qint64 clientCode = 0;  // for packs handed to an owner
    qint64 patientCode = 0; // the owner's patient
    QString day;            // yyyy-MM-dd
    QString who;            // empty: the login in use
    QString recordedAt;     // yyyy-MM-dd HH:mm, set when recorded
};

// The packs left of a lot, or of a drug (then `lot` is empty and `expiry` the nearest).
struct StockLine
{
    QString aic;
    QString name; // the catalogue's name and package
    QString lot;
    QString expiry; // yyyy-MM-dd
    qint64 packs = 0;
};

// The clinic's stock of drugs, lot by lot: loads and unloads, never below zero.
namespace DrugStock {

QString kindText(MovementKind kind);
// The kinds in the order the screen lists them.
QStringList kindTexts();
std::optional<MovementKind> kindOf(const QString &text);

// The day of an expiry as typed or printed: dd/mm/yyyy, dd/mm/yy (this century), mm/yyyy or
// mm/yy (the month's last day), yyyy-mm-dd.
std::optional<QDate> expiryOf(const QString &typed);

// The one who records: the user name of the login in use, else the system user's name.
QString currentUser(const Connection &db);

struct Recorded
{
    qint64 code = -1;
    // Why the movement was refused, in Italian; empty when it was recorded or the database
    // failed (the failure is reported).
    QString refusal;
    bool ok() const { return code > 0; }
};
// Records the movement in one transaction that holds every other writer of the stock off, so
// that the lot's stock, checked inside it, never goes below zero, whichever desks unload at
// once. The drug must be in the catalogue.
Recorded record(const Connection &db, const StockMovement &movement);

// A drug sale of a pack of the catalogue: the sale and the unload of its packs (a whole number
// in the sale's quantity), lots nearest their expiry first, in one transaction; refused, with
// nothing stored, when the stock has fewer packs.
Recorded sell(const Connection &db, const DrugSale &sale, const QString &aic);

// The packs left of a lot; -1 after reporting a failure.
qint64 lotStock(const Connection &db, const QString &aic, const QString &lot);
// The expiry of a lot as its loads gave it; empty for a lot never loaded.
QString lotExpiry(const Connection &db, const QString &aic, const QString &lot);

// The lots with packs left, by drug name, then expiry; `failed` tells a failure apart.
std::vector<StockLine> byLot(const Connection &db, bool *failed = nullptr);
// The drugs with packs left, each with its nearest expiry.
std::vector<StockLine> byDrug(const Connection &db, bool *failed = nullptr);
// The lots with packs left that expire on `today` + `days` or before (already expired too),
// the nearest first.
std::vector<StockLine> expiring(const Connection &db, const QDate &today, int days = 60,
                                bool *failed = nullptr);

} // namespace DrugStock
