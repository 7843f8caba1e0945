#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"

#include <QList>
#include <QString>

// One row of Agendanote: a note of the agenda for a day.
struct Note
{
    qint64 code = 0; // Codice_nota
    QString type;    // Tipo_nota: "Vaccino", "Appuntamento" or "Altro"
    QString day;     // data_nota, as shown ("dd/mm/yy" by default)
    QString text;    // Testo_nota
};

// The agenda's notes, in the order they were written. Each read reports a database failure to
// the user itself; `failed` (when given) tells a failure apart from "nothing found".
namespace Notes {
// Appends the note (its code is ignored); the new code, or -1 after reporting the failure.
qint64 insert(const Connection &db, const Note &note);
// A row of a SELECT * on Agendanote, as a note.
Note fromRow(const Query &row);
// Every note, or the notes whose day is exactly that text, as the agenda lists them (code,
// type, day, text), read as the list shows them (see ListRows); nullptr after reporting a
// failure.
std::unique_ptr<ListRows> allRows(const ListRows::Sizes &sizes = ListRows::Sizes());
std::unique_ptr<ListRows> ofDayRows(const QString &day,
                                    const ListRows::Sizes &sizes = ListRows::Sizes());
// The notes whose day is exactly that text, in the order they were written.
QList<Note> forDay(const Connection &db, const QString &day, bool *failed = nullptr);
} // namespace Notes
