#pragma once

// The grid's cells, column by column: each cell is one 64-bit word that holds a short Latin-1 text
// itself, or the place of a longer text in its column's text buffer, or a reference to a text the
// caller owns (a QString, or a cell of another store the caller keeps). Colours are kept per column as a small palette
// with one byte a cell, and not at all while a column has one colour. A million rows of five columns thus cost little
// more than their texts, where a QString and two colours a cell cost about 120 bytes.
//
// Texts in a buffer are never changed in place: a text set again goes to the end, and a buffer is
// packed again once more of it is dead than alive. Moving rows moves words only.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovra {

class KovraCellStore {
public:
    // The tag of a word that refers to another store's cell (KovraCellStore.cpp has the words'
    // layout), and the row map's mark of an empty row.
    static constexpr std::uint64_t StoreReferenceTag = 5;
    static constexpr std::uint32_t NoSourceRow = 0xffffffffU;

    // Rows and columns count from 0 (the title row is row 0). New cells are empty, with fore colour
    // 0 and back colour titleBack in row 0, dataBack in the others.
    void resize(std::size_t rows, std::size_t cols, std::int32_t titleBack, std::int32_t dataBack);
    void reserve(std::size_t rows);
    std::size_t rowCount() const { return m_rows; }
    std::size_t colCount() const { return m_columns.size(); }

    // Reading. text() makes a QString (sharing the caller's text for a reference); view() gives
    // the text without making one where the cell's form allows, else decodes it into scratch.
    QString text(std::size_t row, std::size_t col) const;
    QStringView view(std::size_t row, std::size_t col, QString &scratch) const;
    bool isEmpty(std::size_t row, std::size_t col) const;
    // True when the two cells of the column certainly hold the same text (the same word, or the
    // same cell of a caller's store); false says nothing.
    bool sameText(std::size_t rowA, std::size_t rowB, std::size_t col) const;
    // The caller's text a cell refers to, or nullptr for an owned or empty cell.
    const QString *reference(std::size_t row, std::size_t col) const;
    // The texts of rows first..last of a column; texts that have no UTF-16 form of their own are
    // decoded into arena, which must live (and stay untouched) as long as the views are used.
    std::vector<QStringView> columnViews(
        std::size_t col, std::size_t first, std::size_t last, std::vector<char16_t> &arena) const;

    // Writing. setText copies; setReference keeps the pointer (nullptr reads as empty);
    // setStoreReference refers to cell (sourceRow, sourceCol) of a store the caller keeps, which
    // must not hold references itself.
    void setText(std::size_t row, std::size_t col, QStringView text);
    void setReference(std::size_t row, std::size_t col, const QString *text);
    void setStoreReference(
        std::size_t row, std::size_t col, const KovraCellStore &source, std::size_t sourceRow, std::size_t sourceCol);
    // Rows 1.. of the column refer to the same rows of column sourceCol of source, at no cost a
    // cell: the mapped columns share one row number a row, which row moves move. A write to one
    // of their cells gives the column its words again.
    void mapColumn(std::size_t col, const KovraCellStore &source, std::size_t sourceCol);
    // Rows fromRow..toRow of columns colFrom..colTo refer to the same cells of source, whose
    // columns they are mapped onto already, as rows appended to a list read in parts do. False,
    // changing nothing, unless every mapped column lies in that range mapped onto its own column
    // of source, and every other column of the range too.
    bool extendMapping(
        std::size_t fromRow, std::size_t toRow, std::size_t colFrom, std::size_t colTo, const KovraCellStore &source);
    void clearText(std::size_t row, std::size_t col);
    // Every cell of rows from..to becomes empty, fore colour fore, back colour back.
    void clearRows(std::size_t from, std::size_t to, std::int32_t fore, std::int32_t back);
    // One more row of empty cells, fore colour 0, back colour back.
    void appendRow(std::int32_t back);
    // The rows from fromRow on of part, a store of as many columns holding no references, below
    // the last row, each with fore colour 0 and back colour back.
    void appendRows(const KovraCellStore &part, std::size_t fromRow, std::int32_t back);
    // Drops every owned text and reference; colours stay.
    void dropTexts();
    // Every reference becomes an owned copy of the text it refers to.
    void ownReferences();

    std::int32_t backColor(std::size_t row, std::size_t col) const { return m_columns[col].back.get(row); }
    std::int32_t foreColor(std::size_t row, std::size_t col) const { return m_columns[col].fore.get(row); }
    void setBackColor(std::size_t row, std::size_t col, std::int32_t color) { m_columns[col].back.set(row, color); }
    void setForeColor(std::size_t row, std::size_t col, std::int32_t color) { m_columns[col].fore.set(row, color); }

    // Row moves, as std::rotate over rows [first, last) bringing middle to first.
    void rotateRows(std::size_t first, std::size_t middle, std::size_t last);
    void swapRows(std::size_t a, std::size_t b);
    void copyRow(std::size_t from, std::size_t to);
    // Row first + k takes what row first + order[k] held.
    void permuteRows(std::size_t first, const std::vector<int> &order);
    void copyCol(std::size_t from, std::size_t to);

    // The bytes the store holds, for the benchmarks.
    std::size_t memoryUse() const;

private:
    // The one-byte-a-cell colours of a column: a palette and, once the column has two colours,
    // an index a cell; past 256 colours one 32-bit value a cell.
    class Colours {
    public:
        void resize(std::size_t n, std::int32_t value);
        std::int32_t get(std::size_t i) const
        {
            if (!m_full.empty())
                return m_full[i];
            return m_index.empty() ? m_palette[0] : m_palette[m_index[i]];
        }
        void set(std::size_t i, std::int32_t value)
        {
            // Banding writes two colours in turn: both are tried before the palette is searched.
            if (m_full.empty() && !m_index.empty()) {
                if (m_palette[m_lastIndex] == value) {
                    m_index[i] = m_lastIndex;
                    return;
                }
                if (m_palette[m_otherIndex] == value) {
                    std::swap(m_lastIndex, m_otherIndex);
                    m_index[i] = m_lastIndex;
                    return;
                }
            }
            setSlowly(i, value);
        }
        void setSlowly(std::size_t i, std::int32_t value);
        void fill(std::size_t from, std::size_t to, std::int32_t value);
        void append(std::int32_t value)
        {
            if (m_full.empty() && m_index.empty() && value == m_palette[0])
                ++m_size;
            else
                resize(m_size + 1, value);
        }
        void rotate(std::size_t first, std::size_t middle, std::size_t last);
        void swap(std::size_t a, std::size_t b);
        void copy(std::size_t from, std::size_t to);
        void permute(std::size_t first, const std::vector<int> &order);
        void assignFrom(const Colours &other) { *this = other; }
        std::size_t memoryUse() const;

    private:
        std::uint8_t paletteIndex(std::int32_t value)
        {
            // Runs of one colour are the rule: the last index found is tried first.
            if (m_palette[m_lastIndex] == value)
                return m_lastIndex;
            m_otherIndex = m_lastIndex;
            m_lastIndex = findIndex(value);
            return m_lastIndex;
        }
        std::uint8_t findIndex(std::int32_t value);
        // Palette entries looked up last; both always name an entry.
        std::uint8_t m_lastIndex = 0;
        std::uint8_t m_otherIndex = 0;
        std::size_t m_size = 0;
        std::vector<std::int32_t> m_palette {0};
        std::vector<std::uint8_t> m_index;
        std::vector<std::int32_t> m_full;
    };

    // A column of another store that cells of this column refer to.
    struct Source {
        const KovraCellStore *store = nullptr;
        std::size_t col = 0;
    };

    struct Column {
        // All rows, or row 0 alone in a mapped column.
        std::vector<std::uint64_t> cells;
        std::vector<Source> sources;
        bool mapped = false;
        std::size_t mapSlot = 0;
        std::vector<char> latin1;
        std::vector<char16_t> utf16;
        // Texts too long for a buffer place; cells refer to them by index.
        std::vector<QString> long_;
        std::size_t deadLatin1 = 0;
        std::size_t deadUtf16 = 0;
        Colours back;
        Colours fore;
    };

    // The cell's word, made up from the row map in a mapped column.
    std::uint64_t wordAt(const Column &column, std::size_t row) const
    {
        if (!column.mapped || row == 0)
            return column.cells[row];
        const std::uint32_t source = m_rowMap[row];
        return source == NoSourceRow
            ? 0
            : StoreReferenceTag | (std::uint64_t(column.mapSlot) << 3) | (std::uint64_t(source) << 11);
    }
    // A mapped column gets its words back; the row map goes with the last mapped column.
    void unmap(Column &column);
    void unmapAll();
    bool anyMapped() const { return !m_rowMap.empty(); }
    // Row moves that include the title row are made on words alone.
    void unmapIfTitleMoves(std::size_t first)
    {
        if (first == 0)
            unmapAll();
    }
    static std::uint64_t encode(Column &column, QStringView text);
    // The word as its source store holds it, for a cell that refers to another store; else word.
    const KovraCellStore *sourceOf(const Column &column, std::uint64_t &word) const
    {
        if ((word & 7) != StoreReferenceTag)
            return this;
        const Source &source = column.sources[std::size_t((word >> 3) & 0xff)];
        word = source.store->m_columns[source.col].cells[std::size_t(word >> 11)];
        return source.store;
    }
    std::size_t sourceSlot(Column &column, const KovraCellStore &source, std::size_t sourceCol);
    static std::size_t decodedLength(const Column &column, std::uint64_t word);
    static void release(Column &column, std::uint64_t word);
    // Packs the column when length more units would not fit its buffers' offsets.
    static void makeRoom(Column &column, std::size_t length);
    static bool placesNothing(const Column &column);
    static void packIfWasteful(Column &column);
    static void pack(Column &column);
    template <typename Fn> void forEachColumn(Fn fn);

    std::size_t m_rows = 0;
    std::vector<Column> m_columns;
    // The source row of each row of the mapped columns (NoRow: empty); empty while none is mapped.
    std::vector<std::uint32_t> m_rowMap;
};

} // namespace kovra
