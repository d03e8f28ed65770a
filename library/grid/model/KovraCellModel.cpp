#include "KovraCellModel.h"

#include "KovraTextTable.h"
#include "ModKovraCellSort.h"
#include "Platform.h"
#include "TextRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kovra {

namespace {

// Shared stand-by host for models that have none, so m_host is never null and the calls on it need
// no test. Being a local static, it is built on first use.
KovraCellHost &noHost()
{
    static KovraCellHost host;
    return host;
}

const QString MsgAddRowInShadow = QStringLiteral("error: Can't AddRow in ShadowMode!");
const QString MsgCopyColInShadow = QStringLiteral("error: Can't CopyCol in ShadowMode!");
const QString MsgMoveRowInShadow = QStringLiteral("error: Can't MoveRow in ShadowMode!");
const QString MsgGetCurColInShadow = QStringLiteral("error: Can't GetCurCol in ShadowMode!");
const QString MsgSetCurColInShadow = QStringLiteral("error: Can't SetCurCol in ShadowMode!");
const QString MsgSetCurRowInShadow = QStringLiteral("error: Can't SetCurRow in ShadowMode!");
const QString MsgGetEditableInShadow = QStringLiteral("error: Can't GetEditableByCol in ShadowMode!");
const QString MsgSetEditableInShadow = QStringLiteral("error: Can't SetEditableByCol in ShadowMode!");
const QString MsgAreaPtrInNonShadow = QStringLiteral("error: Can't SetTextByAreaPtr in NonShadowMode!");

QString backColorStartMessage(int rowFrom, int colFrom)
{
    return QStringLiteral("Kovracell Error:SetBackColorByCell RowFrom=") + QString::number(rowFrom)
        + QStringLiteral("ColFrom=") + QString::number(colFrom);
}

// Two texts differ for banding when both are numbers of different value, or otherwise when they
// are not the same text.
struct BandText {
    explicit BandText(QStringView t)
        : text(t)
    {
    }
    // The text's value, or nullptr for a text that is no number.
    const Currency *number() const
    {
        if (state == Unread) {
            const std::optional<Currency> parsed = Currency::parse(text);
            state = parsed ? Number : NoNumber;
            if (parsed)
                value = *parsed;
        }
        return state == Number ? &value : nullptr;
    }
    QStringView text;
    enum State : char { Unread, Number, NoNumber };
    mutable Currency value;
    mutable State state = Unread;
};

// Digits only, no leading zero, short enough to be far inside Currency's range.
bool isPlainWholeNumber(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0 || size > 12)
        return false;
    const QChar *c = text.constData();
    if (c[0] == u'0' && size > 1)
        return false;
    for (qsizetype k = 0; k < size; ++k) {
        if (c[k] < u'0' || c[k] > u'9')
            return false;
    }
    return true;
}

bool bandTextsDiffer(const BandText &a, const BandText &b)
{
    // Equal texts are equal numbers or equal non-numbers alike. Compared as code units: equality
    // needs no ordering, and this runs for every cell of every refresh.
    const qsizetype size = a.text.size();
    if (size == b.text.size()) {
        // Most texts of a list are short: a loop the compiler sees beats a call.
        const char16_t *p = a.text.utf16();
        const char16_t *q = b.text.utf16();
        qsizetype k = 0;
        while (k < size && p[k] == q[k])
            ++k;
        if (k == size)
            return false;
    }
    // Two different texts that are both plain whole numbers without leading zeros (ids, codes) are
    // different numbers; reading them as numbers would tell nothing more.
    if (isPlainWholeNumber(a.text) && isPlainWholeNumber(b.text))
        return true;
    if (const Currency *va = a.number()) {
        if (const Currency *vb = b.number())
            return *va != *vb;
    }
    return true;
}

} // namespace

void KovraTextRefTable::resize(int lastRow, int lastCol)
{
    if (lastRow < -1 || lastCol < -1)
        throw std::out_of_range("KovraTextRefTable: negative size");
    m_lastRow = lastRow;
    m_lastCol = lastCol;
    m_texts = nullptr;
    m_refs.assign(std::size_t(lastRow + 1) * std::size_t(lastCol + 1), nullptr);
}

void KovraTextRefTable::referTo(const KovraTextTable &texts, int lastRow, int lastCol)
{
    if (lastRow > texts.lastRow() || lastCol > texts.lastCol())
        throw std::out_of_range("KovraTextRefTable: larger than the text table it refers to");
    if (lastRow < -1 || lastCol < -1)
        throw std::out_of_range("KovraTextRefTable: negative size");
    m_lastRow = lastRow;
    m_lastCol = lastCol;
    m_refs = {};
    m_texts = &texts;
}

std::size_t KovraTextRefTable::index(int row, int col) const
{
    if (m_texts)
        throw std::logic_error("KovraTextRefTable: a reference to a text table has no single references");
    if (row < 0 || row > m_lastRow || col < 0 || col > m_lastCol)
        throw std::out_of_range(
            "KovraTextRefTable: (" + std::to_string(row) + ", " + std::to_string(col) + ") outside the table");
    return std::size_t(row) * std::size_t(m_lastCol + 1) + std::size_t(col);
}

const QString *&KovraTextRefTable::at(int row, int col)
{
    return m_refs[index(row, col)];
}

const QString *KovraTextRefTable::at(int row, int col) const
{
    return m_refs[index(row, col)];
}

KovraCellModel::KovraCellModel(int controlWidth, int controlHeight)
    : m_host(&noHost())
    , m_viewWidth(controlWidth)
    , m_viewHeight(controlHeight)
{
    redim(0, 0);
    m_colWidth[0] = controlWidth - ScrollBarSize - 2;
    updateVerticalRange();
}

void KovraCellModel::setHost(KovraCellHost *host)
{
    // The model keeps the bare pointer: a host must outlive it or be replaced first. Null brings
    // back the shared default host.
    m_host = host ? host : &noHost();
}

// ---------------------------------------------------------------------------------------------
// Indexing

void KovraCellModel::checkRow(int row) const
{
    // m_rows itself is a valid row, being the last index.
    if (row < 0 || row > m_rows)
        throw std::out_of_range("KovraCell: row " + std::to_string(row) + " outside 0.." + std::to_string(m_rows));
}

void KovraCellModel::checkCol(int col) const
{
    if (col < 0 || col > m_cols)
        throw std::out_of_range("KovraCell: column " + std::to_string(col) + " outside 0.." + std::to_string(m_cols));
}

KovraCellData KovraCellModel::cell(int row, int col) const
{
    checkCell(row, col);
    KovraCellData data;
    data.Ref = m_store.reference(std::size_t(row), std::size_t(col));
    if (!data.Ref)
        data.Text = m_store.text(std::size_t(row), std::size_t(col));
    data.ForeColor = m_store.foreColor(std::size_t(row), std::size_t(col));
    data.BackColor = m_store.backColor(std::size_t(row), std::size_t(col));
    return data;
}

QString KovraCellModel::cellText(int row, int col) const
{
    checkCell(row, col);
    return m_store.text(std::size_t(row), std::size_t(col));
}

QStringView KovraCellModel::cellView(int row, int col, QString &scratch) const
{
    checkCell(row, col);
    return m_store.view(std::size_t(row), std::size_t(col), scratch);
}

bool KovraCellModel::cellIsEmpty(int row, int col) const
{
    checkCell(row, col);
    return m_store.isEmpty(std::size_t(row), std::size_t(col));
}

void KovraCellModel::refuse(const QString &message) const
{
    // Only shows the message. The caller still has to return by itself, with whatever value it
    // gives when refusing.
    platform().messageBox(message, MsgButtons::Ok);
}

QString triggeredEventName(KovraCellEventId id)
{
    // An empty name means that raise() skips the general eventTriggered call and sends
    // specificEvent alone. There is no default branch, so a compiler can warn about an enumerator
    // that was forgotten here.
    switch (id) {
    case KovraCellEventId::RowsChange:
    case KovraCellEventId::ColsChange:
    case KovraCellEventId::InputBoxKeyPress:
    case KovraCellEventId::InputBoxKeyDown:
    case KovraCellEventId::InputBoxDBCkick:
        return QString();
    case KovraCellEventId::MouseMove:
        return QStringLiteral("MouseMove");
    case KovraCellEventId::MouseDown:
        return QStringLiteral("MouseDown");
    case KovraCellEventId::MouseUp:
        return QStringLiteral("MouseUp");
    case KovraCellEventId::DblClick:
        return QStringLiteral("DblClick");
    case KovraCellEventId::ResizeColWidth:
        return QStringLiteral("ResizeColWidth");
    case KovraCellEventId::ResizeColsWidth:
        return QStringLiteral("ResizeColsWidth");
    case KovraCellEventId::ReDraw:
        return QStringLiteral("ReDraw");
    case KovraCellEventId::HSScroll:
        return QStringLiteral("HSScroll");
    case KovraCellEventId::InputCell:
        return QStringLiteral("InputCell");
    case KovraCellEventId::InputCellErr:
        return QStringLiteral("InputCellErr");
    case KovraCellEventId::DropDownListClick:
        return QStringLiteral("DropDownListClick");
    case KovraCellEventId::SortedByCol:
        return QStringLiteral("SortedByCol");
    }
    return QString();
}

void KovraCellModel::raise(KovraCellEvent &event)
{
    // The same event object goes first to eventTriggered, when it has a name, and then to
    // specificEvent.
    event.EventName = triggeredEventName(event.id);
    if (!event.EventName.isEmpty())
        m_host->eventTriggered(event);
    m_host->specificEvent(event);
}

void KovraCellModel::editorUpdate()
{
    // Moves the editor to the current cell and then loads that cell's text. Call it after rows or
    // texts have changed under the current cell.
    if (m_shadowMode || !hasCurrentCell())
        return;
    m_host->placeEditor();
    m_host->loadEditor();
}

// ---------------------------------------------------------------------------------------------
// Size and clearing

KovraCellModel::RedimChanges KovraCellModel::redim(int newRows, int newCols)
{
    const int r = newRows == -1 ? m_rows : newRows;
    const int c = newCols == -1 ? m_cols : newCols;
    if (r < 0 || c < 0)
        throw std::out_of_range(
            "KovraCell: RedimCells(" + std::to_string(newRows) + ", " + std::to_string(newCols) + ")");
    const bool firstTime = m_store.rowCount() == 0;
    m_store.resize(std::size_t(r) + 1, std::size_t(c) + 1, m_fixedRowBackColor, m_defBackColor);

    m_colWidth.resize(std::size_t(c) + 1, 0);
    m_colAlignment.resize(std::size_t(c) + 1, McColAlignmentLeft);
    m_colFormat.resize(std::size_t(c) + 1, McColFormatStr);
    m_colEditable.resize(std::size_t(c) + 1, McColEditableReadOnly);
    m_rowIsSelected.resize(std::size_t(r) + 1, 0);
    m_rowIsMergeCols.resize(std::size_t(r) + 1, 0);

    m_pressRow = 0;
    if (r < m_selectedSingleRow)
        m_selectedSingleRow = 0;
    if (m_shadowMode || m_curRow > r || m_curCol > c) {
        m_curRow = -1;
        m_curCol = -1;
        m_host->hideEditor();
    }

    RedimChanges changes;
    changes.oldRows = m_rows;
    changes.oldCols = m_cols;
    changes.rowsChanged = !firstTime && newRows != -1 && newRows != m_rows;
    changes.colsChanged = !firstTime && newCols != -1 && newCols != m_cols;
    m_rows = r;
    m_cols = c;
    changes.newRows = m_rows;
    changes.newCols = m_cols;
    updateScrollRanges();
    return changes;
}

void KovraCellModel::raiseRedimEvents(const RedimChanges &changes)
{
    if (changes.rowsChanged) {
        KovraCellEvent e;
        e.id = KovraCellEventId::RowsChange;
        e.OldCount = changes.oldRows;
        e.NewCount = changes.newRows;
        raise(e);
    }
    if (changes.colsChanged) {
        KovraCellEvent e;
        e.id = KovraCellEventId::ColsChange;
        e.OldCount = changes.oldCols;
        e.NewCount = changes.newCols;
        raise(e);
    }
}

void KovraCellModel::RedimCells(int NewRows, int NewCols)
{
    raiseRedimEvents(redim(NewRows, NewCols));
}

void KovraCellModel::Clear(bool Header, bool CallReDrawGrid)
{
    if (Header)
        m_store.clearRows(0, 0, m_defForeColor, m_fixedRowBackColor);
    m_store.clearRows(1, std::size_t(m_rows), m_defForeColor, m_defBackColor);
    m_host->setEditorText(QString());
    if (CallReDrawGrid)
        ReDrawGrid();
}

// ---------------------------------------------------------------------------------------------
// Texts

QString KovraCellModel::GetTextByCell(int Row, int Col) const
{
    checkCell(Row, Col);
    if (m_store.isEmpty(std::size_t(Row), std::size_t(Col)) && m_colFormat[std::size_t(Col)] == McColFormatNum)
        return QStringLiteral("0");
    return m_store.text(std::size_t(Row), std::size_t(Col));
}

QString KovraCellModel::GetTextByCell2(int Row, const QString &ColTit) const
{
    const int col = GetColNumByCap(ColTit);
    // An unknown title gives a null string without any message; the matching setter does show one.
    if (col < 0)
        return QString();
    return GetTextByCell(Row, col);
}

void KovraCellModel::SetTextByCell(const QString &NewText, int Row, int Col)
{
    checkCell(Row, Col);
    m_store.setText(std::size_t(Row), std::size_t(Col), NewText);
    if (!m_shadowMode && Row == m_curRow && Col == m_curCol)
        m_host->setEditorText(NewText);
}

void KovraCellModel::SetTextByCell2(const QString &NewText, int Row, const QString &ColTit)
{
    const int col = GetColNumByCap(ColTit);
    if (col < 0) {
        refuse(QStringLiteral("SetTextByCell2 error,Col") + ColTit + QStringLiteral(" dot not finded"));
        return;
    }
    SetTextByCell(NewText, Row, col);
}

void KovraCellModel::SetTextsByRow(const QString &Text, int Row)
{
    // "a||b" fills columns 0 and 1: with m_cols 3, last is min(3, 1) = 1 and columns 2 and 3 keep
    // their texts. Surplus pieces are ignored. An empty Text is one empty piece and so empties
    // column 0.
    const QStringList pieces = Text.split(QStringLiteral("||"));
    const int last = std::min(m_cols, int(pieces.size()) - 1);
    for (int i = 0; i <= last; ++i)
        SetTextByCell(pieces[i], Row, i);
}

void KovraCellModel::SetTitTexts(const QString &NewTits, bool ResetCols)
{
    const QStringList pieces = NewTits.split(QLatin1Char(','));
    // "A,B,C" gives three pieces and so last column 2. A title cannot contain a comma.
    if (ResetCols)
        SetCols(int(pieces.size()) - 1);
    for (int i = 0; i <= m_cols; ++i) {
        // Reached only when the columns were not reset to the number of titles. The titles before
        // this point have been written by then.
        if (i >= pieces.size())
            throw std::out_of_range("KovraCell: SetTitTexts has " + std::to_string(pieces.size()) + " titles for "
                + std::to_string(m_cols + 1) + " columns");
        SetTextByCell(pieces[i], 0, i);
    }
}

int KovraCellModel::GetColNumByCap(const QString &ColCap) const
{
    QString scratch;
    for (std::size_t i = 0; i < m_store.colCount(); ++i)
        if (m_store.view(0, i, scratch) == ColCap)
            return int(i);
    return -1;
}

void KovraCellModel::SetTextByCellPtr(const QString *NewTextPtr, int Row, int Col)
{
    checkCell(Row, Col);
    if (m_shadowMode) {
        m_store.setReference(std::size_t(Row), std::size_t(Col), NewTextPtr);
    } else {
        // An owning grid keeps its own copy; the caller's text is never taken over.
        const QString text = NewTextPtr ? *NewTextPtr : QString();
        m_store.setText(std::size_t(Row), std::size_t(Col), text);
        if (Row == m_curRow && Col == m_curCol)
            m_host->setEditorText(text);
    }
}

void KovraCellModel::SetTextByAreaPtr(const KovraTextRefTable &AreaPtr, int RowForm, int ColFrom, int RowTo, int ColTo)
{
    if (!m_shadowMode) {
        refuse(MsgAreaPtrInNonShadow);
        return;
    }
    const bool inside = RowForm >= 0 && ColFrom >= 0 && RowTo <= m_rows && ColTo <= m_cols && RowTo <= AreaPtr.lastRow()
        && ColTo <= AreaPtr.lastCol();
    if (const KovraTextTable *texts = AreaPtr.texts()) {
        // Every cell refers to its text where the caller keeps it; no reference is made per cell,
        // nor, for all data rows of a column, a word per cell.
        if (inside && RowForm == 1 && RowTo == m_rows) {
            for (int c = ColFrom; c <= ColTo; ++c)
                m_store.mapColumn(std::size_t(c), texts->store(), std::size_t(c));
            return;
        }
        // Rows appended below mapped ones join the mapping.
        if (inside && RowTo == m_rows
            && m_store.extendMapping(
                std::size_t(RowForm), std::size_t(RowTo), std::size_t(ColFrom), std::size_t(ColTo), texts->store()))
            return;
        for (int r = RowForm; r <= RowTo; ++r) {
            for (int c = ColFrom; c <= ColTo; ++c) {
                if (!inside) {
                    checkCell(r, c);
                    if (r < 0 || r > AreaPtr.lastRow() || c < 0 || c > AreaPtr.lastCol())
                        throw std::out_of_range("KovraTextRefTable: (" + std::to_string(r) + ", " + std::to_string(c)
                            + ") outside the table");
                }
                m_store.setStoreReference(
                    std::size_t(r), std::size_t(c), texts->store(), std::size_t(r), std::size_t(c));
            }
        }
        return;
    }
    for (int r = RowForm; r <= RowTo; ++r) {
        if (!inside)
            checkRow(r);
        const QString *const *refs = inside && ColFrom <= ColTo ? AreaPtr.rowRefs(r) : nullptr;
        for (int c = ColFrom; c <= ColTo; ++c) {
            if (inside) {
                m_store.setReference(std::size_t(r), std::size_t(c), refs[c]);
            } else {
                checkCol(c);
                m_store.setReference(std::size_t(r), std::size_t(c), AreaPtr.at(r, c));
            }
        }
    }
}

void KovraCellModel::SetShadowMode(bool NewMode)
{
    if (NewMode == m_shadowMode)
        return;
    m_shadowMode = NewMode;
    if (NewMode)
        m_host->hideEditor();
    if (NewMode)
        m_store.dropTexts();
    else
        m_store.ownReferences();
    RedimCells(m_rows, m_cols);
}

// ---------------------------------------------------------------------------------------------
// Colours

std::int32_t KovraCellModel::GetBackColorByCell(int Row, int Col) const
{
    checkCell(Row, Col);
    return m_store.backColor(std::size_t(Row), std::size_t(Col));
}

std::int32_t KovraCellModel::GetForeColorByCell(int Row, int Col) const
{
    checkCell(Row, Col);
    return m_store.foreColor(std::size_t(Row), std::size_t(Col));
}

void KovraCellModel::SetBackColorByCell(
    std::int32_t color, int RowFrom, int ColFrom, int RowTo, int ColTo, bool CallReDrawGrid)
{
    if (RowFrom < 0 || ColFrom < 0) {
        refuse(backColorStartMessage(RowFrom, ColFrom));
        return;
    }
    if (RowTo == -1)
        RowTo = RowFrom;
    if (RowTo < RowFrom)
        std::swap(RowTo, RowFrom);
    if (ColTo == -1)
        ColTo = ColFrom;
    if (ColTo < ColFrom)
        std::swap(ColTo, ColFrom);
    for (int r = RowFrom; r <= RowTo; ++r) {
        for (int c = ColFrom; c <= ColTo; ++c) {
            checkCell(r, c);
            m_store.setBackColor(std::size_t(r), std::size_t(c), color);
            if (CallReDrawGrid)
                ReDrawGridByCell(r, c);
            if (!m_shadowMode && r == m_curRow && c == m_curCol)
                m_host->setEditorBackColor(color);
        }
    }
}

void KovraCellModel::SetBackColorByCell2(
    std::int32_t color, int RowFrom, const QString &ColFromTit, int RowTo, const QString &ColToTit, bool CallReDrawGrid)
{
    // An unknown start title becomes -1 and is refused with a message. An unknown end title also
    // becomes -1 and limits the range to the start.
    SetBackColorByCell(color, RowFrom, GetColNumByCap(ColFromTit), RowTo, GetColNumByCap(ColToTit), CallReDrawGrid);
}

void KovraCellModel::SetBackColorByCol(int Col, std::int32_t color, bool Header, bool CallReDrawGrid)
{
    for (int r = Header ? 0 : 1; r <= m_rows; ++r) {
        checkCell(r, Col);
        m_store.setBackColor(std::size_t(r), std::size_t(Col), color);
    }
    if (CallReDrawGrid)
        ReDrawGridByCol(Col);
}

void KovraCellModel::SetBackColor(std::int32_t color, bool Header, bool CallReDrawGrid)
{
    for (int r = Header ? 0 : 1; r <= m_rows; ++r)
        for (std::size_t c = 0; c < m_store.colCount(); ++c)
            m_store.setBackColor(std::size_t(r), c, color);
    if (CallReDrawGrid)
        ReDrawGrid();
}

void KovraCellModel::SetBackColorByRow(int Row, std::int32_t color)
{
    checkRow(Row);
    for (std::size_t c = 0; c < m_store.colCount(); ++c)
        m_store.setBackColor(std::size_t(Row), c, color);
}

void KovraCellModel::SetForeColorByCell(int Row, int Col, std::int32_t color)
{
    checkCell(Row, Col);
    m_store.setForeColor(std::size_t(Row), std::size_t(Col), color);
}

void KovraCellModel::SetForeColorByCol(int Col, std::int32_t color, bool Header)
{
    for (int r = Header ? 0 : 1; r <= m_rows; ++r) {
        checkCell(r, Col);
        m_store.setForeColor(std::size_t(r), std::size_t(Col), color);
    }
}

void KovraCellModel::SetForeColor(std::int32_t color, bool Header)
{
    for (int r = Header ? 0 : 1; r <= m_rows; ++r)
        for (std::size_t c = 0; c < m_store.colCount(); ++c)
            m_store.setForeColor(std::size_t(r), c, color);
}

void KovraCellModel::SetForeColorByRow(int Row, std::int32_t color)
{
    checkRow(Row);
    for (std::size_t c = 0; c < m_store.colCount(); ++c)
        m_store.setForeColor(std::size_t(Row), c, color);
}

void KovraCellModel::SetGridColorStyle1(int ColStart, int ColEnd, std::int32_t c1, std::int32_t c2)
{
    if (m_rows == 0)
        return;
    if (ColEnd == -1)
        ColEnd = ColStart;
    for (int col = ColStart; col <= ColEnd; ++col) {
        checkCell(1, col);
        const std::size_t c = std::size_t(col);
        std::int32_t current = c2;
        m_store.setBackColor(1, c, c2);
        // A decoded text lives in its scratch until the row after next: above and here take turns.
        QString scratch[2];
        int turn = 0;
        // Each text is read as a number at most once, and not at all when it equals the one above.
        BandText above(m_store.view(1, c, scratch[turn]));
        for (std::size_t r = 2; r <= std::size_t(m_rows); ++r) {
            // The same word is the same text; only different words need their texts compared.
            if (!m_store.sameText(r, r - 1, c)) {
                turn = 1 - turn;
                BandText here(m_store.view(r, c, scratch[turn]));
                if (bandTextsDiffer(here, above))
                    current = current == c1 ? c2 : c1;
                above = here;
            }
            m_store.setBackColor(r, c, current);
        }
    }
    if (!m_shadowMode && m_host->editorVisible() && hasCurrentCell()) {
        m_host->setEditorBackColor(GetBackColorByCell(m_curRow, m_curCol));
        m_host->setEditorForeColor(GetForeColorByCell(m_curRow, m_curCol));
    }
}

void KovraCellModel::SetGridColorStyle2(
    const QString &ColTitStart, const QString &ColTitEnd, std::int32_t c1, std::int32_t c2)
{
    const int start = GetColNumByCap(ColTitStart);
    // An empty or unknown end title bands the start column alone. An unknown start title makes
    // SetGridColorStyle1 throw once there is a data row.
    const int end = ColTitEnd.isEmpty() ? start : GetColNumByCap(ColTitEnd);
    SetGridColorStyle1(start, end, c1, c2);
}

// ---------------------------------------------------------------------------------------------
// Column attributes

template <typename Fn> void KovraCellModel::forColumnRange(int from, int to, Fn fn)
{
    // Shared range rule of the column setters: -1 as the end means just the first column, and
    // reversed bounds are swapped. Columns are checked one by one, so those before a bad index
    // have already been changed when it throws.
    if (to == -1 || to == from) {
        checkCol(from);
        fn(from);
        return;
    }
    if (to < from)
        std::swap(from, to);
    for (int c = from; c <= to; ++c) {
        checkCol(c);
        fn(c);
    }
}

int KovraCellModel::GetAlignmentByCol(int Col) const
{
    checkCol(Col);
    return m_colAlignment[std::size_t(Col)];
}

void KovraCellModel::SetAlignmentByCol(int NewAlignment, int ColFrom, int ColTo)
{
    // Any other value is ignored without a message, so the stored alignments stay between left and
    // right.
    if (NewAlignment < McColAlignmentLeft || NewAlignment > McColAlignmentRight)
        return;
    forColumnRange(ColFrom, ColTo, [&](int c) { m_colAlignment[std::size_t(c)] = NewAlignment; });
}

void KovraCellModel::SetAlignmentByCol2(int NewAlignment, const QString &ColFromTit, const QString &ColToTit)
{
    const int from = GetColNumByCap(ColFromTit);
    if (from < 0)
        return;
    // An unknown end title arrives as -1 and so limits the change to the start column.
    SetAlignmentByCol(NewAlignment, from, GetColNumByCap(ColToTit));
}

int KovraCellModel::GetFormatByCol(int Col) const
{
    checkCol(Col);
    return m_colFormat[std::size_t(Col)];
}

int KovraCellModel::GetFormatByCol2(const QString &ColToTit) const
{
    // Unlike the setters by title, this throws for an unknown title, because checkCol rejects -1.
    return GetFormatByCol(GetColNumByCap(ColToTit));
}

void KovraCellModel::SetFormatByCol(int NewFormat, int ColFrom, int ColTo)
{
    forColumnRange(ColFrom, ColTo, [&](int c) { m_colFormat[std::size_t(c)] = NewFormat; });
}

void KovraCellModel::SetFormatByCol2(int NewFormat, const QString &ColFromTit, const QString &ColToTit)
{
    const int from = GetColNumByCap(ColFromTit);
    if (from < 0)
        return;
    SetFormatByCol(NewFormat, from, GetColNumByCap(ColToTit));
}

int KovraCellModel::GetEditableByCol(int Col) const
{
    if (m_shadowMode) {
        refuse(MsgGetEditableInShadow);
        return 0;
    }
    checkCol(Col);
    return m_colEditable[std::size_t(Col)];
}

void KovraCellModel::SetEditableByCol(int Editable, int ColFrom, int ColTo)
{
    if (m_shadowMode) {
        refuse(MsgSetEditableInShadow);
        return;
    }
    forColumnRange(ColFrom, ColTo, [&](int c) { m_colEditable[std::size_t(c)] = Editable; });
}

void KovraCellModel::SetEditableByCol2(int Editable, const QString &ColFrom, const QString &ColTo)
{
    if (m_shadowMode) {
        refuse(MsgSetEditableInShadow);
        return;
    }
    const int from = GetColNumByCap(ColFrom);
    if (from < 0)
        return;
    // The empty end title is handled apart: looked up, it would match the first column that has no
    // title and stretch the range to it.
    SetEditableByCol(Editable, from, ColTo.isEmpty() ? -1 : GetColNumByCap(ColTo));
}

int KovraCellModel::GetColWidth(int Col) const
{
    checkCol(Col);
    return m_colWidth[std::size_t(Col)];
}

void KovraCellModel::SetHideCols(int HideCols)
{
    if (HideCols < 0)
        throw std::out_of_range("KovraCell: SetHideCols(" + std::to_string(HideCols) + ")");
    m_hideCols = HideCols;
    // Hides the last HideCols columns by setting their width to 0: with m_cols 5 and HideCols 2
    // these are columns 4 and 5. The old widths are not kept.
    for (int c = std::max(0, m_cols - HideCols + 1); c <= m_cols; ++c)
        m_colWidth[std::size_t(c)] = 0;
}

void KovraCellModel::setColWidthSilently(int col, int width)
{
    // Checks nothing and tells nobody. The caller has to validate col, call SetHsMax and raise the
    // resize events itself.
    m_colWidth[std::size_t(col)] = width;
}

void KovraCellModel::raiseResize(int col, const QVector<bool> &changed)
{
    // With col -1 every flagged column gets its own event; otherwise only col does. One closing
    // event then carries all the flags, with Col 0 when the change was not for a single column.
    for (int c = 0; c < changed.size(); ++c) {
        if (!changed[c] || (col >= 0 && c != col))
            continue;
        KovraCellEvent e;
        e.id = KovraCellEventId::ResizeColWidth;
        e.Col = c;
        raise(e);
    }
    KovraCellEvent all;
    all.id = KovraCellEventId::ResizeColsWidth;
    all.Col = col >= 0 ? col : 0;
    all.ColsWidthResize = changed;
    raise(all);
}

bool KovraCellModel::refuseHidden(int col) const
{
    // True means that the message has been shown and the caller must stop. A negative col passes
    // and is left to the checkCol that follows.
    if (col <= lastVisibleCol())
        return false;
    refuse(QStringLiteral("Col ") + QString::number(col) + QStringLiteral(" is Hidden,Can't Resize"));
    return true;
}

void KovraCellModel::SetColWidth(int Col, int NewWidth)
{
    if (refuseHidden(Col))
        return;
    checkCol(Col);
    // An unchanged width raises no event, so a handler that sets the same width again does not
    // start a loop.
    if (m_colWidth[std::size_t(Col)] == NewWidth)
        return;
    setColWidthSilently(Col, NewWidth);
    SetHsMax();
    QVector<bool> changed(m_cols + 1, false);
    changed[Col] = true;
    raiseResize(Col, changed);
}

void KovraCellModel::SetColsWidth(const std::vector<int> &NewColsWidth)
{
    QVector<bool> changed(m_cols + 1, false);
    bool any = false;
    std::exception_ptr failure;
    // Only the visible columns are read from the list; further widths are ignored.
    for (int c = 0; c <= lastVisibleCol(); ++c) {
        if (std::size_t(c) >= NewColsWidth.size()) {
            // The error is held back so that the widths already set are still reported and the
            // scroll range fits them. It is thrown at the end.
            failure = std::make_exception_ptr(
                std::out_of_range("KovraCell: SetColsWidth has " + std::to_string(NewColsWidth.size()) + " widths"));
            break;
        }
        const int w = NewColsWidth[std::size_t(c)];
        // -1 in the list leaves that column as it is.
        if (w == -1 || w == m_colWidth[std::size_t(c)])
            continue;
        setColWidthSilently(c, w);
        changed[c] = true;
        any = true;
    }
    if (any) {
        SetHsMax();
        raiseResize(-1, changed);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Row flags and selection

bool KovraCellModel::GetRowIsSelected(int Row) const
{
    checkRow(Row);
    return m_rowIsSelected[std::size_t(Row)];
}

void KovraCellModel::SetRowIsSelected(int Row, bool NewValue)
{
    checkRow(Row);
    m_rowIsSelected[std::size_t(Row)] = char(NewValue);
}

bool KovraCellModel::GetRowIsMergeCols(int Row) const
{
    checkRow(Row);
    return m_rowIsMergeCols[std::size_t(Row)];
}

void KovraCellModel::SetRowIsMergeCols(int Row, bool NewValue)
{
    checkRow(Row);
    m_rowIsMergeCols[std::size_t(Row)] = char(NewValue);
}

void KovraCellModel::SetSelectedSingleRow(int NewSelectedSingleRow)
{
    const int n = NewSelectedSingleRow;
    // Rows outside 1..m_rows are ignored, so this cannot be used to clear the selection.
    if (n <= 0 || n > m_rows)
        return;
    const int old = m_selectedSingleRow;
    // The old row may be 0, meaning none, in which case there is nothing to deselect.
    if (old >= 1 && old <= m_rows) {
        m_rowIsSelected[std::size_t(old)] = false;
        ReDrawGridByRow(old);
    }
    m_rowIsSelected[std::size_t(n)] = true;
    m_selectedSingleRow = n;
    // Scrolls just far enough to show the row. With top row 1 and 10 rows in view, row 15 makes 15
    // - 10 + 1 = 6 the top row, showing 6 to 15. A row already in view is simply repainted.
    if (n < m_topRow)
        SetTopRow(n);
    else if (n > m_topRow + CurShowRows() - 1)
        SetTopRow(n - CurShowRows() + 1);
    else
        ReDrawGridByRow(n);
}

// ---------------------------------------------------------------------------------------------
// Current cell

int KovraCellModel::GetCurCol() const
{
    if (m_shadowMode) {
        refuse(MsgGetCurColInShadow);
        return 0;
    }
    return m_curCol;
}

void KovraCellModel::SetCurRow(int NewCurRow)
{
    if (m_shadowMode) {
        refuse(MsgSetCurRowInShadow);
        return;
    }
    // Stored without a range check, and the editor is not moved. redim drops the current cell if
    // it ends up beyond the grid.
    m_curRow = NewCurRow;
}

void KovraCellModel::SetCurCol(int NewCurCol)
{
    if (m_shadowMode) {
        refuse(MsgSetCurColInShadow);
        return;
    }
    m_curCol = NewCurCol;
}

// ---------------------------------------------------------------------------------------------
// Row and column operations

void KovraCellModel::AddRow(int Index, bool CallReDrawGrid)
{
    if (m_shadowMode) {
        refuse(MsgAddRowInShadow);
        return;
    }
    Index = std::clamp(Index, 0, m_rows);
    // A pending edit belongs to the row it was typed in, not to the row number.
    if (hasCurrentCell())
        m_host->storeEditor();
    const RedimChanges changes = redim(m_rows + 1, -1);
    m_store.rotateRows(std::size_t(Index) + 1, std::size_t(m_rows), std::size_t(m_rows) + 1);
    if (hasCurrentCell() && m_curRow > Index)
        editorUpdate();
    raiseRedimEvents(changes);
    if (CallReDrawGrid)
        ReDrawGrid();
}

void KovraCellModel::DelRow(int Row, bool CallReDrawGrid)
{
    if (Row < 1 || Row > m_rows)
        return;
    m_store.rotateRows(std::size_t(Row), std::size_t(Row) + 1, std::size_t(m_rows) + 1);
    std::rotate(m_rowIsSelected.begin() + Row, m_rowIsSelected.begin() + Row + 1, m_rowIsSelected.end());
    std::rotate(m_rowIsMergeCols.begin() + Row, m_rowIsMergeCols.begin() + Row + 1, m_rowIsMergeCols.end());
    bool reloadEditor = false;
    if (!m_shadowMode) {
        if (Row == m_curRow) {
            m_curRow = -1;
            m_curCol = -1;
            m_host->hideEditor();
        } else if (Row < m_curRow) {
            --m_curRow;
            reloadEditor = true;
        }
    }
    const RedimChanges changes = redim(m_rows - 1, m_cols);
    if (m_selectedSingleRow > m_rows)
        m_selectedSingleRow = m_rows;
    if (reloadEditor)
        editorUpdate();
    raiseRedimEvents(changes);
    if (CallReDrawGrid)
        ReDrawGrid();
}

void KovraCellModel::MoveRow(int RowFrom, int RowTo, bool CallReDrawGrid)
{
    if (m_shadowMode) {
        refuse(MsgMoveRowInShadow);
        return;
    }
    if (RowFrom == RowTo || RowFrom < 1 || RowFrom > m_rows || RowTo < 1 || RowTo > m_rows)
        return;
    if (RowFrom < RowTo)
        m_store.rotateRows(std::size_t(RowFrom), std::size_t(RowFrom) + 1, std::size_t(RowTo) + 1);
    else
        m_store.rotateRows(std::size_t(RowTo), std::size_t(RowFrom), std::size_t(RowFrom) + 1);
    if (CallReDrawGrid)
        ReDrawGrid();
    editorUpdate();
}

void KovraCellModel::SwapRow(int Row1, int Row2, bool CallReDrawGrid)
{
    if (Row1 == 0 || Row2 == 0)
        return;
    checkRow(Row1);
    checkRow(Row2);
    m_store.swapRows(std::size_t(Row1), std::size_t(Row2));
    if (CallReDrawGrid) {
        ReDrawGridByRow(Row1);
        ReDrawGridByRow(Row2);
    }
    editorUpdate();
}

void KovraCellModel::CopyRow(int FormRow, int ToRow, bool ReDrawTheRow)
{
    checkRow(FormRow);
    checkRow(ToRow);
    m_store.copyRow(std::size_t(FormRow), std::size_t(ToRow));
    if (ReDrawTheRow)
        ReDrawGridByRow(ToRow);
    if (ToRow == m_curRow)
        editorUpdate();
}

void KovraCellModel::CopyCol(int FormCol, int ToCol, bool CallReDrawTheCol)
{
    if (m_shadowMode) {
        refuse(MsgCopyColInShadow);
        return;
    }
    checkCol(FormCol);
    checkCol(ToCol);
    m_store.copyCol(std::size_t(FormCol), std::size_t(ToCol));
    if (CallReDrawTheCol)
        ReDrawGridByCol(ToCol);
    if (ToCol == m_curCol)
        editorUpdate();
}

template <typename SourceCol>
void KovraCellModel::copyRowFrom(
    const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow, int Cols, SourceCol sourceCol)
{
    if (m_shadowMode)
        return;
    const int last = Cols == -1 ? m_cols : Cols;
    for (int i = 0; i <= last; ++i) {
        const int source = sourceCol(i);
        if (source < 0)
            continue;
        checkCell(ToRow, i);
        m_store.setBackColor(std::size_t(ToRow), std::size_t(i), SourceMc.GetBackColorByCell(FormRow, source));
        m_store.setForeColor(std::size_t(ToRow), std::size_t(i), SourceMc.GetForeColorByCell(FormRow, source));
        m_store.setText(std::size_t(ToRow), std::size_t(i), SourceMc.GetTextByCell(FormRow, source));
    }
    if (ReDrawTheRow)
        ReDrawGridByRow(ToRow);
    if (ToRow == m_curRow)
        editorUpdate();
}

void KovraCellModel::CopyRowFromSourceMc(
    const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow, int Cols)
{
    // Columns are paired by position. If the source has fewer columns this throws, after the ones
    // both share have been copied.
    copyRowFrom(SourceMc, FormRow, ToRow, ReDrawTheRow, Cols, [](int i) { return i; });
}

void KovraCellModel::CopyRowFromSourceMcByColTit(
    const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow, int Cols)
{
    // Pairs the columns by title. Columns whose title the source lacks keep their contents.
    copyRowFrom(
        SourceMc, FormRow, ToRow, ReDrawTheRow, Cols, [&](int i) { return SourceMc.GetColNumByCap(cellText(0, i)); });
}

void KovraCellModel::CopyTitRowFromSourceMc(const KovraCellModel &SourceMc, bool Alignment, bool Editable, bool Format)
{
    // Must come first: the loops below write as many columns as the source has.
    SetCols(SourceMc.GetCols());
    for (int i = 0; i <= m_cols; ++i)
        SetTextByCell(SourceMc.GetTextByCell(0, i), 0, i);
    for (int i = 0; i <= m_cols; ++i) {
        if (Alignment)
            m_colAlignment[std::size_t(i)] = SourceMc.GetAlignmentByCol(i);
        if (Editable)
            SetEditableByCol(SourceMc.GetEditableByCol(i), i);
        if (Format)
            m_colFormat[std::size_t(i)] = SourceMc.GetFormatByCol(i);
    }
}

// ---------------------------------------------------------------------------------------------
// Questions about the data

bool KovraCellModel::GetColIsEmpty(int Col) const
{
    if (m_rows <= 0)
        return true;
    for (int r = 1; r <= m_rows; ++r)
        if (!cellIsEmpty(r, Col))
            return false;
    return true;
}

bool KovraCellModel::GetRowIsEmpty(int Row) const
{
    checkRow(Row);
    for (std::size_t c = 0; c < m_store.colCount(); ++c)
        if (!m_store.isEmpty(std::size_t(Row), c))
            return false;
    return true;
}

bool KovraCellModel::GetColTextIsMultiple(int Col) const
{
    if (m_rows <= 1)
        return false;
    const QString first = cellText(1, Col);
    QString scratch;
    for (int r = 2; r <= m_rows; ++r)
        if (cellView(r, Col, scratch) != first)
            return true;
    return false;
}

bool KovraCellModel::GetColTextIsMultiple2(const QString &ColTit) const
{
    const int col = GetColNumByCap(ColTit);
    if (col < 0) {
        refuse(QStringLiteral("GetColTextIsMultiple2 err,No Tit is ") + ColTit);
        return false;
    }
    return GetColTextIsMultiple(col);
}

namespace {

// Sums the numeric texts of rows [from, to]; nothing on the first non-empty text that is no number.
template <typename Model, typename Take>
int sumColumn(const Model &m, int col, int from, int to, Take take, Currency &sum)
{
    Currency total;
    QString scratch;
    for (int r = from; r <= to; ++r) {
        if (!take(r))
            continue;
        const QStringView text = m.cellView(r, col, scratch);
        if (text.isEmpty())
            continue;
        auto value = Currency::parse(text);
        if (!value)
            return -1;
        total += *value;
    }
    sum = total;
    return 0;
}

} // namespace

int KovraCellModel::GetColSum(int Col, Currency &Sum, bool OnlySelected) const
{
    checkCol(Col);
    return sumColumn(
        *this, Col, 1, m_rows, [&](int r) { return !OnlySelected || m_rowIsSelected[std::size_t(r)]; }, Sum);
}

int KovraCellModel::GetColSum2(const QString &ColTit, Currency &Sum, bool OnlySelected) const
{
    // An unknown title becomes -1, for which checkCol throws.
    return GetColSum(GetColNumByCap(ColTit), Sum, OnlySelected);
}

int KovraCellModel::GetColSumInCurPage(int Col, Currency &Sum) const
{
    checkCol(Col);
    // The last page may be short: with top row 11, 10 rows in view and 15 rows in all, the sum
    // ends at min(15, 20) = 15.
    const int last = std::min(m_rows, m_topRow + CurShowRows() - 1);
    return sumColumn(
        *this, Col, m_topRow, last, [](int) { return true; }, Sum);
}

int KovraCellModel::GetColMax(int Col, Currency &Max, bool OnlySelected) const
{
    checkCol(Col);
    // Each value is compared with the Max passed in; what comes back is the last value above it.
    const Currency given = Max;
    Currency last;
    QString scratch;
    for (int r = 1; r <= m_rows; ++r) {
        if (OnlySelected && !m_rowIsSelected[std::size_t(r)])
            continue;
        const QStringView text = cellView(r, Col, scratch);
        if (text.isEmpty())
            continue;
        auto value = Currency::parse(text);
        if (!value)
            return -1;
        if (*value > given)
            last = *value;
    }
    Max = last;
    return 0;
}

int KovraCellModel::GetUnduplicatedTextsInCol(int Col, QStringList &Dest, bool Desc) const
{
    if (m_rows == 0)
        return -1;
    checkCol(Col);
    std::vector<char16_t> arena;
    const std::vector<QStringView> texts = m_store.columnViews(std::size_t(Col), 1, std::size_t(m_rows), arena);
    const std::vector<int> order = ModKovraCellSort::SortOrder(texts, Desc, false);
    Dest.clear();
    for (int index : order) {
        const QStringView text = texts[std::size_t(index)];
        if (Dest.isEmpty() || Dest.constLast() != text)
            Dest.append(text.toString());
    }
    return int(Dest.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void KovraCellModel::SortByCol(int Col, bool Desc, bool CallReDrawGrid)
{
    if (m_rows <= 1)
        return;
    checkCol(Col);
    if (!m_shadowMode && hasCurrentCell())
        m_host->storeEditor();
    ModKovraCellSort::SortRows(m_store, m_rows, Col, Desc, true);
    if (!m_shadowMode && hasCurrentCell())
        m_host->loadEditor();
    if (CallReDrawGrid)
        ReDrawGrid();
    KovraCellEvent e;
    e.id = KovraCellEventId::SortedByCol;
    e.Col = Col;
    e.Desc = Desc;
    e.OldValue = QStringLiteral("0");
    raise(e);
}

void KovraCellModel::SortByCol2(const QString &ColTit, bool Desc, bool CallReDrawGrid)
{
    const int col = GetColNumByCap(ColTit);
    // Throws for an unknown title even when the grid has too few rows to sort, where SortByCol
    // would return quietly.
    if (col < 0)
        checkCol(col);
    SortByCol(col, Desc, CallReDrawGrid);
}

// ---------------------------------------------------------------------------------------------
// Settings and view state

void KovraCellModel::SetRowHeight(int NewRowHeight)
{
    if (NewRowHeight == m_rowHeight)
        return;
    m_rowHeight = NewRowHeight;
    // The row height decides how many rows fit, and so the vertical range as well.
    updateVerticalRange();
    m_host->layoutChanged();
}

void KovraCellModel::SetHSVisible(bool NewHSVisible)
{
    if (NewHSVisible == m_hsVisible)
        return;
    m_hsVisible = NewHSVisible;
    updateVerticalRange();
    m_host->layoutChanged();
}

void KovraCellModel::SetVSVisible(bool VSVisible)
{
    // Tells the host even when the value is the same, unlike the setters around it.
    m_vsVisible = VSVisible;
    m_host->layoutChanged();
}

void KovraCellModel::SetPageMode(bool NewPageMode)
{
    if (NewPageMode == m_pageMode)
        return;
    m_pageMode = NewPageMode;
    updateVerticalRange();
    m_host->layoutChanged();
}

int KovraCellModel::CurShowRows() const
{
    if (m_rowHeight <= 0)
        return 0;
    // Kept as a double so that the division below is not cut to a whole number too early.
    const double usable = m_hsVisible ? m_viewHeight - 2 - ScrollBarSize : m_viewHeight - 1;
    // The 1 taken off is the title row. With height 200, rows of 18 and no horizontal bar, 199 /
    // 18 - 1 = 10.05 gives 10 rows. In a view lower than one row the result is negative, which
    // callers have to allow for.
    return int(std::floor(usable / m_rowHeight - 1));
}

int KovraCellModel::TotalPages() const
{
    const int perPage = CurShowRows();
    if (perPage <= 0)
        return -1;
    if (m_rows < perPage)
        return 0;
    // The number of the last page, counted from 0. With 10 rows per page, 25 rows give 2, and 20
    // rows give 2 - 1 = 1 because the last page is exactly full.
    return m_rows / perPage - (m_rows % perPage == 0 ? 1 : 0);
}

void KovraCellModel::updateVerticalRange()
{
    const int perPage = CurShowRows();
    // The scroll value is the top row minus 1. With 25 rows and 10 in view, page mode ends at 2 *
    // 10 = 20, so top row 21; row mode ends at 25 - 10 = 15, so rows 16 to 25 are shown. If
    // everything fits the range is 0.
    if (perPage >= m_rows) {
        m_vsMax = 0;
    } else if (m_pageMode) {
        m_vsMax = TotalPages() * perPage;
        m_vsSmallChange = m_vsLargeChange = perPage;
    } else {
        m_vsMax = m_rows - perPage;
        m_vsSmallChange = m_vsLargeChange = 1;
    }
    // When the range shrinks below the present value, the top row moves back and the host is told.
    if (m_vsValue > m_vsMax)
        setVsValue(m_vsMax);
}

void KovraCellModel::SetHsMax()
{
    const int available = m_viewWidth - (m_vsVisible ? ScrollBarSize : 0);
    int total = 0;
    m_hsMax = 0;
    // Adds up widths from the right to find the first left column from which the rest fits. Four
    // columns of 100 in 250 pixels: the total passes 250 at column 1, so the maximum is 2. Hidden
    // columns have width 0 and do not matter.
    for (int c = m_cols; c >= 0; --c) {
        total += m_colWidth[std::size_t(c)];
        if (total > available) {
            m_hsMax = c + 1;
            break;
        }
    }
    m_host->layoutChanged();
}

void KovraCellModel::updateScrollRanges()
{
    updateVerticalRange();
    SetHsMax();
    m_host->layoutChanged();
}

void KovraCellModel::setViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    updateVerticalRange();
    SetHsMax();
}

void KovraCellModel::setVsValue(int value)
{
    m_vsValue = std::clamp(value, 0, m_vsMax);
    // Nothing happens when the clamped value has been handled already, so the host hears only of
    // real moves.
    if (m_vsValue == m_vsHandledValue)
        return;
    const int oldTop = m_topRow;
    // Value 0 shows row 1 at the top, since the title row does not scroll.
    m_topRow = m_vsValue + 1;
    m_vsHandledValue = m_vsValue;
    // Called last, so the host finds the new top row already in place.
    m_host->topRowScrolled(oldTop, m_topRow);
}

void KovraCellModel::SetTopRow(int NewTopRow)
{
    // A row beyond the range is ignored rather than brought to the end; one below 1 is clamped to
    // the first row.
    if (m_vsMax >= NewTopRow - 1)
        setVsValue(NewTopRow - 1);
}

void KovraCellModel::ReDrawGrid()
{
    m_host->paintGrid();
    // The event follows the painting, so a handler runs when the grid has been drawn.
    KovraCellEvent e;
    e.id = KovraCellEventId::ReDraw;
    raise(e);
}

void KovraCellModel::ReDrawGridByCell(int Row, int Col)
{
    checkRow(Row);
    checkCol(Col);
    m_host->paintCell(Row, Col);
}

void KovraCellModel::ReDrawGridByRow(int Row)
{
    // Rows scrolled off above the window are skipped, but the title row 0 is always in view.
    if (Row > m_rows || (Row > 0 && Row < m_topRow))
        return;
    for (int c = std::max(0, m_leftCol); c <= lastVisibleCol(); ++c)
        ReDrawGridByCell(Row, c);
}

void KovraCellModel::ReDrawGridByCol(int Col)
{
    if (Col > m_cols || Col < m_leftCol)
        return;
    // Rows below the window lie beyond the drawing extents: the walk ends with the window.
    const int last = std::min(m_rows, m_topRow + std::max(0, CurShowRows()));
    // The walk goes one row past those that fit completely, which covers a partly visible one:
    // with top row 1 and 10 full rows it ends at 11. The title cell is not repainted.
    for (int r = std::max(1, m_topRow); r <= last; ++r)
        ReDrawGridByCell(r, Col);
}

void KovraCellModel::ReDrawGridByCell2(int Row, const QString &ColTit)
{
    const int col = GetColNumByCap(ColTit);
    if (col < 0) {
        refuse(QStringLiteral("ReDrawGridByCell2 err,no TIT is'") + ColTit);
        return;
    }
    ReDrawGridByCell(Row, col);
}

void KovraCellModel::ReDrawGridByCol2(const QString &ColTit)
{
    const int col = GetColNumByCap(ColTit);
    if (col >= 0)
        ReDrawGridByCol(col);
}

// ---------------------------------------------------------------------------------------------
// Paging and scrolling

int KovraCellModel::CurPage() const
{
    const int perPage = CurShowRows();
    // Dividing an integer by zero is undefined in C++, so this case is turned into an exception.
    if (perPage == 0)
        throw std::domain_error("KovraCell: CurPage with no row in view (division by zero)");
    // Pages count from 0: with 10 rows in view, top row 11 is on page 1.
    return m_topRow / perPage;
}

void KovraCellModel::GoToPage(int Page)
{
    const int perPage = CurShowRows();
    // Page 2 with 10 rows in view starts at row 21. A page that would start beyond the last row is
    // ignored, and painting is left to the caller.
    if (Page >= 0 && perPage > 0 && Page * perPage + 1 <= m_rows)
        m_topRow = Page * perPage + 1;
}

void KovraCellModel::GoToNextPage()
{
    GoToPage(CurPage() + 1);
}

void KovraCellModel::GoToLastPage()
{
    const int page = CurPage();
    // Goes back one page from the current one; on page 0 it stays put.
    if (page > 0)
        GoToPage(page - 1);
}

void KovraCellModel::VsScroll(int ver)
{
    // Only the sign of ver counts: 0 or less goes one step up, anything above goes one step down.
    if (ver <= 0) {
        if (m_vsValue > 0)
            setVsValue(m_vsValue - 1);
    } else if (m_vsValue < m_vsMax) {
        setVsValue(m_vsValue + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

int KovraCellModel::colRight(int col) const
{
    // Gives the last pixel column of col, counted from the first scrolled-in column: widths 50 and
    // 60 with left column 0 give 109 for column 1. Hidden columns end where the last visible one
    // does.
    const int last = std::min(col, lastVisibleCol());
    int sum = 0;
    for (int c = std::max(0, m_leftCol); c <= last; ++c)
        sum += m_colWidth[std::size_t(c)];
    return sum - 1;
}

RECT KovraCellModel::GetCellRect(int Row, int Col) const
{
    checkRow(Row);
    checkCol(Col);
    RECT r;
    r.Right = colRight(Col);
    // Both edges belong to the cell: right 109 with width 60 gives left 50.
    r.Left = r.Right - m_colWidth[std::size_t(Col)] + 1;
    // The top row sits one row height down, below the titles: with rows of 18 and top row 5, row 7
    // starts at 18 * 3 = 54. Rows above the top row get positions at or above the title row, so
    // callers must leave them out.
    r.Top = Row == 0 ? 0 : m_rowHeight * (Row - m_topRow + 1);
    r.Bottom = r.Top + m_rowHeight - 1;
    return r;
}

KovraCellModel::Extents KovraCellModel::drawExtents() const
{
    Extents e;
    e.X = std::min(colRight(m_cols), m_vsVisible ? m_viewWidth - ScrollBarSize - 2 : m_viewWidth - 2);
    if (m_pageMode) {
        // Page mode draws the title row and whole rows only: 10 rows of 18 end at 18 * 11 - 1 =
        // 197.
        e.Y = m_rowHeight * (CurShowRows() + 1) - 1;
    } else {
        // Rows beyond the window would overflow int arithmetic no sooner than they are cut.
        const long long full = (long long)m_rowHeight * ((long long)m_rows - m_topRow + 2) - 1;
        // full covers the title row and the rows from the top row to the last: 3 rows of 18 from
        // row 1 give 18 * (3 - 1 + 2) - 1 = 71. The smaller of content and view counts.
        long long y = std::min<long long>(full, m_viewHeight - 2);
        if (m_hsVisible)
            y = std::min<long long>(y, m_viewHeight - ScrollBarSize - 2 - 1);
        e.Y = int(y);
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Automatic widths

namespace {
constexpr int MinimumAutoWidth = 11;
constexpr int AutoWidthPadding = 5;
// The rows a maximised window shows at least: a window measured smaller (or not laid out yet) may
// be enlarged before the operator reads it.
constexpr int FirstScreenRowsAtLeast = 60;
} // namespace

int KovraCellModel::appropriateWidth(int col, int lastRow) const
{
    // The texts are made in slices, so that measuring a whole column of a long list does not hold
    // all of them at once.
    constexpr int Slice = 1 << 16;
    std::vector<QString> texts;
    std::vector<const QString *> refs;
    int widest = 0;
    for (int from = 0; from <= lastRow; from += Slice) {
        texts.clear();
        refs.clear();
        const int to = std::min(lastRow, from + Slice - 1);
        for (int r = from; r <= to; ++r) {
            if (m_rowIsMergeCols[std::size_t(r)] || m_store.isEmpty(std::size_t(r), std::size_t(col)))
                continue;
            if (const QString *ref = m_store.reference(std::size_t(r), std::size_t(col)))
                refs.push_back(ref);
            else
                texts.push_back(m_store.text(std::size_t(r), std::size_t(col)));
        }
        for (const QString &t : texts)
            refs.push_back(&t);
        if (!refs.empty())
            widest = std::max(widest, m_host->measureWidest(refs));
    }
    return std::max(MinimumAutoWidth, widest + AutoWidthPadding);
}

int KovraCellModel::firstScreenLastRow() const
{
    return std::min(m_rows, std::max(CurShowRows(), FirstScreenRowsAtLeast));
}

void KovraCellModel::afterAutomaticWidths(bool callReDrawGrid)
{
    if (!callReDrawGrid)
        return;
    ReDrawGrid();
    // New widths move the cells, so the editor has to be placed again; shadow mode has none.
    if (!m_shadowMode)
        m_host->placeEditor();
}

void KovraCellModel::SetColWidthAsAppropriate(int Col, bool CallReDrawGrid)
{
    if (refuseHidden(Col))
        return;
    checkCol(Col);
    const int width = appropriateWidth(Col, m_rows);
    if (width == m_colWidth[std::size_t(Col)])
        return;
    setColWidthSilently(Col, width);
    SetHsMax();
    QVector<bool> changed(m_cols + 1, false);
    changed[Col] = true;
    raiseResize(Col, changed);
    afterAutomaticWidths(CallReDrawGrid);
}

void KovraCellModel::SetColsWidthAsAppropriate(bool CallReDrawGrid, bool FillGirdWidth)
{
    fitColsWidth(m_rows, CallReDrawGrid, FillGirdWidth);
}

void KovraCellModel::SetColsWidthToFirstScreen(bool CallReDrawGrid, bool FillGirdWidth)
{
    fitColsWidth(firstScreenLastRow(), CallReDrawGrid, FillGirdWidth);
}

void KovraCellModel::fitColsWidth(int lastRow, bool CallReDrawGrid, bool FillGirdWidth)
{
    const int last = lastVisibleCol();
    if (last < 0)
        return;
    std::vector<int> widths(std::size_t(last) + 1);
    long long sum = 0;
    for (int c = 0; c <= last; ++c) {
        widths[std::size_t(c)] = appropriateWidth(c, lastRow);
        sum += widths[std::size_t(c)];
    }
    if (FillGirdWidth) {
        const int available = m_vsVisible ? (m_viewWidth - 2) - (ScrollBarSize - 1) : m_viewWidth - 1;
        if (sum > 0 && sum < available) {
            const float factor = float(available) / float(sum);
            long long scaled = 0;
            for (int &w : widths) {
                w = int(std::lround(float(w) * factor));
                scaled += w;
            }
            widths.back() += int(available - scaled);
        }
    }
    QVector<bool> changed(m_cols + 1, false);
    bool any = false;
    for (int c = 0; c <= last; ++c) {
        if (widths[std::size_t(c)] == m_colWidth[std::size_t(c)])
            continue;
        setColWidthSilently(c, widths[std::size_t(c)]);
        changed[c] = true;
        any = true;
    }
    if (any) {
        SetHsMax();
        raiseResize(-1, changed);
    }
    afterAutomaticWidths(CallReDrawGrid);
}

void KovraCellModel::SetColsWidthAsAverage(bool CallReDrawGrid)
{
    const int last = lastVisibleCol();
    if (last < 0)
        return;
    const int twips = pixelsToTwips(m_viewWidth - (m_vsVisible ? ScrollBarSize : 0));
    // Rounded once, at the end: 400 pixels over 3 columns give 133 each. The pixel left over is
    // not handed out.
    int width = int(std::lround(double(twips) / double(last + 1) / TwipsPerPixel));
    if (width <= 10)
        width = MinimumAutoWidth;
    QVector<bool> changed(m_cols + 1, false);
    bool any = false;
    for (int c = 0; c <= last; ++c) {
        if (m_colWidth[std::size_t(c)] == width)
            continue;
        setColWidthSilently(c, width);
        changed[c] = true;
        any = true;
    }
    if (any) {
        SetHsMax();
        raiseResize(-1, changed);
    }
    afterAutomaticWidths(CallReDrawGrid);
}

} // namespace kovra
