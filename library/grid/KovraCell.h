#pragma once

// KovraCell, the control library's grid: a table of text cells under one title row. The widget
// owns its model (KovraCellModel), offers every member of the model under the same name and
// raises the model's events as signals. Every signal argument is a reference that a handler may
// change; connect them with Qt::DirectConnection.

#include "KovraCellAccessible.h"
#include "KovraCellModel.h"

#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>

// Only pointers and references to these classes appear below, so their names are enough here; code
// that calls their members must include the Qt headers itself. They are declared outside namespace
// kovra because the Qt classes are global: inside it they would name different types.
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPainter;
class QScrollBar;

namespace kovra {

class UTextbox;
class DTPicker;
class clsHookWindowMsg;

class FrmPopMenu;

class KovraCell : public QWidget, private KovraCellHost {
    Q_OBJECT

public:
    // Members are built in the order of their declaration, which puts the public control pointers
    // before m_model and the rest of the private state. Those pointers are const, so they must be
    // set in the initialiser list, and nothing that happens while the controls are created may
    // reach the model yet.
    explicit KovraCell(QWidget *parent = nullptr);
    // The class's own members, m_model among them, are destroyed before the QWidget base deletes
    // the remaining child widgets. A child that still signals or sends events at that point must
    // not lead back into the model.
    ~KovraCell() override;

    // The forwarders keep no copies, so a change made through this reference is seen by them at
    // once. The reference is valid only as long as the widget lives.
    KovraCellModel &model() { return m_model; }
    const KovraCellModel &model() const { return m_model; }

    // Size and clearing
    void RedimCells(int NewRows = -1, int NewCols = -1) { m_model.RedimCells(NewRows, NewCols); }
    void SetRows(int NewRows) { m_model.SetRows(NewRows); }
    void SetCols(int NewCols) { m_model.SetCols(NewCols); }
    int GetRows() const { return m_model.GetRows(); }
    int GetCols() const { return m_model.GetCols(); }
    // Both flags are bool, so a lone argument is taken as Header: Clear(true) says nothing about
    // redrawing, and a redraw without the header is Clear(false, true).
    void Clear(bool Header = false, bool CallReDrawGrid = false) { m_model.Clear(Header, CallReDrawGrid); }

    // Texts
    QString GetTextByCell(int Row, int Col) const { return m_model.GetTextByCell(Row, Col); }
    // Members ending in 2 take a column by its title where the plain member takes its number. The
    // title is looked up by the model, so nothing is checked here.
    QString GetTextByCell2(int Row, const QString &ColTit) const { return m_model.GetTextByCell2(Row, ColTit); }
    void SetTextByCell(const QString &NewText, int Row, int Col) { m_model.SetTextByCell(NewText, Row, Col); }
    void SetTextByCell2(const QString &NewText, int Row, const QString &ColTit)
    {
        m_model.SetTextByCell2(NewText, Row, ColTit);
    }
    void SetTextsByRow(const QString &Text, int Row) { m_model.SetTextsByRow(Text, Row); }
    void SetTitTexts(const QString &NewTits, bool ResetCols = false) { m_model.SetTitTexts(NewTits, ResetCols); }
    int GetColNumByCap(const QString &ColCap) const { return m_model.GetColNumByCap(ColCap); }
    void SetTextByCellPtr(const QString *NewTextPtr, int Row, int Col)
    {
        m_model.SetTextByCellPtr(NewTextPtr, Row, Col);
    }
    void SetTextByAreaPtr(const KovraTextRefTable &AreaPtr, int RowForm, int ColFrom, int RowTo, int ColTo)
    {
        m_model.SetTextByAreaPtr(AreaPtr, RowForm, ColFrom, RowTo, ColTo);
    }
    void SetShadowMode(bool NewMode) { m_model.SetShadowMode(NewMode); }
    bool GetShadowMode() const { return m_model.GetShadowMode(); }

    // Colours
    std::int32_t GetBackColorByCell(int Row, int Col) const { return m_model.GetBackColorByCell(Row, Col); }
    std::int32_t GetForeColorByCell(int Row, int Col) const { return m_model.GetForeColorByCell(Row, Col); }
    // The colour comes first here but last in SetForeColorByCell and second in SetBackColorByCol.
    // Where std::int32_t is int, swapped arguments compile without a word: colour 255 for cell (2,
    // 3) is SetBackColorByCell(255, 2, 3), but SetForeColorByCell(2, 3, 255).
    void SetBackColorByCell(
        std::int32_t color, int RowFrom, int ColFrom, int RowTo = -1, int ColTo = -1, bool CallReDrawGrid = false)
    {
        m_model.SetBackColorByCell(color, RowFrom, ColFrom, RowTo, ColTo, CallReDrawGrid);
    }
    // The default end title is the text "-1", the counterpart of the number -1 in
    // SetBackColorByCell. It is passed on unchanged, so the model decides what it means.
    void SetBackColorByCell2(std::int32_t color, int RowFrom, const QString &ColFromTit, int RowTo = -1,
        const QString &ColToTit = QStringLiteral("-1"), bool CallReDrawGrid = false)
    {
        m_model.SetBackColorByCell2(color, RowFrom, ColFromTit, RowTo, ColToTit, CallReDrawGrid);
    }
    // The third argument is Header, not the redraw flag. To ask for a redraw, Header must be
    // written out as well, as in SetBackColorByCol(2, color, false, true).
    void SetBackColorByCol(int Col, std::int32_t color, bool Header = false, bool CallReDrawGrid = false)
    {
        m_model.SetBackColorByCol(Col, color, Header, CallReDrawGrid);
    }
    void SetBackColor(std::int32_t color, bool Header = false, bool CallReDrawGrid = false)
    {
        m_model.SetBackColor(color, Header, CallReDrawGrid);
    }
    void SetBackColorByRow(int Row, std::int32_t color) { m_model.SetBackColorByRow(Row, color); }
    void SetForeColorByCell(int Row, int Col, std::int32_t color) { m_model.SetForeColorByCell(Row, Col, color); }
    void SetForeColorByCol(int Col, std::int32_t color, bool Header = false)
    {
        m_model.SetForeColorByCol(Col, color, Header);
    }
    void SetForeColor(std::int32_t color, bool Header = false) { m_model.SetForeColor(color, Header); }
    void SetForeColorByRow(int Row, std::int32_t color) { m_model.SetForeColorByRow(Row, color); }
    // To choose band colours the caller must also give ColEnd, since it stands before them:
    // SetGridColorStyle1(2, c1) would take the colour as the end column. Passing -1 there keeps
    // the default.
    void SetGridColorStyle1(int ColStart, int ColEnd = -1, std::int32_t c1 = KovraCellModel::DefaultBandColor1,
        std::int32_t c2 = KovraCellModel::DefaultBandColor2)
    {
        m_model.SetGridColorStyle1(ColStart, ColEnd, c1, c2);
    }
    void SetGridColorStyle2(const QString &ColTitStart, const QString &ColTitEnd = QString(),
        std::int32_t c1 = KovraCellModel::DefaultBandColor1, std::int32_t c2 = KovraCellModel::DefaultBandColor2)
    {
        m_model.SetGridColorStyle2(ColTitStart, ColTitEnd, c1, c2);
    }
    std::int32_t GetDefBackColor() const { return m_model.GetDefBackColor(); }
    void SetDefBackColor(std::int32_t NewBackColor) { m_model.SetDefBackColor(NewBackColor); }
    std::int32_t GetDefForeColor() const { return m_model.GetDefForeColor(); }
    void SetDefForeColor(std::int32_t NewForeColor) { m_model.SetDefForeColor(NewForeColor); }
    std::int32_t GetFixedRowBackColor() const { return m_model.GetFixedRowBackColor(); }
    void SetFixedRowBackColor(std::int32_t NewValue) { m_model.SetFixedRowBackColor(NewValue); }
    std::int32_t GetFixedRowGirdColor() const { return m_model.GetFixedRowGirdColor(); }
    void SetFixedRowGirdColor(std::int32_t NewValue) { m_model.SetFixedRowGirdColor(NewValue); }
    std::int32_t GetGridColor() const { return m_model.GetGridColor(); }
    void SetGridColor(std::int32_t NewGridColor) { m_model.SetGridColor(NewGridColor); }

    // Column attributes
    int GetAlignmentByCol(int Col) const { return m_model.GetAlignmentByCol(Col); }
    // The value precedes the columns, as in SetFormatByCol and SetEditableByCol:
    // SetAlignmentByCol(1, 4) gives column 4 the alignment 1. SetColWidth has the opposite order,
    // column first.
    void SetAlignmentByCol(int NewAlignment, int ColFrom, int ColTo = -1)
    {
        m_model.SetAlignmentByCol(NewAlignment, ColFrom, ColTo);
    }
    void SetAlignmentByCol2(int NewAlignment, const QString &ColFromTit, const QString &ColToTit = QString())
    {
        m_model.SetAlignmentByCol2(NewAlignment, ColFromTit, ColToTit);
    }
    int GetFormatByCol(int Col) const { return m_model.GetFormatByCol(Col); }
    int GetFormatByCol2(const QString &ColToTit) const { return m_model.GetFormatByCol2(ColToTit); }
    void SetFormatByCol(int NewFormat, int ColFrom, int ColTo = -1)
    {
        m_model.SetFormatByCol(NewFormat, ColFrom, ColTo);
    }
    void SetFormatByCol2(int NewFormat, const QString &ColFromTit, const QString &ColToTit = QStringLiteral("-1"))
    {
        m_model.SetFormatByCol2(NewFormat, ColFromTit, ColToTit);
    }
    int GetEditableByCol(int Col) const { return m_model.GetEditableByCol(Col); }
    void SetEditableByCol(int Editable, int ColFrom, int ColTo = -1)
    {
        m_model.SetEditableByCol(Editable, ColFrom, ColTo);
    }
    void SetEditableByCol2(int Editable, const QString &ColFrom, const QString &ColTo = QStringLiteral("-1"))
    {
        m_model.SetEditableByCol2(Editable, ColFrom, ColTo);
    }
    int GetColWidth(int Col) const { return m_model.GetColWidth(Col); }
    int GetHideCols() const { return m_model.GetHideCols(); }
    void SetHideCols(int HideCols) { m_model.SetHideCols(HideCols); }
    // Widths set by the host or by the user (the automatic widths are the view's).
    void SetColWidth(int Col, int NewWidth) { m_model.SetColWidth(Col, NewWidth); }
    void SetColsWidth(const std::vector<int> &NewColsWidth) { m_model.SetColsWidth(NewColsWidth); }

    // Row flags and selection
    bool GetRowIsSelected(int Row) const { return m_model.GetRowIsSelected(Row); }
    void SetRowIsSelected(int Row, bool NewValue) { m_model.SetRowIsSelected(Row, NewValue); }
    bool GetRowIsMergeCols(int Row) const { return m_model.GetRowIsMergeCols(Row); }
    void SetRowIsMergeCols(int Row, bool NewValue) { m_model.SetRowIsMergeCols(Row, NewValue); }
    int GetSelectMode() const { return m_model.GetSelectMode(); }
    void SetSelectMode(int NewSelectMode) { m_model.SetSelectMode(NewSelectMode); }
    int GetSelectedSingleRow() const { return m_model.GetSelectedSingleRow(); }
    void SetSelectedSingleRow(int NewSelectedSingleRow) { m_model.SetSelectedSingleRow(NewSelectedSingleRow); }

    // Current cell
    int GetCurRow() const { return m_model.GetCurRow(); }
    int GetCurCol() const { return m_model.GetCurCol(); }
    void SetCurRow(int NewCurRow) { m_model.SetCurRow(NewCurRow); }
    void SetCurCol(int NewCurCol) { m_model.SetCurCol(NewCurCol); }

    // Row and column operations
    void AddRow(int Index, bool CallReDrawGrid = false) { m_model.AddRow(Index, CallReDrawGrid); }
    void DelRow(int Row, bool CallReDrawGrid = false) { m_model.DelRow(Row, CallReDrawGrid); }
    void MoveRow(int RowFrom, int RowTo, bool CallReDrawGrid = false)
    {
        m_model.MoveRow(RowFrom, RowTo, CallReDrawGrid);
    }
    void SwapRow(int Row1, int Row2, bool CallReDrawGrid = false) { m_model.SwapRow(Row1, Row2, CallReDrawGrid); }
    void CopyRow(int FormRow, int ToRow, bool ReDrawTheRow = false) { m_model.CopyRow(FormRow, ToRow, ReDrawTheRow); }
    void CopyCol(int FormCol, int ToCol, bool CallReDrawTheCol = false)
    {
        m_model.CopyCol(FormCol, ToCol, CallReDrawTheCol);
    }
    // ReDrawTheRow stands before Cols, and an int converts to bool silently.
    // CopyRowFromSourceMc(src, 1, 2, 5) therefore asks for a redraw and leaves Cols at -1; a limit
    // of five columns needs (src, 1, 2, false, 5). The source is read through its const model, so
    // its widget is left alone.
    void CopyRowFromSourceMc(
        const KovraCell &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow = false, int Cols = -1)
    {
        m_model.CopyRowFromSourceMc(SourceMc.model(), FormRow, ToRow, ReDrawTheRow, Cols);
    }
    void CopyRowFromSourceMcByColTit(
        const KovraCell &SourceMc, int FormRow, int ToRow, bool ReDrawTheRow = false, int Cols = -1)
    {
        m_model.CopyRowFromSourceMcByColTit(SourceMc.model(), FormRow, ToRow, ReDrawTheRow, Cols);
    }
    void CopyTitRowFromSourceMc(
        const KovraCell &SourceMc, bool Alignment = false, bool Editable = false, bool Format = false)
    {
        m_model.CopyTitRowFromSourceMc(SourceMc.model(), Alignment, Editable, Format);
    }

    // Questions about the data
    bool GetColIsEmpty(int Col) const { return m_model.GetColIsEmpty(Col); }
    bool GetRowIsEmpty(int Row) const { return m_model.GetRowIsEmpty(Row); }
    bool GetColTextIsMultiple(int Col) const { return m_model.GetColTextIsMultiple(Col); }
    bool GetColTextIsMultiple2(const QString &ColTit) const { return m_model.GetColTextIsMultiple2(ColTit); }
    // The total is delivered in Sum, while the returned int is a separate result of the model.
    // Reading the return value as the total would be a mistake; GetColMax and GetColSumInCurPage
    // are shaped the same way.
    int GetColSum(int Col, Currency &Sum, bool OnlySelected = false) const
    {
        return m_model.GetColSum(Col, Sum, OnlySelected);
    }
    int GetColSum2(const QString &ColTit, Currency &Sum, bool OnlySelected = false) const
    {
        return m_model.GetColSum2(ColTit, Sum, OnlySelected);
    }
    int GetColSumInCurPage(int Col, Currency &Sum) const { return m_model.GetColSumInCurPage(Col, Sum); }
    int GetColMax(int Col, Currency &Max, bool OnlySelected = false) const
    {
        return m_model.GetColMax(Col, Max, OnlySelected);
    }
    int GetUnduplicatedTextsInCol(int Col, QStringList &Dest, bool Desc = false) const
    {
        return m_model.GetUnduplicatedTextsInCol(Col, Dest, Desc);
    }

    // Sorting
    void SortByCol(int Col, bool Desc = false, bool CallReDrawGrid = false)
    {
        m_model.SortByCol(Col, Desc, CallReDrawGrid);
    }
    void SortByCol2(const QString &ColTit, bool Desc = false, bool CallReDrawGrid = false)
    {
        m_model.SortByCol2(ColTit, Desc, CallReDrawGrid);
    }

    // Export. SaveGridToXml and SaveGridToXlsx throw std::runtime_error when the file cannot be written.
    int SaveGridToXml(const QString &TFileName) const { return m_model.SaveGridToXml(TFileName); }
    int SaveGridToXmlWithDialog(const QString &SaveName = QString()) const
    {
        return m_model.SaveGridToXmlWithDialog(SaveName);
    }
    int SaveGridToXlsx(const QString &TFileName) const { return m_model.SaveGridToXlsx(TFileName); }
    int SaveGridToFileWithDialog(const QString &SaveName = QString()) const
    {
        return m_model.SaveGridToFileWithDialog(SaveName);
    }
    void CopyToClipboard() const { m_model.CopyToClipboard(); }
    void CopyToClipboardByCol(int Col) const { m_model.CopyToClipboardByCol(Col); }

    // Settings
    int GetRowHeight() const { return m_model.GetRowHeight(); }
    // A change runs the resize handling, which redraws.
    void SetRowHeight(int NewRowHeight);
    QString GetFontName() const { return m_model.GetFontName(); }
    void SetFontName(const QString &NewFontName) { m_model.SetFontName(NewFontName); }
    Currency GetFontSize() const { return m_model.GetFontSize(); }
    void SetFontSize(Currency NewFontSize);
    bool GetCanResizeColWidth() const { return m_model.GetCanResizeColWidth(); }
    void SetCanResizeColWidth(bool NewValue) { m_model.SetCanResizeColWidth(NewValue); }
    bool GetResizeSetColWidthAsAppropriateWhenDBclickSplit() const
    {
        return m_model.GetResizeSetColWidthAsAppropriateWhenDBclickSplit();
    }
    void SetResizeSetColWidthAsAppropriateWhenDBclickSplit(bool NewValue)
    {
        m_model.SetResizeSetColWidthAsAppropriateWhenDBclickSplit(NewValue);
    }
    bool GetHSVisible() const { return m_model.GetHSVisible(); }
    void SetHSVisible(bool NewHSVisible);
    bool GetVSVisible() const { return m_model.GetVSVisible(); }
    void SetVSVisible(bool VSVisible) { m_model.SetVSVisible(VSVisible); }
    bool GetPageMode() const { return m_model.GetPageMode(); }
    void SetPageMode(bool NewPageMode) { m_model.SetPageMode(NewPageMode); }
    bool GetIndicateBeginningAndEnding() const { return m_model.GetIndicateBeginningAndEnding(); }
    void SetIndicateBeginningAndEnding(bool Indicate) { m_model.SetIndicateBeginningAndEnding(Indicate); }
    bool GetHideRowLine() const { return m_model.GetHideRowLine(); }
    void SetHideRowLine(bool NewHideRowLine) { m_model.SetHideRowLine(NewHideRowLine); }
    bool GetHideColLine() const { return m_model.GetHideColLine(); }
    void SetHideColLine(bool NewHideColLine) { m_model.SetHideColLine(NewHideColLine); }

    // View state
    int GetTopRow() const { return m_model.GetTopRow(); }
    void SetTopRow(int NewTopRow) { m_model.SetTopRow(NewTopRow); }
    int GetLeftCol() const { return m_model.GetLeftCol(); }
    void SetLeftCol(int NewLeftCol) { m_model.SetLeftCol(NewLeftCol); }
    int CurShowRows() const { return m_model.CurShowRows(); }
    int TotalPages() const { return m_model.TotalPages(); }
    void SetHsMax() { m_model.SetHsMax(); }

    // Redrawing: what to draw; the host paints.
    void ReDrawGrid() { m_model.ReDrawGrid(); }
    // The redraw members do not touch the window themselves. The model works out what is affected
    // and calls back paintGrid or paintCell, which draw into the retained image. Calling
    // QWidget::update() alone only copies the old pixels again.
    void ReDrawGridByCell(int Row, int Col) { m_model.ReDrawGridByCell(Row, Col); }
    void ReDrawGridByRow(int Row) { m_model.ReDrawGridByRow(Row); }
    void ReDrawGridByCol(int Col) { m_model.ReDrawGridByCol(Col); }
    void ReDrawGridByCell2(int Row, const QString &ColTit) { m_model.ReDrawGridByCell2(Row, ColTit); }
    void ReDrawGridByCol2(const QString &ColTit) { m_model.ReDrawGridByCol2(ColTit); }
    RECT GetCellRect(int Row, int Col) const { return m_model.GetCellRect(Row, Col); }

    // Scrolling and paging. CurPage and GoToNextPage throw std::domain_error when no row fits.
    void ShowLastRow() { m_model.ShowLastRow(); }
    void VsScroll(int ver) { m_model.VsScroll(ver); }
    int CurPage() const { return m_model.CurPage(); }
    void GoToPage(int Page) { m_model.GoToPage(Page); }
    void GoToNextPage() { m_model.GoToNextPage(); }
    void GoToLastPage() { m_model.GoToLastPage(); }

    // Automatic widths
    void SetColWidthAsAppropriate(int Col, bool CallReDrawGrid = false)
    {
        m_model.SetColWidthAsAppropriate(Col, CallReDrawGrid);
    }
    void SetColsWidthAsAppropriate(bool CallReDrawGrid = false, bool FillGirdWidth = false)
    {
        m_model.SetColsWidthAsAppropriate(CallReDrawGrid, FillGirdWidth);
    }
    void SetColsWidthAsAverage(bool CallReDrawGrid = false) { m_model.SetColsWidthAsAverage(CallReDrawGrid); }
    // Measured in the label LabTextWidthTest (Tahoma 9.75), whatever the grid's own font.
    int MyTextWidth(const QString &Text) const;
    int MyTextHeight(const QString &Text) const;
    // Returns the widget itself, not a native window handle; code that needs the handle must ask
    // the widget for it, for example with winId().
    QWidget *GetHwnd() { return this; }

    // The in-cell editor
    QString GetInputBoxText() const;
    void SetLockInputBox(bool isLock);
    bool GetLockInputBox() const;
    // Store the editor into the current cell / load the current cell into the editor.
    void FillInputBoxToCells();
    void GetFgToInputBox();
    // Makes (Row, Col) the current cell in view, with its editor loaded, focused and all selected,
    // so that what is typed next goes into that cell. Nothing in shadow mode or outside the cells.
    void EditCell(int Row, int Col);
    void ShowDropDownList(int Col);
    // Every message of the grid's window, from the window-message hook: the wheel scrolls.
    void C_HookWindowMsg_GetWindowMessage(qint32 &Result, QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam);

    // The part of the grid in view onto a painter's device; a printer's resolution sets the scale.
    void PrintGrid(
        float x, float y, QPainter &PrinterObject, int DrawWidth = -1, bool TRANSPARENT = false, int DrawStyle = 0);

    // The title-row menu and its items' actions (0..5).
    FrmPopMenu *myMenu() const { return m_menu; }
    // The index names the menu item only, not a column; the column that the title-row menu belongs
    // to is kept apart in m_menuCol, which menuCol() exposes.
    void myMenu_PopSubMenuClick(int Index);
    int menuCol() const { return m_menuCol; }

    // The retained image that paintEvent copies, as the window shows it.
    const QImage &image() const;

    // Child controls, named as their objectName.
    QScrollBar *const VS;
    // The pointer is const but the control is not: callers may change the control's properties,
    // yet never make the grid use another one. The same holds for the other controls here.
    QScrollBar *const HS;
    QWidget *const Shape1;
    QLabel *const LabTextWidthTest;
    UTextbox *const TxtInputBox;
    DTPicker *const DTP;
    QListWidget *const LisDropDownList;

signals:
    // A handler has to declare its parameters as references too. One that takes them by value
    // still connects, but its changes are lost. Several direct handlers run in the order of
    // connection, so a later one sees what an earlier one changed.
    void EventTriggered(QString &EventName, short &Button, float &x, float &y, int &Row, int &Col, short &Shift,
        QString &OldValue, int &ErrNum, QString &ClickText, bool &Desc, QVector<bool> &ColsWidthResize);
    void RowsChange(int &OldRows, int &NewRows);
    void ColsChange(int &OldCols, int &NewCols);
    void MouseMove(short &Button, short &Shift, float &x, float &y, int &Row, int &Col);
    void MouseDown(short &Button, short &Shift, float &x, float &y, int &Row, int &Col);
    void MouseUp(short &Button, short &Shift, float &x, float &y, int &Row, int &Col);
    void DblClick(short &Button, float &x, float &y, int &Row, int &Col);
    void ResizeColWidth(int &Col);
    void ResizeColsWidth(QVector<bool> &ColsWidthResize);
    // Reports a redraw and does not request one; ReDrawGrid is the call that makes the model draw.
    void ReDraw();
    void HSScroll();
    void InputCell(int &Row, int &Col, QString &OldValue);
    void InputCellErr(int &Row, int &Col, int &ErrNum);
    void InputBoxKeyPress(int &Row, int &Col, short &KeyAscii);
    void InputBoxKeyDown(int &Row, int &Col, short &KeyCode, short &Shift);
    void InputBoxDBCkick(int &Row, int &Col);
    void DropDownListClick(int &Col, QString &ClickText);
    void SortedByCol(int &Col, bool &Desc);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The model's hooks
    void eventTriggered(KovraCellEvent &e) override;
    // These overrides are private, yet the model can call them through the KovraCellHost
    // interface, since access is checked against the type used for the call. One hook serves all
    // events in general form and this one their specific signals, both fed by the same
    // KovraCellEvent.
    void specificEvent(KovraCellEvent &e) override;
    void paintGrid() override;
    void paintCell(int row, int col) override;
    // Both positions are passed because the distance between them tells how far the rows already
    // drawn can be moved instead of drawn afresh.
    void topRowScrolled(int oldTopRow, int newTopRow) override;
    void layoutChanged() override;
    void hideEditor() override;
    void placeEditor() override;
    // The hook and the public call share one body, so text is stored in the same way whether the
    // model or the program asks for it.
    void storeEditor() override { FillInputBoxToCells(); }
    void loadEditor() override;
    bool editorVisible() const override;
    void setEditorText(const QString &text) override;
    void setEditorBackColor(std::int32_t color) override;
    void setEditorForeColor(std::int32_t color) override;
    // The model works out the automatic column widths but has no control to measure with, so it
    // gets text widths from the widget here. A change in the measuring therefore changes the
    // computed columns.
    int measureText(const QString &text) const override;

    // Drawing into the retained image
    class Painter;
    // The caller supplies the painter and the extents, so a run of cells can share one of each.
    // The extents must match the current scroll position and widths, or the cell is drawn in the
    // wrong place.
    void drawCell(Painter &p, int row, int col, const KovraCellModel::Extents &ext);
    void ensureImage();
    void setBodyOffset(int line);
    // Moves the rows of the body by shift pixels (positive: up).
    void moveBody(int shift);
    // Laying out the bars and updating them are separate steps: this one concerns their place in
    // the window, updateBars what they show.
    void layOutBars();
    void updateBars();

    // Interaction
    struct Hit {
        int row = 0;
        int col = 0;
    };
    // Takes widget coordinates and changes nothing, so it can be asked during any mouse event
    // without disturbing a drag or the selection.
    Hit hitAt(double x, double y) const;
    bool overScrollBar(double x, double y) const;
    void press(short button, short shift, double x, double y);
    // One route for the mouse events, told apart by id. Coordinates are double up to here and
    // float in the signals; whole pixels stay exact up to 16777216, far beyond any window.
    void raiseMouse(KovraCellEventId id, short button, short shift, double x, double y, int row, int col);
    // A single handler receives all of the editor's events and tells them apart by EventName. The
    // arguments are references, so that a change made by a signal handler, for instance to
    // KeyAscii, can travel back to the editor.
    void onEditorEvents(
        QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y);
    void moveWithKey(short keyCode);
    void afterKeyMove();
    void clearSelection();
    void onVsValue(int value);
    void onHsValue(int value);
    void onListClick(QListWidgetItem *item);
    // The parameters are those of QApplication::focusChanged, which reports for the whole
    // application. Both widgets may lie outside this grid, and either is null when focus comes
    // from or goes to another program.
    void onFocusChanged(QWidget *old, QWidget *now);
    // Expects screen coordinates, as popup menus do; a position from a mouse event must be mapped
    // with mapToGlobal first.
    void showMenu(const QPoint &globalPos);

    KovraCellModel m_model;
    // The retained image: the title row, and the rows below it as a view into a taller buffer,
    // so that scrolling moves the view instead of the pixels.
    QImage m_titleImage;
    // Owns the pixels of the body. Replacing this image, or writing to it through Qt while a copy
    // shares its data, moves the pixels to new memory, and m_bodyView must then be made again.
    QImage m_bodyBuffer;
    // Looks into m_bodyBuffer without owning the memory, so it must never outlive or miss a change
    // of the buffer. Being declared after the buffer, it is also destroyed before it. Copying the
    // view and then painting on it would detach it, and the drawing would no longer reach the
    // buffer.
    QImage m_bodyView;
    // The buffer line shown at the top of the body. With rows 20 pixels high, going from top row 5
    // to 8 is a shift of 3 * 20 = 60, so an offset of 100 becomes 160 and only the three rows that
    // come into view at the bottom need drawing.
    int m_bodyOffset = 0;
    // Joins the title image and the body view into the single picture that image() returns. It is
    // mutable because image() is const and may still have to build it.
    mutable QImage m_composite;
    // Starts true so that the first request builds the picture. Whatever draws into the title or
    // the body, or moves the view, has to set it again; otherwise image() returns the old picture.
    mutable bool m_compositeDirty = true;
    Painter *m_activePainter = nullptr;
    bool m_shownOnce = false;
    bool m_inResize = false;
    // QScrollBar emits valueChanged for values set by the program as well as by the user. This
    // flag lets onVsValue and onHsValue tell the two apart, so that bringing the bars into line
    // with the model does not scroll the model again.
    bool m_settingBars = false;

    // Kept between events because QMouseEvent::button() reports no button during a move.
    short m_buttonDown = 0;
    short m_lastReleaseButton = 0;
    double m_lastReleaseX = 0;
    double m_lastReleaseY = 0;
    // -2 none, -1 the left edge, else a column
    int m_hotSplitter = -2;
    bool m_dragging = false;
    // Has meaning only while m_dragging is true. Its initial 0 is a possible position too, so it
    // cannot serve as a mark for "no drag".
    int m_dragStart = 0;
    int m_menuCol = 0;
    // A click on the list delivers only the item, so the column it was opened for has to be
    // remembered here until onListClick needs it.
    int m_listCol = 0;
    clsHookWindowMsg *m_hook = nullptr;
    FrmPopMenu *m_menu = nullptr;
    // As the last member it is built after the model and the controls and destroyed before them,
    // so it can refer to them throughout its life. Moving it up would break that order.
    KovraCellAnnouncer m_announcer;
};

} // namespace kovra
