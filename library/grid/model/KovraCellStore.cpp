#include "KovraCellStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kovra {

namespace {

// The low three bits of a cell's word say what the rest holds; an empty cell is the word 0.
constexpr std::uint64_t TagMask = 7;
constexpr std::uint64_t TagInline = 1; // bits 3..5 the length (1..7), bits 8.. the Latin-1 bytes
constexpr std::uint64_t TagLatin1 = 2; // bits 3..42 the offset in the column's Latin-1 buffer, 43.. the length
constexpr std::uint64_t TagUtf16 = 3; // the same in the UTF-16 buffer
constexpr std::uint64_t TagLong = 4; // bits 3.. the index of a text of the column's long texts
constexpr std::uint64_t TagStore = KovraCellStore::StoreReferenceTag; // bits 3..10 the column's source, 11.. the row
constexpr std::uint64_t TagReference = 7; // the caller's QString's address, whose low bits are 0

constexpr int OffsetBits = 40;
constexpr int LengthBits = 21;
constexpr std::size_t MaxPlacedLength = (std::size_t(1) << LengthBits) - 1;
constexpr std::size_t MaxOffset = (std::size_t(1) << OffsetBits) - 1;
constexpr std::size_t InlineLength = 7;
constexpr std::size_t MaxSources = 256;
constexpr std::uint32_t NoRow = KovraCellStore::NoSourceRow;
// Below this many dead units a buffer is not worth packing.
constexpr std::size_t PackThreshold = 1 << 16;

static_assert(alignof(QString) >= 8, "a reference's low three bits carry the tag");

std::uint64_t tag(std::uint64_t word)
{
    return word & TagMask;
}
std::uint64_t placed(std::uint64_t kind, std::size_t offset, std::size_t length)
{
    return kind | (std::uint64_t(offset) << 3) | (std::uint64_t(length) << (3 + OffsetBits));
}
std::size_t offsetOf(std::uint64_t word)
{
    return std::size_t((word >> 3) & MaxOffset);
}
std::size_t lengthOf(std::uint64_t word)
{
    return std::size_t(word >> (3 + OffsetBits));
}
std::size_t inlineLength(std::uint64_t word)
{
    return std::size_t((word >> 3) & 7);
}
std::size_t sourceSlotOf(std::uint64_t word)
{
    return std::size_t((word >> 3) & 0xff);
}
std::size_t sourceRowOf(std::uint64_t word)
{
    return std::size_t(word >> 11);
}
const QString *referenceOf(std::uint64_t word)
{
    return reinterpret_cast<const QString *>(std::uintptr_t(word & ~TagMask));
}

bool isLatin1(QStringView text)
{
    const char16_t *p = text.utf16();
    char16_t any = 0;
    for (qsizetype k = 0; k < text.size(); ++k)
        any |= p[k];
    return any < 0x100;
}

// Decodes a Latin-1 cell (inline or in the buffer) into out, which has room for it.
void decodeLatin1(const std::vector<char> &buffer, std::uint64_t word, char16_t *out)
{
    if (tag(word) == TagInline) {
        const std::size_t n = inlineLength(word);
        for (std::size_t k = 0; k < n; ++k)
            out[k] = char16_t((word >> (8 + 8 * k)) & 0xff);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(buffer.data() + offsetOf(word));
    const std::size_t n = lengthOf(word);
    for (std::size_t k = 0; k < n; ++k)
        out[k] = char16_t(p[k]);
}

// Copies a placed text from one buffer to the end of another; the word that places it there.
template <typename Unit>
std::uint64_t movePlaced(std::uint64_t word, const std::vector<Unit> &from, std::vector<Unit> &to)
{
    const std::size_t at = to.size();
    const Unit *text = from.data() + offsetOf(word);
    to.insert(to.end(), text, text + lengthOf(word));
    return placed(tag(word), at, lengthOf(word));
}

std::size_t latin1Length(std::uint64_t word)
{
    if (tag(word) == TagInline)
        return inlineLength(word);
    if (tag(word) == TagLatin1)
        return lengthOf(word);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

std::uint8_t KovraCellStore::Colours::findIndex(std::int32_t value)
{
    const auto found = std::find(m_palette.begin(), m_palette.end(), value);
    if (found != m_palette.end())
        return std::uint8_t(found - m_palette.begin());
    m_palette.push_back(value);
    return std::uint8_t(m_palette.size() - 1);
}

void KovraCellStore::Colours::resize(std::size_t n, std::int32_t value)
{
    if (m_size == 0) {
        m_palette.assign(1, value);
        m_lastIndex = m_otherIndex = 0;
        m_index = {};
        m_full = {};
        m_size = n;
        return;
    }
    if (!m_full.empty()
        || (n > m_size && m_palette.size() == 256 && !m_index.empty()
            && std::find(m_palette.begin(), m_palette.end(), value) == m_palette.end())) {
        if (m_full.empty()) {
            m_full.resize(m_size);
            for (std::size_t i = 0; i < m_size; ++i)
                m_full[i] = m_palette[m_index[i]];
            m_index = {};
        }
        m_full.resize(n, value);
    } else if (n > m_size && (!m_index.empty() || value != m_palette[0])) {
        if (m_index.empty())
            m_index.assign(m_size, 0);
        m_index.resize(n, paletteIndex(value));
    } else if (!m_index.empty()) {
        m_index.resize(n);
    }
    m_size = n;
}

void KovraCellStore::Colours::setSlowly(std::size_t i, std::int32_t value)
{
    if (!m_full.empty()) {
        m_full[i] = value;
        return;
    }
    if (m_index.empty()) {
        if (value == m_palette[0])
            return;
        m_index.assign(m_size, 0);
    }
    if (m_palette.size() == 256 && std::find(m_palette.begin(), m_palette.end(), value) == m_palette.end()) {
        m_full.resize(m_size);
        for (std::size_t k = 0; k < m_size; ++k)
            m_full[k] = m_palette[m_index[k]];
        m_index = {};
        m_full[i] = value;
        return;
    }
    m_index[i] = paletteIndex(value);
}

void KovraCellStore::Colours::fill(std::size_t from, std::size_t to, std::int32_t value)
{
    if (from == 0 && to >= m_size) {
        // One colour again: the column gives up its index.
        m_palette.assign(1, value);
        m_lastIndex = m_otherIndex = 0;
        m_index = {};
        m_full = {};
        return;
    }
    if (!m_full.empty()) {
        std::fill(m_full.begin() + std::ptrdiff_t(from), m_full.begin() + std::ptrdiff_t(to), value);
        return;
    }
    if (m_index.empty() && value == m_palette[0])
        return;
    if (m_index.empty())
        m_index.assign(m_size, 0);
    if (m_palette.size() == 256 && std::find(m_palette.begin(), m_palette.end(), value) == m_palette.end()) {
        for (std::size_t i = from; i < to; ++i)
            set(i, value);
        return;
    }
    const std::uint8_t index = paletteIndex(value);
    std::fill(m_index.begin() + std::ptrdiff_t(from), m_index.begin() + std::ptrdiff_t(to), index);
}

void KovraCellStore::Colours::rotate(std::size_t first, std::size_t middle, std::size_t last)
{
    if (!m_full.empty())
        std::rotate(m_full.begin() + std::ptrdiff_t(first), m_full.begin() + std::ptrdiff_t(middle),
            m_full.begin() + std::ptrdiff_t(last));
    else if (!m_index.empty())
        std::rotate(m_index.begin() + std::ptrdiff_t(first), m_index.begin() + std::ptrdiff_t(middle),
            m_index.begin() + std::ptrdiff_t(last));
}

void KovraCellStore::Colours::swap(std::size_t a, std::size_t b)
{
    if (!m_full.empty())
        std::swap(m_full[a], m_full[b]);
    else if (!m_index.empty())
        std::swap(m_index[a], m_index[b]);
}

void KovraCellStore::Colours::copy(std::size_t from, std::size_t to)
{
    set(to, get(from));
}

void KovraCellStore::Colours::permute(std::size_t first, const std::vector<int> &order)
{
    auto apply = [&](auto &v) {
        std::remove_reference_t<decltype(v)> moved(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            moved[k] = v[first + std::size_t(order[k])];
        std::copy(moved.begin(), moved.end(), v.begin() + std::ptrdiff_t(first));
    };
    if (!m_full.empty())
        apply(m_full);
    else if (!m_index.empty())
        apply(m_index);
}

std::size_t KovraCellStore::Colours::memoryUse() const
{
    return m_palette.capacity() * sizeof(std::int32_t) + m_index.capacity() + m_full.capacity() * sizeof(std::int32_t);
}

// ---------------------------------------------------------------------------------------------
// Texts

std::uint64_t KovraCellStore::encode(Column &column, QStringView text)
{
    const std::size_t n = std::size_t(text.size());
    if (n == 0)
        return 0;
    const char16_t *p = text.utf16();
    const bool latin1 = isLatin1(text);
    if (latin1 && n <= InlineLength) {
        std::uint64_t word = TagInline | (std::uint64_t(n) << 3);
        for (std::size_t k = 0; k < n; ++k)
            word |= std::uint64_t(p[k] & 0xff) << (8 + 8 * k);
        return word;
    }
    if (n > MaxPlacedLength) {
        column.long_.push_back(text.toString());
        return TagLong | (std::uint64_t(column.long_.size() - 1) << 3);
    }
    if (latin1) {
        const std::size_t at = column.latin1.size();
        column.latin1.resize(at + n);
        char *out = column.latin1.data() + at;
        for (std::size_t k = 0; k < n; ++k)
            out[k] = char(p[k]);
        return placed(TagLatin1, at, n);
    }
    const std::size_t at = column.utf16.size();
    column.utf16.insert(column.utf16.end(), p, p + n);
    return placed(TagUtf16, at, n);
}

void KovraCellStore::release(Column &column, std::uint64_t word)
{
    switch (tag(word)) {
    case TagLatin1:
        column.deadLatin1 += lengthOf(word);
        break;
    case TagUtf16:
        column.deadUtf16 += lengthOf(word);
        break;
    case TagLong:
        column.long_[std::size_t(word >> 3)] = QString();
        break;
    default:
        break;
    }
}

void KovraCellStore::packIfWasteful(Column &column)
{
    const bool latin1 = column.deadLatin1 > PackThreshold && column.deadLatin1 * 2 > column.latin1.size();
    const bool utf16 = column.deadUtf16 > PackThreshold && column.deadUtf16 * 2 > column.utf16.size();
    if (latin1 || utf16)
        pack(column);
}

void KovraCellStore::pack(Column &column)
{
    std::vector<char> latin1;
    std::vector<char16_t> utf16;
    std::vector<QString> longTexts;
    latin1.reserve(column.latin1.size() > column.deadLatin1 ? column.latin1.size() - column.deadLatin1 : 0);
    utf16.reserve(column.utf16.size() > column.deadUtf16 ? column.utf16.size() - column.deadUtf16 : 0);
    for (std::uint64_t &word : column.cells) {
        switch (tag(word)) {
        case TagLatin1:
            word = movePlaced(word, column.latin1, latin1);
            break;
        case TagUtf16:
            word = movePlaced(word, column.utf16, utf16);
            break;
        case TagLong:
            longTexts.push_back(column.long_[std::size_t(word >> 3)]);
            word = TagLong | (std::uint64_t(longTexts.size() - 1) << 3);
            break;
        default:
            break;
        }
    }
    column.latin1.swap(latin1);
    column.utf16.swap(utf16);
    column.long_.swap(longTexts);
    column.deadLatin1 = 0;
    column.deadUtf16 = 0;
}

template <typename Fn> void KovraCellStore::forEachColumn(Fn fn)
{
    for (Column &column : m_columns)
        fn(column);
}

bool KovraCellStore::placesNothing(const Column &column)
{
    return std::none_of(column.cells.begin(), column.cells.end(), [](std::uint64_t w) {
        const std::uint64_t t = tag(w);
        return t == TagLatin1 || t == TagUtf16 || t == TagLong;
    });
}

void KovraCellStore::reserve(std::size_t rows)
{
    for (Column &column : m_columns)
        if (!column.mapped)
            column.cells.reserve(rows);
}

void KovraCellStore::resize(std::size_t rows, std::size_t cols, std::int32_t titleBack, std::int32_t dataBack)
{
    if (rows < 2)
        unmapAll();
    if (cols < m_columns.size()) {
        m_columns.resize(cols);
        if (std::none_of(m_columns.begin(), m_columns.end(), [](const Column &c) { return c.mapped; }))
            m_rowMap = {};
    }
    const std::size_t oldRows = m_rows;
    if (anyMapped())
        m_rowMap.resize(rows, NoRow);
    for (Column &column : m_columns) {
        // A mapped column keeps row 0 alone as a word; the rest are the row map's.
        if (!column.mapped && rows < oldRows) {
            for (std::size_t r = rows; r < oldRows; ++r)
                release(column, column.cells[r]);
            column.cells.resize(rows);
            if (placesNothing(column)) {
                // The buffers start again, keeping their room for the next load.
                column.latin1.clear();
                column.utf16.clear();
                column.long_.clear();
                column.deadLatin1 = column.deadUtf16 = 0;
            } else {
                packIfWasteful(column);
            }
        } else if (!column.mapped) {
            column.cells.resize(rows, 0);
        }
        if (oldRows == 0 && rows > 0) {
            column.back.resize(1, titleBack);
            column.fore.resize(1, 0);
        }
        column.back.resize(rows, dataBack);
        column.fore.resize(rows, 0);
    }
    while (m_columns.size() < cols) {
        Column column;
        column.cells.assign(rows, 0);
        if (rows > 0) {
            column.back.resize(1, titleBack);
            column.fore.resize(1, 0);
        }
        column.back.resize(rows, dataBack);
        column.fore.resize(rows, 0);
        m_columns.push_back(std::move(column));
    }
    m_rows = rows;
}

bool KovraCellStore::extendMapping(
    std::size_t fromRow, std::size_t toRow, std::size_t colFrom, std::size_t colTo, const KovraCellStore &source)
{
    if (!anyMapped() || fromRow < 1 || toRow >= m_rows || fromRow > toRow)
        return false;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        const bool inRange = c >= colFrom && c <= colTo;
        if (column.mapped != inRange)
            return false;
        if (inRange && (column.sources[column.mapSlot].store != &source || column.sources[column.mapSlot].col != c))
            return false;
    }
    for (std::size_t r = fromRow; r <= toRow; ++r)
        m_rowMap[r] = std::uint32_t(r);
    return true;
}

void KovraCellStore::unmap(Column &column)
{
    if (!column.mapped)
        return;
    column.cells.resize(m_rows);
    column.mapped = false;
    for (std::size_t r = 1; r < m_rows; ++r)
        column.cells[r] = m_rowMap[r] == NoRow
            ? 0
            : TagStore | (std::uint64_t(column.mapSlot) << 3) | (std::uint64_t(m_rowMap[r]) << 11);
    if (std::none_of(m_columns.begin(), m_columns.end(), [](const Column &c) { return c.mapped; }))
        m_rowMap = {};
}

void KovraCellStore::unmapAll()
{
    for (Column &column : m_columns)
        unmap(column);
    m_rowMap = {};
}

void KovraCellStore::mapColumn(std::size_t col, const KovraCellStore &source, std::size_t sourceCol)
{
    Column &column = m_columns[col];
    if (m_rows < 2)
        return;
    bool identity = !m_rowMap.empty();
    for (std::size_t r = 1; identity && r < m_rows; ++r)
        identity = m_rowMap[r] == r;
    if (!identity) {
        // The mapped columns share their rows: the others keep theirs as words.
        unmapAll();
        m_rowMap.resize(m_rows);
        for (std::size_t r = 0; r < m_rows; ++r)
            m_rowMap[r] = std::uint32_t(r);
    }
    unmap(column);
    if (m_rowMap.empty()) {
        m_rowMap.resize(m_rows);
        for (std::size_t r = 0; r < m_rows; ++r)
            m_rowMap[r] = std::uint32_t(r);
    }
    for (std::size_t r = 1; r < m_rows; ++r)
        release(column, column.cells[r]);
    const std::size_t slot = sourceSlot(column, source, sourceCol);
    column.cells.resize(1);
    column.cells.shrink_to_fit();
    column.mapped = true;
    column.mapSlot = slot;
    if (placesNothing(column)) {
        column.latin1 = {};
        column.utf16 = {};
        column.long_ = {};
        column.deadLatin1 = column.deadUtf16 = 0;
    }
}

std::size_t KovraCellStore::sourceSlot(Column &column, const KovraCellStore &source, std::size_t sourceCol)
{
    for (std::size_t k = 0; k < column.sources.size(); ++k)
        if (column.sources[k].store == &source && column.sources[k].col == sourceCol)
            return k;
    if (column.sources.size() == MaxSources) {
        // Keep the sources some cell still refers to.
        std::vector<std::size_t> newSlot(MaxSources, MaxSources);
        std::vector<Source> kept;
        if (column.mapped) {
            newSlot[column.mapSlot] = 0;
            kept.push_back(column.sources[column.mapSlot]);
            column.mapSlot = 0;
        }
        for (std::uint64_t &word : column.cells) {
            if (tag(word) != TagStore)
                continue;
            std::size_t &slot = newSlot[sourceSlotOf(word)];
            if (slot == MaxSources) {
                slot = kept.size();
                kept.push_back(column.sources[sourceSlotOf(word)]);
            }
            word = TagStore | (std::uint64_t(slot) << 3) | (std::uint64_t(sourceRowOf(word)) << 11);
        }
        column.sources.swap(kept);
        if (column.sources.size() == MaxSources)
            throw std::length_error("KovraCell: a column refers to more than 256 text tables");
    }
    column.sources.push_back({&source, sourceCol});
    return column.sources.size() - 1;
}

std::size_t KovraCellStore::decodedLength(const Column &column, std::uint64_t word)
{
    if (tag(word) == TagStore) {
        const Source &source = column.sources[sourceSlotOf(word)];
        return latin1Length(source.store->m_columns[source.col].cells[sourceRowOf(word)]);
    }
    return latin1Length(word);
}

QString KovraCellStore::text(std::size_t row, std::size_t col) const
{
    const Column &column = m_columns[col];
    const std::uint64_t word = wordAt(column, row);
    if (tag(word) == TagStore) {
        const Source &source = column.sources[sourceSlotOf(word)];
        return source.store->text(sourceRowOf(word), source.col);
    }
    switch (tag(word)) {
    case 0:
        return QString();
    case TagInline: {
        QString out(qsizetype(inlineLength(word)), Qt::Uninitialized);
        decodeLatin1(column.latin1, word, reinterpret_cast<char16_t *>(out.data()));
        return out;
    }
    case TagLatin1:
        return QString::fromLatin1(column.latin1.data() + offsetOf(word), qsizetype(lengthOf(word)));
    case TagUtf16:
        return QString(
            reinterpret_cast<const QChar *>(column.utf16.data() + offsetOf(word)), qsizetype(lengthOf(word)));
    case TagLong:
        return column.long_[std::size_t(word >> 3)];
    case TagReference:
        return *referenceOf(word);
    default:
        return QString();
    }
}

QStringView KovraCellStore::view(std::size_t row, std::size_t col, QString &scratch) const
{
    const Column &column = m_columns[col];
    const std::uint64_t word = wordAt(column, row);
    if (tag(word) == TagStore) {
        const Source &source = column.sources[sourceSlotOf(word)];
        return source.store->view(sourceRowOf(word), source.col, scratch);
    }
    switch (tag(word)) {
    case TagInline:
    case TagLatin1: {
        scratch.resize(qsizetype(latin1Length(word)));
        decodeLatin1(column.latin1, word, reinterpret_cast<char16_t *>(scratch.data()));
        return scratch;
    }
    case TagUtf16:
        return QStringView(column.utf16.data() + offsetOf(word), qsizetype(lengthOf(word)));
    case TagLong:
        return column.long_[std::size_t(word >> 3)];
    case TagReference:
        return *referenceOf(word);
    default:
        return QStringView();
    }
}

bool KovraCellStore::isEmpty(std::size_t row, std::size_t col) const
{
    const Column &column = m_columns[col];
    std::uint64_t word = wordAt(column, row);
    sourceOf(column, word);
    if (tag(word) == TagReference)
        return referenceOf(word)->isEmpty();
    return word == 0;
}

bool KovraCellStore::sameText(std::size_t rowA, std::size_t rowB, std::size_t col) const
{
    const Column &column = m_columns[col];
    std::uint64_t a = wordAt(column, rowA);
    std::uint64_t b = wordAt(column, rowB);
    if (a == b)
        return true;
    // Cells of one source column compare as the source's words.
    if (tag(a) == TagStore && tag(b) == TagStore && sourceSlotOf(a) == sourceSlotOf(b)) {
        sourceOf(column, a);
        sourceOf(column, b);
        return a == b && tag(a) != TagReference;
    }
    return false;
}

const QString *KovraCellStore::reference(std::size_t row, std::size_t col) const
{
    const std::uint64_t word = wordAt(m_columns[col], row);
    return tag(word) == TagReference ? referenceOf(word) : nullptr;
}

std::vector<QStringView> KovraCellStore::columnViews(
    std::size_t col, std::size_t first, std::size_t last, std::vector<char16_t> &arena) const
{
    const Column &column = m_columns[col];
    std::size_t decoded = 0;
    for (std::size_t r = first; r <= last; ++r)
        decoded += decodedLength(column, wordAt(column, r));
    // Sized once, so that no view into it moves.
    arena.assign(decoded, 0);
    std::size_t at = 0;
    std::vector<QStringView> views;
    views.reserve(last >= first ? last - first + 1 : 0);
    QString unused;
    for (std::size_t r = first; r <= last; ++r) {
        std::uint64_t word = wordAt(column, r);
        const Column *held = &column;
        if (tag(word) == TagStore) {
            const Source &source = column.sources[sourceSlotOf(word)];
            held = &source.store->m_columns[source.col];
            word = held->cells[sourceRowOf(word)];
        }
        const std::size_t n = latin1Length(word);
        if (n > 0) {
            decodeLatin1(held->latin1, word, arena.data() + at);
            views.emplace_back(arena.data() + at, qsizetype(n));
            at += n;
        } else {
            views.push_back(view(r, col, unused));
        }
    }
    return views;
}

void KovraCellStore::makeRoom(Column &column, std::size_t length)
{
    if (column.latin1.size() + length > MaxOffset || column.utf16.size() + length > MaxOffset)
        pack(column);
}

void KovraCellStore::setText(std::size_t row, std::size_t col, QStringView text)
{
    Column &column = m_columns[col];
    const char16_t *p = text.utf16();
    if (!column.utf16.empty() && p >= column.utf16.data() && p < column.utf16.data() + column.utf16.size()) {
        // A text of this column's own buffer, which growing it would move.
        setText(row, col, QString(text.toString()));
        return;
    }
    if (column.mapped && row > 0)
        unmap(column);
    makeRoom(column, std::size_t(text.size()));
    const std::uint64_t old = column.cells[row];
    column.cells[row] = encode(column, text);
    // An empty cell (every cell of a table being filled) frees nothing.
    if (old != 0) {
        release(column, old);
        packIfWasteful(column);
    }
}

void KovraCellStore::setReference(std::size_t row, std::size_t col, const QString *text)
{
    Column &column = m_columns[col];
    if (column.mapped && row > 0)
        unmap(column);
    release(column, column.cells[row]);
    column.cells[row] = text ? std::uint64_t(reinterpret_cast<std::uintptr_t>(text)) | TagReference : 0;
}

void KovraCellStore::setStoreReference(
    std::size_t row, std::size_t col, const KovraCellStore &source, std::size_t sourceRow, std::size_t sourceCol)
{
    Column &column = m_columns[col];
    if (column.mapped && row > 0)
        unmap(column);
    const std::size_t slot = sourceSlot(column, source, sourceCol);
    release(column, column.cells[row]);
    column.cells[row] = TagStore | (std::uint64_t(slot) << 3) | (std::uint64_t(sourceRow) << 11);
}

void KovraCellStore::clearText(std::size_t row, std::size_t col)
{
    Column &column = m_columns[col];
    if (column.mapped && row > 0) {
        if (m_rowMap[row] == NoRow)
            return;
        unmap(column);
    }
    release(column, column.cells[row]);
    column.cells[row] = 0;
    packIfWasteful(column);
}

void KovraCellStore::clearRows(std::size_t from, std::size_t to, std::int32_t fore, std::int32_t back)
{
    if (from > to)
        return;
    forEachColumn([&](Column &column) {
        column.fore.fill(from, to + 1, fore);
        column.back.fill(from, to + 1, back);
    });
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        Column &column = m_columns[c];
        if (column.mapped) {
            std::size_t r = std::max<std::size_t>(from, 1);
            while (r <= to && m_rowMap[r] == NoRow)
                ++r;
            if (r > to) {
                // The mapped rows are empty already; only the title may be cleared.
                if (from == 0)
                    clearText(0, c);
                continue;
            }
            unmap(column);
        }
        for (std::size_t r = from; r <= to; ++r) {
            release(column, column.cells[r]);
            column.cells[r] = 0;
        }
        packIfWasteful(column);
    }
}

void KovraCellStore::appendRows(const KovraCellStore &part, std::size_t fromRow, std::int32_t back)
{
    if (part.m_columns.size() != m_columns.size())
        throw std::invalid_argument("KovraCellStore: rows of another width");
    const std::size_t count = part.m_rows > fromRow ? part.m_rows - fromRow : 0;
    if (count == 0)
        return;
    unmapAll();
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        Column &column = m_columns[c];
        const Column &from = part.m_columns[c];
        makeRoom(column, from.latin1.size() + from.utf16.size());
        // The part's buffers go to the end of this column's; its words move with them.
        const std::size_t latin1Base = column.latin1.size();
        const std::size_t utf16Base = column.utf16.size();
        const std::size_t longBase = column.long_.size();
        column.latin1.insert(column.latin1.end(), from.latin1.begin(), from.latin1.end());
        column.utf16.insert(column.utf16.end(), from.utf16.begin(), from.utf16.end());
        column.long_.insert(column.long_.end(), from.long_.begin(), from.long_.end());
        column.deadLatin1 += from.deadLatin1;
        column.deadUtf16 += from.deadUtf16;
        // Room grows as push_back grows it: a reserve to the size of each part would move the
        // whole column for every part.
        for (std::size_t r = fromRow; r < part.m_rows; ++r) {
            const std::uint64_t word = from.cells[r];
            switch (tag(word)) {
            case TagLatin1:
                column.cells.push_back(placed(TagLatin1, offsetOf(word) + latin1Base, lengthOf(word)));
                break;
            case TagUtf16:
                column.cells.push_back(placed(TagUtf16, offsetOf(word) + utf16Base, lengthOf(word)));
                break;
            case TagLong:
                column.cells.push_back(TagLong | (std::uint64_t((word >> 3) + longBase) << 3));
                break;
            default:
                column.cells.push_back(word);
                break;
            }
        }
        column.back.resize(m_rows + count, back);
        column.fore.resize(m_rows + count, 0);
    }
    m_rows += count;
}

void KovraCellStore::appendRow(std::int32_t back)
{
    if (anyMapped())
        m_rowMap.push_back(NoRow);
    forEachColumn([&](Column &column) {
        if (!column.mapped)
            column.cells.push_back(0);
        column.fore.append(0);
        column.back.append(back);
    });
    ++m_rows;
}

void KovraCellStore::dropTexts()
{
    unmapAll();
    forEachColumn([](Column &column) {
        std::fill(column.cells.begin(), column.cells.end(), 0);
        column.sources = {};
        column.latin1 = {};
        column.utf16 = {};
        column.long_ = {};
        column.deadLatin1 = column.deadUtf16 = 0;
    });
}

void KovraCellStore::ownReferences()
{
    unmapAll();
    forEachColumn([](Column &column) {
        QString scratch;
        for (std::uint64_t &word : column.cells) {
            if (tag(word) == TagReference) {
                word = encode(column, *referenceOf(word));
            } else if (tag(word) == TagStore) {
                const Source &source = column.sources[sourceSlotOf(word)];
                word = encode(column, source.store->view(sourceRowOf(word), source.col, scratch));
            }
        }
        column.sources = {};
    });
}

void KovraCellStore::rotateRows(std::size_t first, std::size_t middle, std::size_t last)
{
    unmapIfTitleMoves(first);
    if (anyMapped())
        std::rotate(m_rowMap.begin() + std::ptrdiff_t(first), m_rowMap.begin() + std::ptrdiff_t(middle),
            m_rowMap.begin() + std::ptrdiff_t(last));
    forEachColumn([&](Column &column) {
        if (!column.mapped)
            std::rotate(column.cells.begin() + std::ptrdiff_t(first), column.cells.begin() + std::ptrdiff_t(middle),
                column.cells.begin() + std::ptrdiff_t(last));
        column.back.rotate(first, middle, last);
        column.fore.rotate(first, middle, last);
    });
}

void KovraCellStore::swapRows(std::size_t a, std::size_t b)
{
    unmapIfTitleMoves(std::min(a, b));
    if (anyMapped())
        std::swap(m_rowMap[a], m_rowMap[b]);
    forEachColumn([&](Column &column) {
        if (!column.mapped)
            std::swap(column.cells[a], column.cells[b]);
        column.back.swap(a, b);
        column.fore.swap(a, b);
    });
}

void KovraCellStore::copyRow(std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    unmapIfTitleMoves(std::min(from, to));
    if (anyMapped())
        m_rowMap[to] = m_rowMap[from];
    forEachColumn([&](Column &column) {
        column.back.copy(from, to);
        column.fore.copy(from, to);
        if (column.mapped)
            return;
        std::uint64_t word = column.cells[from];
        // A long text has one owner; the copy gets an entry of its own (sharing the text's data).
        if (tag(word) == TagLong) {
            column.long_.push_back(column.long_[std::size_t(word >> 3)]);
            word = TagLong | (std::uint64_t(column.long_.size() - 1) << 3);
        }
        release(column, column.cells[to]);
        column.cells[to] = word;
    });
}

void KovraCellStore::permuteRows(std::size_t first, const std::vector<int> &order)
{
    unmapIfTitleMoves(first);
    if (anyMapped()) {
        std::vector<std::uint32_t> rows(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            rows[k] = m_rowMap[first + std::size_t(order[k])];
        std::copy(rows.begin(), rows.end(), m_rowMap.begin() + std::ptrdiff_t(first));
    }
    std::vector<std::uint64_t> moved(order.size());
    forEachColumn([&](Column &column) {
        if (!column.mapped) {
            for (std::size_t k = 0; k < order.size(); ++k)
                moved[k] = column.cells[first + std::size_t(order[k])];
            std::copy(moved.begin(), moved.end(), column.cells.begin() + std::ptrdiff_t(first));
        }
        column.back.permute(first, order);
        column.fore.permute(first, order);
    });
}

void KovraCellStore::copyCol(std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    Column &target = m_columns[to];
    unmap(target);
    QString scratch;
    for (std::size_t r = 0; r < m_rows; ++r) {
        const std::uint64_t word = wordAt(m_columns[from], r);
        const std::uint64_t t = tag(word);
        makeRoom(target, lengthOf(word));
        const std::uint64_t copied = t == TagLatin1 || t == TagUtf16 || t == TagLong || t == TagStore
            ? encode(target, view(r, from, scratch))
            : word;
        release(target, target.cells[r]);
        target.cells[r] = copied;
    }
    packIfWasteful(target);
    target.back.assignFrom(m_columns[from].back);
    target.fore.assignFrom(m_columns[from].fore);
}

std::size_t KovraCellStore::memoryUse() const
{
    std::size_t bytes = m_columns.capacity() * sizeof(Column) + m_rowMap.capacity() * sizeof(std::uint32_t);
    for (const Column &column : m_columns) {
        bytes += column.cells.capacity() * sizeof(std::uint64_t) + column.latin1.capacity()
            + column.utf16.capacity() * sizeof(char16_t) + column.long_.capacity() * sizeof(QString);
        bytes += column.back.memoryUse() + column.fore.memoryUse();
    }
    return bytes;
}

} // namespace kovra
