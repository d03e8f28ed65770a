#include "ModKovraCellSort.h"

#include "Currency.h"

#include <climits>
#include <string_view>

namespace kovra::ModKovraCellSort {

namespace {

struct SortRecord {
    QStringView text;
    std::int32_t key = 0;
    int row = 0;
    bool numeric = false;
    Currency value;
};

// Code-unit order, a text that is the beginning of a longer one first.
int compareTexts(QStringView a, QStringView b)
{
    std::u16string_view ua(a.utf16(), std::size_t(a.size()));
    std::u16string_view ub(b.utf16(), std::size_t(b.size()));
    return ua.compare(ub);
}

// A stable merge sort. Runs that mix numbers and other texts can make the pairwise comparison
// cyclic; a merge sort stays within its bounds and ends whatever the comparison answers.
template <typename Less>
void mergeSort(std::vector<SortRecord> &v, std::size_t from, std::size_t to, std::vector<SortRecord> &buffer, Less less)
{
    if (to - from < 2)
        return;
    if (to - from <= 12) {
        for (std::size_t i = from + 1; i < to; ++i) {
            SortRecord item = v[i];
            std::size_t j = i;
            while (j > from && less(item, v[j - 1])) {
                v[j] = v[j - 1];
                --j;
            }
            v[j] = item;
        }
        return;
    }
    std::size_t mid = from + (to - from) / 2;
    mergeSort(v, from, mid, buffer, less);
    mergeSort(v, mid, to, buffer, less);
    if (!less(v[mid], v[mid - 1]))
        return;
    buffer.assign(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(mid));
    std::size_t left = 0;
    std::size_t right = mid;
    std::size_t out = from;
    while (left < buffer.size() && right < to) {
        if (less(v[right], buffer[left]))
            v[out++] = v[right++];
        else
            v[out++] = buffer[left++];
    }
    while (left < buffer.size())
        v[out++] = buffer[left++];
}

template <typename Less> void sortRange(std::vector<SortRecord> &v, std::size_t from, std::size_t to, Less less)
{
    std::vector<SortRecord> buffer;
    buffer.reserve((to - from) / 2 + 1);
    mergeSort(v, from, to, buffer, less);
}

} // namespace

std::vector<int> SortOrder(const std::vector<QStringView> &texts, bool desc, bool tieRule)
{
    const std::size_t n = texts.size();
    std::vector<SortRecord> records(n);
    bool allNumeric = true;
    bool anyNumeric = false;
    for (std::size_t i = 0; i < n; ++i) {
        SortRecord &r = records[i];
        r.text = texts[i];
        r.row = int(i);
        if (r.text.isEmpty()) {
            r.key = desc ? INT32_MIN : INT32_MAX;
        } else {
            r.key = std::int16_t(r.text.front().unicode());
            if (auto value = Currency::parse(r.text)) {
                r.numeric = true;
                r.value = *value;
            }
        }
        allNumeric = allNumeric && r.numeric;
        anyNumeric = anyNumeric || r.numeric;
    }

    auto byValue
        = [desc](const SortRecord &a, const SortRecord &b) { return desc ? b.value < a.value : a.value < b.value; };
    auto byKey = [desc](const SortRecord &a, const SortRecord &b) { return desc ? b.key < a.key : a.key < b.key; };
    auto pairwise = [desc](const SortRecord &a, const SortRecord &b) {
        const SortRecord &l = desc ? b : a;
        const SortRecord &r = desc ? a : b;
        if (l.numeric && r.numeric)
            return l.value < r.value;
        return compareTexts(l.text, r.text) < 0;
    };

    if (allNumeric) {
        sortRange(records, 0, n, byValue);
    } else {
        std::size_t numericCount = 0;
        if (anyNumeric) {
            std::vector<SortRecord> arranged;
            arranged.reserve(n);
            for (const SortRecord &r : records)
                if (r.numeric)
                    arranged.push_back(r);
            numericCount = arranged.size();
            for (const SortRecord &r : records)
                if (!r.numeric)
                    arranged.push_back(r);
            records.swap(arranged);
            sortRange(records, 0, numericCount, byValue);
        }
        sortRange(records, numericCount, n, byKey);

        // Runs of one first-character key, the border of the two blocks included.
        for (std::size_t start = 0; start < n;) {
            std::size_t end = start + 1;
            while (end < n && records[end].key == records[start].key)
                ++end;
            if (end - start >= 2)
                sortRange(records, start, end, pairwise);
            start = end;
        }
    }

    if (tieRule) {
        auto byRow = [](const SortRecord &a, const SortRecord &b) { return a.row < b.row; };
        for (std::size_t start = 0; start < n;) {
            std::size_t end = start + 1;
            while (end < n && records[end].text.size() == records[start].text.size()
                && compareTexts(records[end].text, records[start].text) == 0)
                ++end;
            if (end - start >= 2)
                sortRange(records, start, end, byRow);
            start = end;
        }
    }

    std::vector<int> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = records[k].row;
    return order;
}

void SortRows(KovraCellStore &table, int rows, int col, bool desc, bool tieRule)
{
    std::vector<char16_t> arena;
    const std::vector<QStringView> texts = table.columnViews(std::size_t(col), 1, std::size_t(rows), arena);
    table.permuteRows(1, SortOrder(texts, desc, tieRule));
}

} // namespace kovra::ModKovraCellSort
