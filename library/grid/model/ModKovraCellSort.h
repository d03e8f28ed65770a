#pragma once

// The grid's own ordering of cell texts: numbers by value first, then the other texts by their
// first character's code taken as a signed 16-bit number and character by character, empty texts
// last in both directions.

#include "KovraCellStore.h"

#include <QStringView>

#include <vector>

namespace kovra::ModKovraCellSort {

// The order of the texts: result k is the index (into texts) of the text that comes k-th.
// With tieRule, identical texts keep their relative order, in both directions.
std::vector<int> SortOrder(const std::vector<QStringView> &texts, bool desc, bool tieRule);

// Reorders the data rows 1..rows of the table in place by the texts of column col, moving whole
// rows. Row 0 stays where it is.
void SortRows(KovraCellStore &table, int rows, int col, bool desc, bool tieRule);

} // namespace kovra::ModKovraCellSort
