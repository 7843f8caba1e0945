#pragma once

struct sqlite3;

// The ZFOLD collation: equality that ignores letter case, accented letters included, which
// Sql::matches() asks for on the file (Collation.cpp also holds Sql::matches() and the values
// Sql::matchValues() binds for it). Private to db/.
namespace Collation {

// Registers ZFOLD on a connection's SQLite handle; false without a handle or when SQLite
// refuses it.
bool registerOn(sqlite3 *sqlite);

} // namespace Collation
