#pragma once

#include "core/import/AccessSource.h"

#include <QHash>

#include <memory>

// An Access file (.mdb, Jet 3 or Jet 4) read through the mdbtools commands: mdb-ver recognises
// the file, mdb-tables and mdb-schema list its tables and columns, mdb-count and mdb-export read
// them. Each command runs as its own process with an argument list, never through a shell, so a
// damaged file that upsets mdbtools ends a command, never the program.
class AccessReader : public AccessSource
{
public:
    // Opens the file; nullptr with an Italian message in *error when mdbtools is missing, the
    // file cannot be read, or it is not an Access file.
    static std::unique_ptr<AccessReader> open(const QString &path, QString *error);

    QString path() const { return m_path; }
    QString version() const { return m_version; } // "JET3", "JET4", "ACE12"...

    QStringList tables() const override { return m_tables; }
    std::vector<AccessColumn> columns(const QString &table) const override;
    qint64 rowCount(const QString &table) override;
    bool readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                  QString *error) override;

    // The mdb-export options that give the cells their documented form.
    static QStringList exportArguments(const QString &path, const QString &table);

private:
    AccessReader() = default;

    QString m_path;
    QString m_version;
    QStringList m_tables;
    QHash<QString, std::vector<AccessColumn>> m_columns;
};

namespace AccessCsv {
// Reads rows of mdb-export's output from `bytes`, starting at *position: a quoted cell is text
// (doubled quotes inside), an empty unquoted cell has no value, any other unquoted cell is a
// number. Stops before a row that is not complete unless `atEnd`; *position moves past the
// rows read. False when the text cannot be mdb-export's output.
bool parse(const QByteArray &bytes, qsizetype *position, bool atEnd,
           const std::function<bool(AccessRow &&)> &row);
// The column names and types of every table in mdb-schema's output.
QHash<QString, std::vector<AccessColumn>> parseSchema(const QString &schema);
} // namespace AccessCsv
