#pragma once

#include "core/db/Database.h"
#include "core/db/TextRows.h"
#include "core/stores/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One row of Richiami: something that brings an animal back (a vaccination, a follow-up),
// with the notices its owner was sent.
struct Recall
{
    qint64 code = 0;        // Codice_richiamo
    qint64 patientCode = 0; // Codice_paziente
    qint64 ownerCode = 0;   // Codice_cliente
    QString kind;           // tipo_richiamo: one of Recalls::kinds()
    QString description;    // descrizione (the vaccine, the check-up)
    QString due;            // data_scadenza, "dd/mm/yy"
    QString state;          // stato_richiamo: one of Recalls::states()
    int notices = 0;        // numero_avvisi
    QString lastNotice;     // data_ultimo_avviso, "dd/mm/yy"
    QString lastChannel;    // canale_ultimo_avviso: one of Recalls::channels()
    QString note;           // nota
};

// A recall in the list of those due, with what its notices need of the owner and the animal.
struct DueRecall
{
    Recall recall;
    QString ownerSurname; // as typed (apostrophes, not the storage form)
    QString ownerFirstName;
    QString phone;  // the mobile phone, else the home one, else the other one
    QString mobile; // the first of the owner's numbers that is a mobile one, else empty
    QString email;
    QString address;
    QString postCode;
    QString city;
    QString province;
    QString patientName;

    [[nodiscard]] QString ownerName() const;
};

// One owner's recalls due, in order of their due day.
struct OwnerRecalls
{
    qint64 ownerCode = 0;
    std::vector<DueRecall> recalls;
    [[nodiscard]] const DueRecall &first() const { return recalls.front(); }
};

// Which recalls the due list shows.
struct DueFilter
{
    QDate from;   // invalid: every overdue one
    QDate to;     // invalid: with no end
    QString kind; // empty: every kind
    // Empty: those still to be done ("da avvisare" and "avvisato").
    QStringList states;
};

// The clinic's recalls. Each read reports a database failure to the user itself; `failed`
// (when given) tells a failure apart from "nothing found".
namespace Recalls {
const QStringList &kinds();    // "Vaccino", "Controllo", "Antiparassitario", "Altro"
const QStringList &states();   // "da avvisare", "avvisato", "eseguito", "annullato"
const QStringList &channels(); // "lettera", "e-mail", "telefono", "SMS"
inline const QString ToNotify = QStringLiteral("da avvisare");
inline const QString Notified = QStringLiteral("avvisato");
inline const QString Done = QStringLiteral("eseguito");
inline const QString Cancelled = QStringLiteral("annullato");

// The longest description a recall keeps (a longer one is refused, never cut).
inline constexpr int DescriptionLength = 255;

// An Italian mobile number: after an optional +39 or 0039 and any spaces, it begins with 3.
bool isMobileNumber(const QString &phone);

// "da avvisare" or "avvisato": still to be done, so its owner may be told.
bool isOpen(const QString &state);

// A day typed as "dd/mm/yy" or "dd/mm/yyyy" (two-digit years are of this century); invalid
// when the text is no such day.
QDate dayOf(const QString &text);

// Appends the recall (its code is ignored; the due day is kept as "dd/mm/yy" and an empty
// state is "da avvisare"); the new code, or -1 after reporting the failure.
qint64 insert(const Connection &db, const Recall &recall);
std::optional<Recall> byCode(const Connection &db, qint64 code, bool *failed = nullptr);
// The recalls of an animal, by due day.
QList<Recall> ofPatient(const Connection &db, qint64 patientCode, bool *failed = nullptr);
Outcome setState(const Connection &db, qint64 code, const QString &state);
// Marks the recall "eseguito" and, with scheduleNext, writes the next one of the same kind and
// description a year after its due day, in one transaction; a vaccine's recall also records the
// dose, given today, in the animal's vaccinations. The new recall's code (0 when none was asked
// for, or when the recall was no longer open: nothing written), or -1 after reporting the
// failure (nothing written).
qint64 markDone(const Connection &db, qint64 code, bool scheduleNext);
// Records one notice sent for these recalls on that day by that channel, in one transaction:
// each one still open becomes "avvisato", its count goes up by one; one done or cancelled stays
// as it is. False after reporting the failure (nothing written).
bool markNotified(const Connection &db, const QList<qint64> &codes, const QString &channel,
                  const QDate &day);
// The same inside the caller's transaction (the outbox's mark of a message sent).
bool recordNotice(const Connection &db, const QList<qint64> &codes, const QString &channel,
                  const QDate &day);
// The open recalls of an animal, or of an owner, become "annullato": nobody is told of a recall
// whose animal or owner is gone. Part of the caller's transaction; false after a failure.
bool cancelOpenOfPatient(const Connection &db, qint64 patientCode);
bool cancelOpenOfOwner(const Connection &db, qint64 ownerCode);

// The recalls due in the filter's period, grouped by owner (surname, first name, code), each
// owner's by due day.
std::vector<DueRecall> due(const Connection &db, const DueFilter &filter, bool *failed = nullptr);
std::vector<OwnerRecalls> byOwner(const std::vector<DueRecall> &recalls);
// The filter of the due list as it opens: every overdue recall and those of the next 30 days.
DueFilter defaultFilter();

// The due recalls as the list shows them, the first of each owner's lines with the owner's
// name, phone and e-mail: owner, phone, e-mail, animal, kind, description, due day, state,
// notices, last notice; then the recall's code, which the list does not show.
const QStringList &dueHeadings();
TextRows dueRows(const std::vector<DueRecall> &recalls);
} // namespace Recalls
