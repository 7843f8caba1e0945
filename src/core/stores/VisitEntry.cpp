/*
 * Stores a visit's card, with its optional weighing and dose, so that leaving before commit()
 * keeps none of them.
 */
#include "core/stores/VisitEntry.h"

namespace VisitEntry {

qint64 store(const Connection &db, const RecordCard &card, const std::optional<Weight> &weight,
             std::optional<Vaccination> dose)
{
    // A card alone is one statement, as it always was.
    if (!weight && !dose)
        return RecordCards::insert(db, card);
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 number = RecordCards::insert(db, card);
    if (number < 0)
        return -1;
    if (weight && !Weights::record(db, *weight))
        return -1;
    if (dose) {
        // The number exists only after the card's insert; `dose` is a copy, so the caller's stays
        // unchanged.
        dose->cardNumber = number;
        if (Vaccinations::add(db, *dose) < 0)
            return -1;
    }
    return transaction.commit() ? number : -1;
}

} // namespace VisitEntry
