#pragma once

// The grid's model: the cell table under its title row, the per-column and per-row attributes,
// the settings, the view and cursor state, the two storage modes, sorting and export. It runs
// without a window; where an operation also concerns the view, it calls its KovraCellHost.

#include "KovraCellStore.h"
#include "KovraCellTypes.h"

#include "Currency.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kovra {

class KovraCellModel {
public:
    static constexpr std::int32_t DefaultBandColor1 = 14474460; // red, green and blue 220
    static constexpr std::int32_t DefaultBandColor2 = 16777215; // white
    static constexpr int ScrollBarSize = 19;

    // controlWidth and controlHeight: the view's size in pixels; column 0 starts as wide as the
    // control less the vertical bar.
    explicit KovraCellModel(int controlWidth = 320, int controlHeight = 230);
    KovraCellModel(const KovraCellModel &) = delete;
    KovraCellModel &operator=(const KovraCellModel &) = delete;

    // Not owned; nullptr detaches. Hooks are called synchronously after the model's state is complete.
    void setHost(KovraCellHost *host);

    // Size and clearing
    void RedimCells(int NewRows = -1, int NewCols = -1);
    void SetRows(int NewRows) { RedimCells(NewRows, -1); }
    void SetCols(int NewCols) { RedimCells(-1, NewCols); }
    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    void Clear(bool Header = false, bool CallReDrawGrid = false);

    // Texts
    QString GetTextByCell(int Row, int Col) const;
    QString GetTextByCell2(int Row, const QString &ColTit) const;
    void SetTextByCell(const QString &NewText, int Row, int Col);
    void SetTextByCell2(const QString &NewText, int Row, const QString &ColTit);
    void SetTextsByRow(const QString &Text, int Row);
    void SetTitTexts(const QString &NewTits, bool ResetCols = false);
    int GetColNumByCap(const QString &ColCap) const;
    void SetTextByCellPtr(const QString *NewTextPtr, int Row, int Col);
    void SetTextByAreaPtr(const KovraTextRefTable &AreaPtr, int RowForm, int ColFrom, int RowTo, int ColTo);
    void SetShadowMode(bool NewMode);
    bool GetShadowMode() const { return m_shadowMode; }

    // Colours
    std::int32_t GetBackColorByCell(int Row, int Col) const;
    std::int32_t GetForeColorByCell(int Row, int Col) const;
    void SetBackColorByCell(
        std::int32_t color, int RowFrom, int ColFrom, int RowTo = -1, int ColTo = -1, bool CallReDrawGrid = false);
    void SetBackColorByCell2(std::int32_t color, int RowFrom, const QString &ColFromTit, int RowTo = -1,
        const QString &ColToTit = QStringLiteral("-1"), bool CallReDrawGrid = false);
    void SetBackColorByCol(int Col, std::int32_t color, bool Header = false, bool CallReDrawGrid = false);
    void SetBackColor(std::int32_t color, bool Header = false, bool CallReDrawGrid = false);
    void SetBackColorByRow(int Row, std::int32_t color);
    void SetForeColorByCell(int Row, int Col, std::int32_t color);
    void SetForeColorByCol(int Col, std::int32_t color, bool Header = false);
    void SetForeColor(std::int32_t color, bool Header = false);
    void SetForeColorByRow(int Row, std::int32_t color);
    void SetGridColorStyle1(
        int ColStart, int ColEnd = -1, std::int32_t c1 = DefaultBandColor1, std::int32_t c2 = DefaultBandColor2);
    void SetGridColorStyle2(const QString &ColTitStart, const QString &ColTitEnd = QString(),
        std::int32_t c1 = DefaultBandColor1, std::int32_t c2 = DefaultBandColor2);
    std::int32_t GetDefBackColor() const { return m_defBackColor; }
    void SetDefBackColor(std::int32_t NewBackColor) { m_defBackColor = NewBackColor; }
    std::int32_t GetDefForeColor() const { return m_defForeColor; }
    void SetDefForeColor(std::int32_t NewForeColor) { m_defForeColor = NewForeColor; }
    std::int32_t GetFixedRowBackColor() const { return m_fixedRowBackColor; }
    void SetFixedRowBackColor(std::int32_t NewValue) { m_fixedRowBackColor = NewValue; }
    std::int32_t GetFixedRowGirdColor() const { return m_fixedRowGirdColor; }
    void SetFixedRowGirdColor(std::int32_t NewValue) { m_fixedRowGirdColor = NewValue; }
    std::int32_t GetGridColor() const { return m_gridColor; }
    void SetGridColor(std::int32_t NewGridColor) { m_gridColor = NewGridColor; }

    // Column attributes
    int GetAlignmentByCol(int Col) const;
    void SetAlignmentByCol(int NewAlignment, int ColFrom, int ColTo = -1);
    void SetAlignmentByCol2(int NewAlignment, const QString &ColFromTit, const QString &ColToTit = QString());
    int GetFormatByCol(int Col) const;
    int GetFormatByCol2(const QString &ColToTit) const;
    void SetFormatByCol(int NewFormat, int ColFrom, int ColTo = -1);
    void SetFormatByCol2(int NewFormat, const QString &ColFromTit, const QString &ColToTit = QStringLiteral("-1"));
    int GetEditableByCol(int Col) const;
    void SetEditableByCol(int Editable, int ColFrom, int ColTo = -1);
    void SetEditableByCol2(int Editable, const QString &ColFrom, const QString &ColTo = QStringLiteral("-1"));
    int GetColWidth(int Col) const;
    int GetHideCols() const { return m_hideCols; }
    void SetHideCols(int HideCols);
    // Widths set by the host or by the user (the automatic widths are the view's).
    void SetColWidth(int Col, int NewWidth);
    void SetColsWidth(const std::vector<int> &NewColsWidth);

    // Row flags and selection
    bool GetRowIsSelected(int Row) const;
    void SetRowIsSelected(int Row, bool NewValue);
    bool GetRowIsMergeCols(int Row) const;
    void SetRowIsMergeCols(int Row, bool NewValue);
    int GetSelectMode() const { return m_selectMode; }
    void SetSelectMode(int NewSelectMode) { m_selectMode = NewSelectMode; }
    int GetSelectedSingleRow() const { return m_selectedSingleRow; }
    void SetSelectedSingleRow(int NewSelectedSingleRow);

    // Current cell
    int GetCurRow() const { return m_curRow; }
    int GetCurCol() const;
    void SetCurRow(int NewCurRow);
    void SetCurCol(int NewCurCol);

    // Row and column operations
    void AddRow(int Index, bool CallReDrawGrid = false);
    void DelRow(int Row, bool CallReDrawGrid = false);
    void MoveRow(int RowFrom, int RowTo, bool CallReDrawGrid = false);
    void SwapRow(int Row1, int Row2, bool CallReDrawGrid = false);
    void CopyRow(int FormRow, int ToRow, bool ReDrawTheRow = false);
    void CopyCol(int FormCol, int ToCol, bool CallReDrawTheCol = false);
    void CopyRowFromSourceMc(
        const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow = false, int Cols = -1);
    void CopyRowFromSourceMcByColTit(
        const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow = false, int Cols = -1);
    void CopyTitRowFromSourceMc(
        const KovraCellModel &SourceMc, bool Alignment = false, bool Editable = false, bool Format = false);

    // Questions about the data
    bool GetColIsEmpty(int Col) const;
    bool GetRowIsEmpty(int Row) const;
    bool GetColTextIsMultiple(int Col) const;
    bool GetColTextIsMultiple2(const QString &ColTit) const;
    int GetColSum(int Col, Currency &Sum, bool OnlySelected = false) const;
    int GetColSum2(const QString &ColTit, Currency &Sum, bool OnlySelected = false) const;
    int GetColSumInCurPage(int Col, Currency &Sum) const;
    int GetColMax(int Col, Currency &Max, bool OnlySelected = false) const;
    int GetUnduplicatedTextsInCol(int Col, QStringList &Dest, bool Desc = false) const;

    // Sorting
    void SortByCol(int Col, bool Desc = false, bool CallReDrawGrid = false);
    void SortByCol2(const QString &ColTit, bool Desc = false, bool CallReDrawGrid = false);

    // Export. SaveGridToXml and SaveGridToXlsx throw std::runtime_error when the file cannot be
    // written; the dialogs pass that on. Both show their progress and return ExportCancelled,
    // having written nothing, when the operator cancels.
    static constexpr int ExportCancelled = 1;
    static constexpr int XlsxExportCancelled = ExportCancelled;
    int SaveGridToXml(const QString &TFileName) const;
    int SaveGridToXmlWithDialog(const QString &SaveName = QString()) const;
    // The sheet is named after SheetName (the file's name when empty).
    int SaveGridToXlsx(const QString &TFileName, const QString &SheetName = QString()) const;
    // The .xlsx workbook or the XML file, as the chosen name's extension says. `written`, when
    // given, receives the path of the file written (empty when the dialog was cancelled).
    int SaveGridToFileWithDialog(const QString &SaveName = QString(), QString *written = nullptr) const;
    void CopyToClipboard() const;
    void CopyToClipboardByCol(int Col) const;

    // Settings
    int GetRowHeight() const { return m_rowHeight; }
    void SetRowHeight(int NewRowHeight);
    QString GetFontName() const { return m_fontName; }
    void SetFontName(const QString &NewFontName) { m_fontName = NewFontName; }
    Currency GetFontSize() const { return m_fontSize; }
    void SetFontSize(Currency NewFontSize) { m_fontSize = NewFontSize; }
    bool GetCanResizeColWidth() const { return m_canResizeColWidth; }
    void SetCanResizeColWidth(bool NewValue) { m_canResizeColWidth = NewValue; }
    bool GetResizeSetColWidthAsAppropriateWhenDBclickSplit() const { return m_resizeAsAppropriateOnDblClick; }
    void SetResizeSetColWidthAsAppropriateWhenDBclickSplit(bool NewValue)
    {
        m_resizeAsAppropriateOnDblClick = NewValue;
    }
    bool GetHSVisible() const { return m_hsVisible; }
    void SetHSVisible(bool NewHSVisible);
    bool GetVSVisible() const { return m_vsVisible; }
    void SetVSVisible(bool VSVisible);
    bool GetPageMode() const { return m_pageMode; }
    void SetPageMode(bool NewPageMode);
    bool GetIndicateBeginningAndEnding() const { return m_indicateBeginningAndEnding; }
    void SetIndicateBeginningAndEnding(bool Indicate) { m_indicateBeginningAndEnding = Indicate; }
    bool GetHideRowLine() const { return m_hideRowLine; }
    void SetHideRowLine(bool NewHideRowLine) { m_hideRowLine = NewHideRowLine; }
    bool GetHideColLine() const { return m_hideColLine; }
    void SetHideColLine(bool NewHideColLine) { m_hideColLine = NewHideColLine; }

    // View state
    int GetTopRow() const { return m_topRow; }
    void SetTopRow(int NewTopRow);
    int GetLeftCol() const { return m_leftCol; }
    void SetLeftCol(int NewLeftCol) { m_leftCol = NewLeftCol; }
    int CurShowRows() const;
    int TotalPages() const;
    void SetHsMax();
    // Pages count from 0. CurPage and GoToNextPage throw std::domain_error when no row fits.
    int CurPage() const;
    void GoToPage(int Page);
    void GoToNextPage();
    void GoToLastPage();
    void ShowLastRow() { setVsValue(m_vsMax); }
    void VsScroll(int ver);

    // Geometry in the view's pixels.
    RECT GetCellRect(int Row, int Col) const;
    // R(c): the right edge of column c counted from LeftCol; hidden columns collapse onto the last
    // visible one, and columns left of LeftCol give -1.
    int colRight(int col) const;
    struct Extents {
        int X = 0;
        int Y = 0;
    };
    // The limits no drawing goes beyond.
    Extents drawExtents() const;

    // Column widths from the texts, measured by the host in the drawing font.
    void SetColWidthAsAppropriate(int Col, bool CallReDrawGrid = false);
    void SetColsWidthAsAppropriate(bool CallReDrawGrid = false, bool FillGirdWidth = false);
    // The automatic widths of the title and the rows of the first screenful only: what a list
    // opened without stored widths shows at once, at the cost of what the window shows.
    void SetColsWidthToFirstScreen(bool CallReDrawGrid = false, bool FillGirdWidth = false);
    void SetColsWidthAsAverage(bool CallReDrawGrid = false);

    // Redrawing: what to draw; the host paints.
    void ReDrawGrid();
    void ReDrawGridByCell(int Row, int Col);
    void ReDrawGridByRow(int Row);
    void ReDrawGridByCol(int Col);
    void ReDrawGridByCell2(int Row, const QString &ColTit);
    void ReDrawGridByCol2(const QString &ColTit);

    // The view's side of the model.
    void setViewSize(int width, int height);
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    int vsValue() const { return m_vsValue; }
    int vsMax() const { return m_vsMax; }
    int vsSmallChange() const { return m_vsSmallChange; }
    int vsLargeChange() const { return m_vsLargeChange; }
    int hsMax() const { return m_hsMax; }
    // Moves the vertical bar to value (clamped to 0..vsMax) and scrolls TopRow with it.
    void setVsValue(int value);
    // The remembered mouse-press row and column of the interaction.
    int pressRow() const { return m_pressRow; }
    int pressCol() const { return m_pressCol; }
    void setPress(int row, int col)
    {
        m_pressRow = row;
        m_pressCol = col;
    }
    // The last visible column: Cols - HideCols.
    int lastVisibleCol() const { return m_cols - m_hideCols; }
    // The text as stored, without the "0" of an empty numeric cell.
    QString cellText(int row, int col) const;
    // The same without making a QString where the cell's form allows; scratch holds a decoded text.
    QStringView cellView(int row, int col, QString &scratch) const;
    bool cellIsEmpty(int row, int col) const;
    // A copy of the cell's record; in shadow mode its Ref is the caller's text.
    KovraCellData cell(int row, int col) const;
    // The bytes the cell table holds, for the benchmarks.
    std::size_t cellMemoryUse() const { return m_store.memoryUse(); }
    // EventTriggered with the event's name first (for the events that have one), then the event.
    void raise(KovraCellEvent &event);

private:
    void checkCell(int row, int col) const
    {
        checkRow(row);
        checkCol(col);
    }
    void checkRow(int row) const;
    void checkCol(int col) const;
    // Resizes the table without raising events; the caller raises them once its work is done.
    struct RedimChanges {
        int oldRows = 0, newRows = 0, oldCols = 0, newCols = 0;
        bool rowsChanged = false, colsChanged = false;
    };
    RedimChanges redim(int newRows, int newCols);
    void raiseRedimEvents(const RedimChanges &changes);
    void updateScrollRanges();
    void updateVerticalRange();
    void refuse(const QString &message) const;
    bool hasCurrentCell() const { return m_curRow >= 0 && m_curCol >= 0; }
    // After rows moved under the current cell: re-place the editor and load what lies there now.
    void editorUpdate();
    template <typename Fn> void forColumnRange(int from, int to, Fn fn);
    // Copies a source row's cells into ToRow, each column from the source column sourceCol(i) names (skipped when < 0).
    template <typename SourceCol>
    void copyRowFrom(
        const KovraCellModel &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow, int Cols, SourceCol sourceCol);
    void setColWidthSilently(int col, int width);
    void raiseResize(int col, const QVector<bool> &changed);
    int appropriateWidth(int col, int lastRow) const;
    int firstScreenLastRow() const;
    void fitColsWidth(int lastRow, bool CallReDrawGrid, bool FillGirdWidth);
    bool refuseHidden(int col) const;
    void afterAutomaticWidths(bool callReDrawGrid);

    KovraCellHost *m_host;
    int m_rows = 0;
    int m_cols = 0;
    KovraCellStore m_store;
    std::vector<int> m_colWidth;
    std::vector<int> m_colAlignment;
    std::vector<int> m_colFormat;
    std::vector<int> m_colEditable;
    std::vector<char> m_rowIsSelected;
    std::vector<char> m_rowIsMergeCols;

    std::int32_t m_defBackColor = 16777215;
    std::int32_t m_defForeColor = 0;
    std::int32_t m_fixedRowBackColor = 14609391;
    std::int32_t m_fixedRowGirdColor = 6847870;
    std::int32_t m_gridColor = 12632256;
    int m_rowHeight = 19;
    QString m_fontName = QStringLiteral("Tahoma");
    Currency m_fontSize = Currency::fromInt(9);
    bool m_canResizeColWidth = true;
    bool m_resizeAsAppropriateOnDblClick = true;
    bool m_hsVisible = true;
    bool m_vsVisible = true;
    bool m_pageMode = false;
    bool m_indicateBeginningAndEnding = false;
    bool m_hideRowLine = false;
    bool m_hideColLine = false;
    int m_selectMode = 0;
    bool m_shadowMode = false;
    int m_hideCols = 0;

    int m_topRow = 1;
    int m_leftCol = 0;
    int m_curRow = -1;
    int m_curCol = -1;
    int m_selectedSingleRow = 0;
    int m_pressRow = 0;
    int m_pressCol = 0;

    int m_viewWidth;
    int m_viewHeight;
    int m_vsValue = 0;
    int m_vsHandledValue = 0;
    int m_vsMax = 0;
    int m_vsSmallChange = 1;
    int m_vsLargeChange = 1;
    int m_hsMax = 0;
};

} // namespace kovra
