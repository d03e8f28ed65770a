#pragma once

// KovraCell as screen readers and UI automation see it: a table whose columns are the visible
// columns (the hidden trailing ones are left out), whose column headers are the title row and
// whose rows are the data rows, read live from the model in either storage mode. While the
// in-cell editor edits, it is the table's focused child.

#include <vector>

namespace kovra {

class KovraCell;

// Registers the grid's accessible interface with Qt once; any further call does nothing.
void installKovraCellAccessibility();

// What a listening client was last told about one grid. The grid calls it only while
// QAccessible::isActive(), so a grid no client reads pays for one flag test.
class KovraCellAnnouncer {
public:
    // The rows, the columns or their order may have changed (a full redraw, a sort, a resize of
    // the table); reset says that they have.
    void gridChanged(KovraCell &grid, bool reset);
    // One row was drawn again: its selection may have changed.
    void rowChanged(KovraCell &grid, int row);
    // The editor was placed or hidden: the current cell may have moved.
    void cursorChanged(KovraCell &grid);

private:
    void syncSelection(KovraCell &grid);

    int m_rows = -1;
    int m_cols = -1;
    int m_curRow = -1;
    int m_curCol = -1;
    std::vector<bool> m_selected;
};

} // namespace kovra
