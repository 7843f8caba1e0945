#pragma once

class QSqlDatabase;

namespace Schema {
inline constexpr int Version = 1;
// Creates the tables of a new database file; leaves a current one untouched.
bool ensure(QSqlDatabase &db);
} // namespace Schema
