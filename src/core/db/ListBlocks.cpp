/*
 * Holds blocks in a map ordered by index and remembers the last one found or put, so repeated
 * requests skip the lookup; the remembered pointer is cleared whenever its block is dropped.
 */
#include "core/db/ListBlocks.h"

#include <algorithm>
#include <cstdlib>

ListBlock ListBlock::reversed() const
{
    ListBlock turned;
    for (qsizetype row = rows.size() - 1; row >= 0; --row)
        turned.rows.append(rows.row(row));
    turned.rows.squeeze();
    turned.firstKey = lastKey;
    turned.lastKey = firstKey;
    return turned;
}

void ListBlocks::clear()
{
    m_blocks.clear();
    m_lastIndex = -1;
    m_last = nullptr;
}

const ListBlock *ListBlocks::find(qsizetype index) const
{
    if (index == m_lastIndex && m_last)
        return m_last;
    const auto found = m_blocks.find(index);
    if (found == m_blocks.end())
        return nullptr;
    m_lastIndex = index;
    // Map elements keep their address when others are added or erased, so this pointer holds until
    // its own block goes.
    m_last = &found->second;
    return m_last;
}

const ListBlock &ListBlocks::put(qsizetype index, ListBlock block)
{
    const auto placed = m_blocks.insert_or_assign(index, std::move(block)).first;
    dropFarFrom(index);
    m_lastIndex = index;
    m_last = &placed->second;
    return placed->second;
}

void ListBlocks::dropFarFrom(qsizetype near)
{
    // The block just put always stays, whatever the number kept.
    while (m_blocks.size() > std::max<std::size_t>(m_kept, 1)) {
        const qsizetype lowest = m_blocks.begin()->first;
        const qsizetype highest = m_blocks.rbegin()->first;
        // On a tie the lowest goes: with near 10, lowest 5 and highest 15, both are 5 away and 5
        // is dropped.
        const qsizetype dropped =
            std::abs(near - lowest) >= std::abs(highest - near) ? lowest : highest;
        if (dropped == m_lastIndex) {
            m_lastIndex = -1;
            m_last = nullptr;
        }
        m_blocks.erase(dropped);
    }
}
