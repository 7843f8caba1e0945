#pragma once

#include "core/db/Database.h"
#include "core/stores/RecordCards.h"
#include "core/stores/Vaccinations.h"
#include "core/stores/Weights.h"

#include <optional>

// A visit written from its record card: the card and, when the vet gave them, the weighing
// and the dose of vaccine, in one transaction.
namespace VisitEntry {

// The card's new number, or -1 after reporting the failure (nothing written). The dose takes
// the card's number.
qint64 store(const Connection &db, const RecordCard &card, const std::optional<Weight> &weight,
             std::optional<Vaccination> dose);

} // namespace VisitEntry
