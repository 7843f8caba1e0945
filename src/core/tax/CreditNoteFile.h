#pragma once

#include "core/db/Database.h"
#include "core/stores/CreditNotes.h"
#include "core/tax/ElectronicInvoice.h"

// The electronic file of a credit note to a business client: TD04, positive amounts, the
// credited invoice named in DatiFattureCollegate. A private client's note stays on paper.
namespace CreditNoteFile {

// The note with that number in that year as the electronic invoice writes it, with the client
// and recipient of its invoice. Nothing when there is no such note; `failed` tells a failure
// (already reported) apart.
std::optional<ElectronicInvoice::Subject> find(const Connection &db, qint64 number, int year,
                                               bool *failed = nullptr);

// Finds the note, checks it and writes its file as ElectronicInvoice::generate does.
ElectronicInvoice::Outcome generate(qint64 number, int year,
                                    const QString &folder = ElectronicInvoice::defaultFolder());

} // namespace CreditNoteFile
