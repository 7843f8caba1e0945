/*
 * Stores rows as one run of UTF-8 bytes plus three lists of offsets, and decodes a cell when it is
 * asked for. The rows "ab", "c" and then "d" give the bytes "abcd", the cell ends 2, 3, 1, the row
 * bytes 0, 3, 4 and the row cells 0, 2, 3. Cells added since the last endRow() are not yet seen by
 * the readers.
 */
#include "core/db/TextRows.h"

void TextRows::clear()
{
    m_bytes.clear();
    m_cellEnds.clear();
    // The leading 0 is the start of the first row; size() counts on it being there.
    m_rowBytes = {0};
    m_rowCells = {0};
}

void TextRows::append(const QStringList &cells)
{
    for (const QString &cell : cells) {
        const QByteArray bytes = cell.toUtf8();
        addCell(bytes.constData(), bytes.size());
    }
    endRow();
}

void TextRows::addCell(const char *utf8, qsizetype length)
{
    m_bytes.append(utf8, length);
    // Counted from the row's start, so 32 bits limit a single row and not the whole buffer.
    m_cellEnds.push_back(static_cast<quint32>(m_bytes.size() - m_rowBytes.back()));
}

void TextRows::endRow()
{
    m_rowBytes.push_back(m_bytes.size());
    m_rowCells.push_back(static_cast<qsizetype>(m_cellEnds.size()));
}

void TextRows::squeeze()
{
    m_bytes.squeeze();
    m_cellEnds.shrink_to_fit();
    m_rowBytes.shrink_to_fit();
    m_rowCells.shrink_to_fit();
}

QString TextRows::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= size() || column < 0)
        return {};
    const auto first = static_cast<size_t>(m_rowCells[static_cast<size_t>(row)]);
    const auto cells = static_cast<size_t>(m_rowCells[static_cast<size_t>(row) + 1]) - first;
    if (static_cast<size_t>(column) >= cells)
        return {};
    const qsizetype rowStart = m_rowBytes[static_cast<size_t>(row)];
    const qsizetype end = m_cellEnds[first + static_cast<size_t>(column)];
    // A cell starts where the one before it ends: in the row "ab", "c" the second runs from 2 to
    // 3.
    const qsizetype start = column == 0 ? 0 : m_cellEnds[first + static_cast<size_t>(column) - 1];
    return QString::fromUtf8(m_bytes.constData() + rowStart + start, end - start);
}

QStringList TextRows::row(qsizetype row) const
{
    QStringList cells;
    if (row < 0 || row >= size())
        return cells;
    const qsizetype count =
        m_rowCells[static_cast<size_t>(row) + 1] - m_rowCells[static_cast<size_t>(row)];
    cells.reserve(count);
    for (qsizetype column = 0; column < count; ++column)
        cells.append(cell(row, column));
    return cells;
}

std::vector<QStringList> TextRows::lists() const
{
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(size()));
    for (qsizetype row = 0; row < size(); ++row)
        rows.push_back(this->row(row));
    return rows;
}
