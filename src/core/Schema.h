#pragma once

class QSqlDatabase;

namespace Schema {
inline constexpr int Version = 2;
// Creates the tables of a new database file and brings an older one up to date (new tables,
// new columns); leaves a current one untouched.
bool ensure(QSqlDatabase &db);
} // namespace Schema
