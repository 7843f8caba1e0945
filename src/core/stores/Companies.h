#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/stores/Clients.h"

#include <QString>

#include <memory>
#include <optional>

// Legal persons: a company keeps its name in the surname alone, with no first name. The client
// screens find one by that name when the first name is left empty.
namespace Companies {

// The clients with that name and no first name, as the client search lists them (code, name as
// typed, first name), first entered first; nullptr after reporting a failure.
std::unique_ptr<ListRows> byNameRows(const QString &name,
                                     const ListRows::Sizes &sizes = ListRows::Sizes());
// The first client entered with that name and no first name; `failed` tells a failure (already
// reported) apart from none.
std::optional<Client> first(const Connection &db, const QString &name, bool *failed = nullptr);

} // namespace Companies
