#pragma once

// Values, records and call-backs the grid shares with its hosts and its view.

#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kovra {

// Hosts pass these as plain integers; any value may arrive.
enum McColFormat { McColFormatStr = 0, McColFormatNum = 1, McColFormatDate = 2, McColFormatBool = 3 };
enum McColAlignment { McColAlignmentLeft = 0, McColAlignmentCenter = 1, McColAlignmentRight = 2 };
// The drawing flags of a column's alignment, on screen and on paper alike; -1 for a value outside the enum.
constexpr int alignmentTextFlags(int alignment)
{
    switch (alignment) {
    case McColAlignmentLeft:
        return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    case McColAlignmentCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    case McColAlignmentRight:
        return Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    default:
        return -1;
    }
}
enum McColEditable { McColEditableReadOnly = 0, McColEditableWrite = 1, McColEditableWriteButCanNotSave = 2 };
// Declared for hosts; no grid member uses it.
enum En_MiddleButtonModel { DownToClearOrPaste = 0, DownToCopyOrPaste = 1 };

struct RECT {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// One cell. In shadow mode Ref points at a text the caller owns; otherwise the cell owns Text.
struct KovraCellData {
    QString Text;
    const QString *Ref = nullptr;
    std::int32_t ForeColor = 0;
    std::int32_t BackColor = 0;

    const QString &text() const { return Ref ? *Ref : Text; }
};

class KovraTextTable;

// A caller's table of text references indexed by the grid's own (row, column), for
// SetTextByAreaPtr: one QString reference a cell, or, at no cost a cell, every text of a
// KovraTextTable in its own place. The caller keeps every referenced text alive while the grid
// refers to it.
class KovraTextRefTable {
public:
    KovraTextRefTable() = default;
    KovraTextRefTable(int lastRow, int lastCol) { resize(lastRow, lastCol); }

    // Rows 0..lastRow by columns 0..lastCol, all references empty.
    void resize(int lastRow, int lastCol);
    // Cell (row, column) refers to the text table's text (row, column), for all of the table.
    void referTo(const KovraTextTable &texts, int lastRow, int lastCol);
    int lastRow() const { return m_lastRow; }
    int lastCol() const { return m_lastCol; }
    // The text table referred to, or nullptr for a table of single references.
    const KovraTextTable *texts() const { return m_texts; }

    // Throw std::out_of_range outside the table, and std::logic_error for a table that refers to
    // a text table.
    const QString *&at(int row, int col);
    const QString *at(int row, int col) const;
    // The references of one row, columns 0..lastCol.
    const QString *const *rowRefs(int row) const { return &m_refs[index(row, 0)]; }

private:
    std::size_t index(int row, int col) const;

    int m_lastRow = -1;
    int m_lastCol = -1;
    std::vector<const QString *> m_refs;
    const KovraTextTable *m_texts = nullptr;
};

// The grid's events, in their order of declaration after EventTriggered.
enum class KovraCellEventId {
    RowsChange,
    ColsChange,
    MouseMove,
    MouseDown,
    MouseUp,
    DblClick,
    ResizeColWidth,
    ResizeColsWidth,
    ReDraw,
    HSScroll,
    InputCell,
    InputCellErr,
    InputBoxKeyPress,
    InputBoxKeyDown,
    InputBoxDBCkick,
    DropDownListClick,
    SortedByCol,
};

// The name EventTriggered carries before an event; empty for the events raised alone
// (RowsChange, ColsChange, InputBoxKeyPress, InputBoxKeyDown, InputBoxDBCkick).
QString triggeredEventName(KovraCellEventId id);

// Every argument of every event. Handlers get the fields by reference, so a change made by the
// EventTriggered handler reaches the specific event raised after it.
struct KovraCellEvent {
    KovraCellEventId id = KovraCellEventId::ReDraw;
    // The catch-all's name; empty for the events raised without EventTriggered.
    QString EventName;
    short Button = 0;
    float x = 0;
    float y = 0;
    int Row = 0;
    int Col = 0;
    short Shift = 0;
    QString OldValue;
    int ErrNum = 0;
    QString ClickText;
    bool Desc = false;
    QVector<bool> ColsWidthResize;
    // RowsChange / ColsChange
    int OldCount = 0;
    int NewCount = 0;
    // InputBoxKeyPress / InputBoxKeyDown
    short KeyAscii = 0;
    short KeyCode = 0;
};

// What the model calls back into: its view (drawing, the in-cell editor, the scroll bars) and
// the sink of its events. Every hook does nothing by default, so the model runs without a window.
class KovraCellHost {
public:
    virtual ~KovraCellHost() = default;

    // Events: EventTriggered (only for events that have an EventName), then the specific one.
    virtual void eventTriggered(KovraCellEvent &) { }
    virtual void specificEvent(KovraCellEvent &) { }

    // Drawing. The model decides what to draw; the view paints it.
    virtual void paintGrid() { }
    virtual void paintCell(int /*row*/, int /*col*/) { }
    // TopRow changed through the vertical bar: the view moves its image and paints what came in.
    virtual void topRowScrolled(int /*oldTopRow*/, int /*newTopRow*/) { }
    // Scroll ranges, row height or bar visibility changed: the view lays its bars out again.
    virtual void layoutChanged() { }

    // The in-cell editor.
    virtual void hideEditor() { }
    virtual void placeEditor() { }
    // FillInputBoxToCells: store a pending edit into the current cell.
    virtual void storeEditor() { }
    // GetFgToInputBox: load the current cell into the editor.
    virtual void loadEditor() { }
    virtual bool editorVisible() const { return false; }
    virtual void setEditorText(const QString &) { }
    virtual void setEditorBackColor(std::int32_t) { }
    virtual void setEditorForeColor(std::int32_t) { }

    // The width in whole pixels that a text takes in the grid's drawing font.
    virtual int measureText(const QString &) const { return 0; }
    // The widest of a column's texts; a view measures them all with one set of font metrics, as
    // a new set per text costs more than the measuring itself.
    virtual int measureWidest(const std::vector<const QString *> &texts) const
    {
        int widest = 0;
        for (const QString *t : texts)
            widest = std::max(widest, measureText(*t));
        return widest;
    }
};

} // namespace kovra
