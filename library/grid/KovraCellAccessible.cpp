/*
 * Exposes the grid widget to assistive technology through Qt's accessibility interfaces. The
 * factory wraps a grid in a table interface, which makes cell interfaces on demand, keeps their
 * ids in a hash and drops them when the table changes. A cell holds only its position and reads
 * text, geometry and state from the grid's model at each call. The announcer remembers the size,
 * selection and cursor it last saw and compares them with the model to decide what to announce.
 * Both sides must number the children alike, row times visible columns plus column, because events
 * name a cell by that index.
 */
#include "KovraCellAccessible.h"

#include "DTPicker.h"
#include "KovraCell.h"
#include "UTextbox.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace kovra {

namespace {

class CellAccessible;

// The cells are numbered as the children: row 0 (the titles) first, then the data rows, each
// row holding the visible columns; the editor, while it edits, comes after the last cell.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(KovraCell *grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    // The registered cells hold a plain pointer back to this table, so they have to go before it
    // does.
    ~GridAccessible() override { dropCells(); }

    // The static cast relies on gridFactory(), which checks the class name before it makes this
    // interface.
    KovraCell *grid() const { return static_cast<KovraCell *>(object()); }
    const KovraCellModel &model() const { return grid()->model(); }
    // Turns the last index into a count: 4 gives 5 columns, and -1 or less gives 0.
    int visibleCols() const { return std::max(0, model().lastVisibleCol() + 1); }

    QWidget *editor() const
    {
        // The text box is asked first and wins if both are shown. isHidden() reads the widget's
        // own flag, so an open editor counts even while the window around it is not on screen.
        if (!grid()->TxtInputBox->isHidden())
            return grid()->TxtInputBox;
        if (!grid()->DTP->isHidden())
            return grid()->DTP;
        return nullptr;
    }

    // The cell of a model row (0 the title row) and column, made once and kept until the table changes.
    QAccessibleInterface *cell(int modelRow, int col) const;
    void dropCells()
    {
        // Deleting by id also takes the interface out of Qt's registry, so the hash may be cleared
        // only after the loop.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The class has two bases, and the table part lies at another address than the object
        // itself. The cast adjusts the pointer before it becomes an untyped one.
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // With 3 data rows and 4 visible columns there are 4 * 4 = 16 children, or 17 while an editor
    // is open.
    int childCount() const override { return (model().GetRows() + 1) * visibleCols() + (editor() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        // The inverse of indexOfChild(): with 4 columns, index 9 is row 9 / 4 = 2 and column 9 % 4
        // = 1.
        const int cols = visibleCols();
        const int cells = (model().GetRows() + 1) * cols;
        // Without visible columns the division below must not run. Index 0 still passes, because
        // it then equals the cell count and is the editor's place.
        if (index < 0 || (cols == 0 && index != cells))
            return nullptr;
        if (index < cells)
            return cell(index / cols, index % cols);
        QWidget *e = editor();
        return index == cells && e ? QAccessible::queryAccessibleInterface(e) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override
    {
        // The line edit inside the editor is what takes the keys, whether or not the window is active.
        if (QWidget *e = editor())
            return QAccessible::queryAccessibleInterface(
                e == grid()->DTP ? grid()->DTP->Txt->TB : grid()->TxtInputBox->TB);
        // Without an editor the focus is the model's current cell, provided it is a data cell in a
        // visible column; in shadow mode no cell has it.
        const int row = model().GetCurRow();
        if (model().GetShadowMode() || row < 1 || row > model().GetRows())
            return nullptr;
        const int col = model().GetCurCol();
        return col >= 0 && col < visibleCols() ? cell(row, col) : nullptr;
    }

    // The table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        // Table coordinates leave the titles out while the model counts them as row 0, so table
        // row 0 is model row 1.
        return cell(row + 1, column);
    }
    // Whole rows are selected, so 2 selected rows of 5 visible columns count as 10 cells.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int row : selectedRows())
            for (int c = 0; c < columnCount(); ++c)
                cells.append(cell(row + 1, c));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < columnCount() ? model().cellText(0, column) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return visibleCols(); }
    int rowCount() const override { return model().GetRows(); }
    QList<int> selectedColumns() const override { return {}; }
    // Asks the model about every data row at each call and returns table rows, one less than the
    // model's. The row and cell counts above go through it, so each of them costs a full pass.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (int r = 1; r <= model().GetRows(); ++r)
            if (model().GetRowIsSelected(r))
                rows.append(r - 1);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        // The row comes from a client, so its range is checked before the model is asked.
        return row >= 0 && row < rowCount() && model().GetRowIsSelected(row + 1);
    }
    // Selecting is the host's business (its select mode, its events): a client only reads it.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells read the model live by position, so only cells beyond the new size would be stale.
    void modelChange(QAccessibleTableModelChangeEvent *) override { dropCells(); }

private:
    // Maps model row * visible columns + column to the registered id. It is mutable because the
    // const cell() fills it on first use.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// One title or data cell, known by position alone. It survives changes of content, and becomes
// invalid when the grid shrinks below its position.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(GridAccessible *table, int modelRow, int col)
        : m_table(table)
        , m_grid(table->grid())
        , m_row(modelRow)
        , m_col(col)
    {
    }

    bool isValid() const override
    {
        // The guarded pointer turns null when the widget is destroyed, and the bounds fail once
        // the row or column is gone. Members that read the model through m_grid check this first.
        return m_grid && m_row <= m_grid->model().GetRows() && m_col <= m_grid->model().lastVisibleCol();
    }
    // A cell is not a QObject; clients reach it through the table or as a child index in an event
    // on the grid.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *parent() const override { return m_table; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        const KovraCellModel &m = m_grid->model();
        // A merged row shows column 0's text across the row and nothing else.
        if (m_row > 0 && m.GetRowIsMergeCols(m_row) && m_col > 0)
            return QString();
        return m.cellText(m_row, m_col);
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The model's rectangle is relative to the widget, while Qt expects screen coordinates.
        // Left 10 and Right 60 give a width of 50, and a negative span becomes 0.
        const RECT rc = m_grid->model().GetCellRect(m_row, m_col);
        const QPoint topLeft = m_grid->mapToGlobal(QPoint(rc.Left, rc.Top));
        return QRect(topLeft, QSize(std::max(0, rc.Right - rc.Left), std::max(0, rc.Bottom - rc.Top)));
    }
    QAccessible::Role role() const override { return m_row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const KovraCellModel &m = m_grid->model();
        const bool titles = m_row == 0;
        // A column scrolled off to the left or without width is out of view. So is a data row
        // outside the shown range: with top row 5 and 10 rows shown, rows 5 to 14 are in view. The
        // titles do not scroll vertically and skip the row test.
        const bool inView = m_col >= m.GetLeftCol() && m.GetColWidth(m_col) > 0
            && (titles || (m_row >= m.GetTopRow() && m_row < m.GetTopRow() + m.CurShowRows()));
        s.invisible = !inView;
        s.offscreen = !inView;
        // Titles stop here, so they are never reported as selectable, focusable or focused.
        if (titles)
            return s;
        s.selectable = true;
        s.selected = m.GetRowIsSelected(m_row);
        // In shadow mode each data cell is read-only and none has the focus, which agrees with
        // focusChild() and cursorChanged().
        if (!m.GetShadowMode()) {
            s.focusable = m.GetEditableByCol(m_col) != McColEditableReadOnly;
            s.focused = m.GetCurRow() == m_row && m.GetCurCol() == m_col;
            s.readOnly = m.GetEditableByCol(m_col) == McColEditableReadOnly;
        } else {
            s.readOnly = true;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Title cells do not offer this interface, as their rowIndex() would be -1.
        if (t == QAccessible::TableCellInterface && m_row > 0)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override { return isValid() && m_grid->model().GetRowIsSelected(m_row); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {m_table->cell(0, m_col)}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row - 1; }
    int columnExtent() const override
    {
        // In a merged row, column 0 stands for the full width. The other cells of that row still
        // exist, with an extent of 1 and an empty name.
        const bool merged = isValid() && m_grid->model().GetRowIsMergeCols(m_row) && m_col == 0;
        return merged ? m_table->visibleCols() : 1;
    }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return m_table; }

    int modelRow() const { return m_row; }
    int col() const { return m_col; }
    const GridAccessible *owner() const { return m_table; }

private:
    // Not guarded: the table deletes its cells in its destructor.
    GridAccessible *m_table;
    QPointer<KovraCell> m_grid;
    int m_row;
    int m_col;
};

QAccessibleInterface *GridAccessible::cell(int modelRow, int col) const
{
    // The key depends on the column count, so after a change it can stand for another position:
    // key 9 is row 2, column 1 with 4 columns, but row 1, column 4 with 5. That is why a known
    // cell is compared with the wanted position before it is reused.
    const int key = modelRow * visibleCols() + col;
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd()) {
        auto *known = static_cast<CellAccessible *>(QAccessible::accessibleInterface(*it));
        if (known && known->modelRow() == modelRow && known->col() == col)
            return known;
        // Released before insert() overwrites the id, since nothing else would remember it.
        QAccessible::deleteAccessibleInterface(*it);
    }
    auto *made = new CellAccessible(const_cast<GridAccessible *>(this), modelRow, col);
    // Registration hands the object over to Qt, which destroys it when its id is deleted.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // The dynamic cast tells the cells made here from other interfaces. A cell of another grid, or
    // one that is no longer valid, has no index.
    if (const auto *c = dynamic_cast<const CellAccessible *>(child)) {
        if (c->owner() != this || !c->isValid())
            return -1;
        return c->modelRow() * visibleCols() + c->col();
    }
    QWidget *e = editor();
    // The editor's index equals the cell count, the place from which child() returns it.
    if (e && child->object() == e)
        return (model().GetRows() + 1) * visibleCols();
    return -1;
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    const QPoint p = grid()->mapFromGlobal(QPoint(x, y));
    // The editor covers cells, so it is tested before them.
    if (QWidget *e = editor(); e && e->geometry().contains(p))
        return QAccessible::queryAccessibleInterface(e);
    const KovraCellModel &m = model();
    const int cols = visibleCols();
    auto hit = [&](int row) -> QAccessibleInterface * {
        // Starts at the first column scrolled into view. Right and Bottom are excluded, so where
        // one cell's Right is the next one's Left the point belongs to the next.
        for (int c = std::max(0, m.GetLeftCol()); c < cols; ++c) {
            const RECT rc = m.GetCellRect(row, c);
            if (p.x() >= rc.Left && p.x() < rc.Right && p.y() >= rc.Top && p.y() < rc.Bottom)
                return cell(row, c);
        }
        return nullptr;
    };
    if (QAccessibleInterface *title = hit(0))
        return title;
    // Only shown rows are searched: with top row 5 and 10 shown, rows 5 to 14, or 5 to 12 if the
    // grid ends there.
    const int last = std::min(m.GetRows(), m.GetTopRow() + m.CurShowRows() - 1);
    for (int r = m.GetTopRow(); r <= last; ++r)
        if (QAccessibleInterface *found = hit(r))
            return found;
    return nullptr;
}

QAccessibleInterface *gridFactory(const QString &className, QObject *object)
{
    // Qt also offers the names of an object's base classes, so a subclass of the grid arrives here
    // too. Returning null lets Qt go on looking.
    if (className == QLatin1String("kovra::KovraCell") && object && object->isWidgetType())
        return new GridAccessible(static_cast<KovraCell *>(object));
    return nullptr;
}

void announce(QAccessibleEvent &&event)
{
    // Qt wants a pointer to the event; the named parameter lets callers pass a temporary, which
    // lives until this call returns.
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installKovraCellAccessibility()
{
    // A local static is initialised once, even with concurrent callers.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)installed;
}

void KovraCellAnnouncer::gridChanged(KovraCell &grid, bool reset)
{
    const KovraCellModel &m = grid.model();
    const int cols = std::max(0, m.lastVisibleCol() + 1);
    // The stored sizes start at -1, so the first call takes this branch even without reset.
    if (reset || m.GetRows() != m_rows || cols != m_cols) {
        m_rows = m.GetRows();
        m_cols = cols;
        // Qt also passes this event to the table interface's modelChange(), which drops the cached
        // cells.
        announce(QAccessibleTableModelChangeEvent(&grid, QAccessibleTableModelChangeEvent::ModelReset));
        // Model row numbers index the vector directly, so it has one element more than there are
        // data rows and element 0 stays unused.
        m_selected.assign(std::size_t(m_rows) + 1, false);
        for (int r = 1; r <= m_rows; ++r)
            m_selected[std::size_t(r)] = m.GetRowIsSelected(r);
    } else {
        syncSelection(grid);
    }
    cursorChanged(grid);
}

// Expects m_rows to match the model, which gridChanged() has just tested.
void KovraCellAnnouncer::syncSelection(KovraCell &grid)
{
    const KovraCellModel &m = grid.model();
    int changed = 0;
    int lastRow = 0;
    for (int r = 1; r <= m_rows; ++r) {
        const bool now = m.GetRowIsSelected(r);
        if (m_selected[std::size_t(r)] != now) {
            m_selected[std::size_t(r)] = now;
            ++changed;
            lastRow = r;
        }
    }
    if (changed == 1)
        rowChanged(grid, lastRow);
    else if (changed > 1)
        announce(QAccessibleEvent(&grid, QAccessible::SelectionWithin));
}

void KovraCellAnnouncer::rowChanged(KovraCell &grid, int row)
{
    const KovraCellModel &m = grid.model();
    // With another size m_selected no longer fits the rows, so the grid is handled as a whole.
    if (m.GetRows() != m_rows || std::max(0, m.lastVisibleCol() + 1) != m_cols)
        return gridChanged(grid, false);
    if (row < 1 || row > m_rows)
        return;
    const bool now = m.GetRowIsSelected(row);
    if (m_selected[std::size_t(row)] == now)
        return;
    m_selected[std::size_t(row)] = now;
    QAccessibleEvent event(&grid, now ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    // A selected row is named by its first cell: row 3 of 4 columns is child 12.
    event.setChild(row * m_cols);
    QAccessible::updateAccessibility(&event);
}

void KovraCellAnnouncer::cursorChanged(KovraCell &grid)
{
    const KovraCellModel &m = grid.model();
    // Shadow mode is stored as no cursor, so the first call after it announces the current cell
    // even if the position is the old one.
    const int row = m.GetShadowMode() ? -1 : m.GetCurRow();
    const int col = m.GetShadowMode() ? -1 : m.GetCurCol();
    if (row == m_curRow && col == m_curCol)
        return;
    // Stored before the range check, so that a cursor coming back from outside the visible cells
    // counts as moved.
    m_curRow = row;
    m_curCol = col;
    const int cols = std::max(0, m.lastVisibleCol() + 1);
    if (row < 1 || row > m.GetRows() || col < 0 || col >= cols)
        return;
    QAccessibleEvent event(&grid, QAccessible::Focus);
    event.setChild(row * cols + col);
    QAccessible::updateAccessibility(&event);
}

} // namespace kovra
