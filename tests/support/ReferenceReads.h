#pragma once

#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/stores/Notes.h"
#include "core/stores/Patients.h"
#include "core/stores/RecordCards.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

// Plain reads of whole tables and of names, for the tests alone: the reference that the
// program's lists and look-ups (ListRows, the stores) are checked against. They sit in the
// stores' namespaces so that a test reads as the program would.

namespace Clients {
// Every client with that surname and first name, the first entered first.
QList<Client> allByName(const Connection &db, const QString &surname, const QString &firstName,
                        bool *failed = nullptr);
// The whole register ordered by surname, each row the columns of wholeListColumns() as text.
std::vector<QStringList> wholeList(const Connection &db, bool *failed = nullptr);
} // namespace Clients

namespace Patients {
// Every patient with that name, whoever the owner.
QList<Patient> byName(const Connection &db, const QString &name, bool *failed = nullptr);
// Every patient in stored order, each row the columns of wholeListColumns() as text.
std::vector<QStringList> wholeList(const Connection &db, bool *failed = nullptr);
} // namespace Patients

namespace RecordCards {
// The cards of every patient with that name (letter case ignored), oldest first.
QList<RecordCard> ofPatientNamed(const Connection &db, const QString &patientName,
                                 bool *failed = nullptr);
} // namespace RecordCards

namespace Invoices {
// The invoices whose Codice_cliente is that text, in storing order.
QList<Invoice> ofClient(const Connection &db, const QString &clientCode, bool *failed = nullptr);
// Every invoice as the register list shows it, in storing order, with the sums of the totals of
// the issued and of the cancelled ones.
struct Register
{
    TextRows rows;
    double issued = 0;
    double cancelled = 0;
};
std::optional<Register> wholeRegister(const Connection &db);
// The number the next invoice of that year would get: one more than the larger of the year's
// counter and the year's highest stored number. 0 after a failure.
qint64 nextNumber(const Connection &db, int year);
} // namespace Invoices

namespace Notes {
QList<Note> all(const Connection &db, bool *failed = nullptr);
// The notes whose day is exactly that text.
QList<Note> ofDay(const Connection &db, const QString &day, bool *failed = nullptr);
} // namespace Notes
