/*
 * Serves tables held in memory to code that reads through the import interface. Lookups by name
 * share one linear, case-sensitive search, so the first of two tables with the same name wins.
 */
#include "core/import/AccessSource.h"

AccessTables::Table *AccessTables::find(const QString &name)
{
    // The cast only drops the const that findTable adds: this method is not const, so m_tables is
    // modifiable here.
    return const_cast<Table *>(findTable(name));
}

const AccessTables::Table *AccessTables::findTable(const QString &name) const
{
    for (const Table &table : m_tables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

QStringList AccessTables::tables() const
{
    QStringList names;
    for (const Table &table : m_tables)
        names << table.name;
    return names;
}

std::vector<AccessColumn> AccessTables::columns(const QString &table) const
{
    const Table *found = findTable(table);
    return found ? found->columns : std::vector<AccessColumn>();
}

qint64 AccessTables::rowCount(const QString &table)
{
    const Table *found = findTable(table);
    return found ? static_cast<qint64>(found->rows.size()) : -1;
}

bool AccessTables::readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                            QString *error)
{
    const Table *found = findTable(table);
    if (!found) {
        *error = QStringLiteral("la tabella %1 non esiste").arg(table);
        return false;
    }
    for (const AccessRow &cells : found->rows) {
        // Stopping early at the caller's wish is a success, so the method still returns true.
        if (!row(cells))
            break;
    }
    return true;
}
