#include "KovraTextTable.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace kovra {

void KovraTextTable::resize(int lastRow, int lastCol)
{
    if (lastRow < -1 || lastCol < -1)
        throw std::out_of_range("KovraTextTable: negative size");
    m_store = KovraCellStore();
    m_lastRow = lastRow;
    m_lastCol = lastCol;
    if (lastCol >= 0)
        m_store.resize(std::size_t(lastRow) + 1, std::size_t(lastCol) + 1, 0, 0);
}

void KovraTextTable::appendRow()
{
    if (m_lastCol < 0)
        throw std::out_of_range("KovraTextTable: a row of no columns");
    ++m_lastRow;
    m_store.appendRow(0);
}

void KovraTextTable::restart(KovraTextTable &&part)
{
    // The store itself stays where it is: the grid names it, not the table.
    m_store = std::move(part.m_store);
    m_lastRow = part.m_lastRow;
    m_lastCol = part.m_lastCol;
    part.resize(-1, m_lastCol);
}

void KovraTextTable::append(const KovraTextTable &part, int fromRow)
{
    if (part.m_lastCol != m_lastCol)
        throw std::invalid_argument("KovraTextTable: rows of another width");
    m_store.appendRows(part.m_store, std::size_t(std::max(fromRow, 0)), 0);
    m_lastRow = int(m_store.rowCount()) - 1;
}

void KovraTextTable::check(int row, int col) const
{
    if (row < 0 || row > m_lastRow || col < 0 || col > m_lastCol)
        throw std::out_of_range(
            "KovraTextTable: (" + std::to_string(row) + ", " + std::to_string(col) + ") outside the table");
}

QString KovraTextTable::text(int row, int col) const
{
    check(row, col);
    return m_store.text(std::size_t(row), std::size_t(col));
}

void KovraTextTable::setText(int row, int col, QStringView text)
{
    check(row, col);
    m_store.setText(std::size_t(row), std::size_t(col), text);
}

void KovraTextTable::swap(KovraTextTable &other) noexcept
{
    std::swap(m_store, other.m_store);
    std::swap(m_lastRow, other.m_lastRow);
    std::swap(m_lastCol, other.m_lastCol);
}

} // namespace kovra
