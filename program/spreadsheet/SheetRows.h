#pragma once

// The rows of a sheet as a reader finds its cells, within the limits of the read.

#include "SheetFile.h"

namespace kovra::sheet {

class SheetRows {
public:
    explicit SheetRows(const ReadLimits &limits)
        : m_limits(limits)
    {
    }

    // Cell `column` (from 0) of row `row` (from 1); rows come in ascending order. An empty text
    // makes no row.
    void cell(int row, int column, const QString &text);

    Sheet take() { return std::move(m_sheet); }

private:
    const ReadLimits &m_limits;
    Sheet m_sheet;
    qint64 m_cells = 0;
};

} // namespace kovra::sheet
