#pragma once

// Texts a caller keeps for a grid in shadow mode to refer to: rows 0..lastRow by columns
// 0..lastCol, held as compactly as the grid holds its own. The grid reads them where they are, so
// a text changed here is what the grid shows next; the table must outlive the grid's references.

#include "KovraCellStore.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace kovra {

class KovraTextTable {
public:
    // A writable cell of the table, as at() hands it out.
    class Cell {
    public:
        Cell(KovraTextTable &table, int row, int col)
            : m_table(table)
            , m_row(row)
            , m_col(col)
        {
        }
        Cell &operator=(const QString &text)
        {
            m_table.setText(m_row, m_col, text);
            return *this;
        }
        operator QString() const { return m_table.text(m_row, m_col); }

    private:
        KovraTextTable &m_table;
        int m_row;
        int m_col;
    };

    // Rows 0..lastRow by columns 0..lastCol, every text empty.
    void resize(int lastRow, int lastCol);
    // One more row of empty texts, for a loader that learns the count as it reads.
    void appendRow();
    // Takes the rows of part (row 0 first) in place of its own.
    void restart(KovraTextTable &&part);
    // Adds the rows of part below the last row; the rows held keep their places, so a grid's
    // references to them stay good while the rest of a list comes in. fromRow: part's first row
    // to add.
    void append(const KovraTextTable &part, int fromRow = 0);
    // Room for this many rows in all, so that appending them moves nothing.
    void reserve(int rows) { m_store.reserve(std::size_t(std::max(rows, 0))); }
    int lastRow() const { return m_lastRow; }
    int lastCol() const { return m_lastCol; }

    // Throw std::out_of_range outside the table.
    QString text(int row, int col) const;
    void setText(int row, int col, QStringView text);
    Cell at(int row, int col)
    {
        check(row, col);
        return Cell(*this, row, col);
    }
    QString at(int row, int col) const { return text(row, col); }

    const KovraCellStore &store() const { return m_store; }
    void swap(KovraTextTable &other) noexcept;

private:
    void check(int row, int col) const;

    KovraCellStore m_store;
    int m_lastRow = -1;
    int m_lastCol = -1;
};

} // namespace kovra
