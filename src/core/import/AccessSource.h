#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A column of an Access table: its name and its type as mdbtools names it ("Text",
// "Long Integer", "Currency", "DateTime", "Memo/Hyperlink"...), without a size.
struct AccessColumn
{
    QString name;
    QString type;
};

// One row of an Access table, one cell per column in the table's order. A cell without a value
// is std::nullopt; every other cell is the text mdb-export writes for it: numbers with a decimal
// point ("12.5000"), dates "yyyy-MM-dd HH:mm:ss", text as stored.
using AccessRow = std::vector<std::optional<QString>>;

// Where an import reads from: the Access file through mdbtools (AccessReader), or rows held in
// memory by the tests and the benchmark (AccessTables).
class AccessSource
{
public:
    virtual ~AccessSource() = default;

    // The user tables, in the file's order.
    virtual QStringList tables() const = 0;
    virtual std::vector<AccessColumn> columns(const QString &table) const = 0;
    // The number of rows the file declares for the table, or -1 when it cannot tell.
    virtual qint64 rowCount(const QString &table) = 0;
    // Hands every row to `row` in the file's order; `row` returns false to stop early. False,
    // with an Italian message in *error, when the table cannot be read to its end.
    virtual bool readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                          QString *error) = 0;
};

// Tables held in memory, in the form AccessReader yields them.
class AccessTables : public AccessSource
{
public:
    struct Table
    {
        QString name;
        std::vector<AccessColumn> columns;
        std::vector<AccessRow> rows;
    };

    void add(Table table) { m_tables.push_back(std::move(table)); }
    Table *find(const QString &name);

    QStringList tables() const override;
    std::vector<AccessColumn> columns(const QString &table) const override;
    qint64 rowCount(const QString &table) override;
    bool readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                  QString *error) override;

private:
    const Table *findTable(const QString &name) const;

    std::vector<Table> m_tables;
};
