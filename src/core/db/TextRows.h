#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// Rows of text cells with every cell's UTF-8 bytes in one buffer. A hundred thousand clients
// of a dozen columns take a few megabytes here, where a QStringList per row costs about a
// kilobyte; a QString is made only for a cell that is asked for (the lines a list shows).
// Rows may have different numbers of cells; a missing cell reads as empty text.
class TextRows
{
public:
    qsizetype size() const { return static_cast<qsizetype>(m_rowCells.size()) - 1; }
    bool empty() const { return size() == 0; }
    void clear();

    void append(const QStringList &cells);
    // Adds a row cell by cell: addCell() for each cell, then endRow().
    void addCell(const char *utf8, qsizetype length);
    void endRow();
    // Gives back the room kept for more rows.
    void squeeze();

    QString cell(qsizetype row, qsizetype column) const;
    QStringList row(qsizetype row) const;
    std::vector<QStringList> lists() const;

private:
    QByteArray m_bytes;
    // Where each cell's bytes end, from the start of its row.
    std::vector<quint32> m_cellEnds;
    // Each row's first byte and first cell; one more entry for the row being added.
    std::vector<qsizetype> m_rowBytes = {0};
    std::vector<qsizetype> m_rowCells = {0};
};

namespace Sql {
// Sql::textRows (Database.h) into one compact buffer: a list of a hundred thousand rows in a
// few megabytes.
bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              TextRows &rows);
} // namespace Sql
