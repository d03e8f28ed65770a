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
        m_store.resize(std::size_t(lastRow + 1), std::size_t(lastCol) + 1, 0, 0);
}

void KovraTextTable::appendRow()
{
    if (m_lastCol < 0)
        throw std::out_of_range("KovraTextTable: a row of no columns");
    ++m_lastRow;
    m_store.appendRow(0);
}

void KovraTextTable::restart(int lastCol, const std::vector<QString> &texts)
{
    if (lastCol < 0 || texts.empty() || texts.size() % (std::size_t(lastCol) + 1) != 0)
        throw std::invalid_argument("KovraTextTable: the texts are no whole rows");
    resize(-1, lastCol);
    append(texts);
}

void KovraTextTable::append(const std::vector<QString> &texts)
{
    const std::size_t width = std::size_t(m_lastCol) + 1;
    if (m_lastCol < 0 || texts.size() % width != 0)
        throw std::invalid_argument("KovraTextTable: the texts are no whole rows");
    m_store.reserve(std::size_t(m_lastRow + 1) + texts.size() / width);
    for (std::size_t k = 0; k < texts.size();) {
        appendRow();
        for (int c = 0; c <= m_lastCol; ++c, ++k)
            m_store.setText(std::size_t(m_lastRow), std::size_t(c), texts[k]);
    }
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
