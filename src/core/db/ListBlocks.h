#pragma once

#include "core/db/TextRows.h"

#include <QVariant>

#include <cstddef>
#include <map>

// A block of a long list's rows, in the order the list shows them.
struct ListBlock
{
    TextRows rows;
    // The order values of the block's first and last shown row: a block next to this one
    // continues from them.
    QVariantList firstKey;
    QVariantList lastKey;

    // The same rows the other way round (a block read forwards, shown backwards).
    ListBlock reversed() const;
};

// The blocks of a long list kept in memory, by their index (block 0 holds the top lines). It
// knows nothing of where the rows come from: ListRows reads a block through its loader and
// puts it here. At most `kept` blocks stay: the farthest from the one put last go first.
class ListBlocks
{
public:
    void setKept(std::size_t kept) { m_kept = kept; }
    std::size_t size() const { return m_blocks.size(); }
    void clear();

    // The block in memory at that index, or nullptr.
    const ListBlock *find(qsizetype index) const;
    // Keeps the block at that index, dropping the farthest when there are too many (never the
    // block just put, the nearest to itself); the block as kept.
    const ListBlock &put(qsizetype index, ListBlock block);

private:
    void dropFarFrom(qsizetype near);

    std::map<qsizetype, ListBlock> m_blocks;
    std::size_t m_kept = 32;
    // The block asked for last: a view asks for every cell of a line, and for line after line
    // of the same block.
    mutable qsizetype m_lastIndex = -1;
    mutable const ListBlock *m_last = nullptr;
};
