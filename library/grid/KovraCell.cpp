#include "KovraCell.h"

#include "DTPicker.h"
#include "FrmPopMenu.h"
#include "InputCodes.h"
#include "LibStrings.h"
#include "Platform.h"
#include "TextRules.h"
#include "UTextbox.h"
#include "clsHookWindowMsg.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <QResizeEvent>
#include <QScrollBar>
#include <optional>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kovra {

namespace {

constexpr int DefaultWidth = 320;
constexpr int DefaultHeight = 230;
constexpr int BarSize = KovraCellModel::ScrollBarSize;
constexpr std::int32_t Blue = 16711680;
constexpr std::int32_t Red = 255;
constexpr std::int32_t CornerGrey = 9803157;
constexpr std::int32_t EditorWhite = 16777215;
constexpr int MinimumDragWidth = 11;
constexpr int SplitterReach = 10;
constexpr int LeftEdgeReach = 4;
constexpr int MinimumListHeight = 18;
constexpr int ListMinimumWidth = 120;
constexpr int BodyBufferScreens = 3;

constexpr short KeyEnter = 13;
constexpr short KeyLeft = 37;
constexpr short KeyUp = 38;
constexpr short KeyRight = 39;
constexpr short KeyDown = 40;
constexpr short KeyCtrlD = 4;
constexpr short KeyEsc = 27;

constexpr int NoSplitter = -2;
constexpr int LeftEdgeSplitter = -1;

const QString MsgGetInputBoxText = QStringLiteral("error: Can't GetInputBoxText in ShadowMode!");
const QString MsgSetLockInputBox = QStringLiteral("error: Can't SetLockInputBox in ShadowMode!");
const QString MsgGetLockInputBox = QStringLiteral("error: Can't GetLockInputBox in ShadowMode!");
const QString MsgFillInputBox = QStringLiteral("error: Can't FillInputBoxToCells in ShadowMode!");
const QString MsgGetFgToInputBox = QStringLiteral("error: Can't GetFgToInputBox in ShadowMode!");

void refuse(const QString &message)
{
    platform().messageBox(message, MsgButtons::Ok);
}

bool isMoveKey(short key)
{
    return key == KeyEnter || (key >= KeyLeft && key <= KeyDown);
}

QFont drawingFont(const KovraCellModel &model)
{
    // The drawing font stays Tahoma (or its nearest installed faces); only its size follows.
    QFont font = controlFont();
    font.setPointSizeF(std::max(1.0, model.GetFontSize().toDouble()));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The current-cell frame: a 2-pixel outline that lets the mouse through.
class FrameShape : public QWidget {
public:
    explicit FrameShape(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Shape1"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor black(Qt::black);
        p.fillRect(0, 0, width(), 2, black);
        p.fillRect(0, height() - 2, width(), 2, black);
        p.fillRect(0, 0, 2, height(), black);
        p.fillRect(width() - 2, 0, 2, height(), black);
    }
};

} // namespace

// Drawing primitives over the retained image, in the window's coordinates. Lines run from their
// start up to, not including, their end; fills and text rectangles are given by their first and
// last pixel. The title row and the body are two images (the body's moves when rows scroll), so
// every primitive goes to the one it falls in.
FittedCellText fitCellText(const QFontMetrics &metrics, const QString &text, int width, int flags)
{
    if (metrics.horizontalAdvance(text) <= width)
        return {text, flags};
    return {metrics.elidedText(text, Qt::ElideRight, width), (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft};
}

class KovraCell::Painter {
public:
    explicit Painter(KovraCell &grid)
        : m_grid(grid)
        , m_rh(grid.m_titleImage.height())
        , m_title(&grid.m_titleImage)
        , m_body(&grid.m_bodyView)
    {
        const QFont font = drawingFont(grid.m_model);
        m_title.setFont(font);
        m_body.setFont(font);
        m_body.translate(0, -m_rh);
        m_previous = grid.m_activePainter;
        grid.m_activePainter = this;
    }
    ~Painter()
    {
        m_grid.m_activePainter = m_previous;
        m_grid.m_compositeDirty = true;
    }
    Painter(const Painter &) = delete;
    Painter &operator=(const Painter &) = delete;

    void clip(int lastX, int lastY)
    {
        const QRect r(0, 0, lastX + 1, lastY + 1);
        m_title.setClipRect(r);
        m_body.setClipRect(r);
    }
    void noClip()
    {
        m_title.setClipping(false);
        m_body.setClipping(false);
    }
    void fill(int x1, int y1, int x2, int y2, std::int32_t code)
    {
        if (x2 < x1 || y2 < y1)
            return;
        const QColor color = colorFromCode(code);
        if (y1 < m_rh)
            m_title.fillRect(QRect(QPoint(x1, y1), QPoint(x2, std::min(y2, m_rh - 1))), color);
        if (y2 >= m_rh)
            m_body.fillRect(QRect(QPoint(x1, std::max(y1, m_rh)), QPoint(x2, y2)), color);
    }
    void hline(int x1, int x2, int y, std::int32_t code) { fill(x1, y, x2 - 1, y, code); }
    void vline(int x, int y1, int y2, std::int32_t code) { fill(x, y1, x, y2 - 1, code); }
    // A line from (x1, y1) towards (x2, y2) at 45 degrees, its end left out.
    void diagonal(int x1, int y1, int x2, int y2, std::int32_t code)
    {
        const int n = std::abs(x2 - x1);
        const int dx = x2 > x1 ? 1 : -1, dy = y2 > y1 ? 1 : -1;
        for (int i = 0; i < n; ++i)
            fill(x1 + i * dx, y1 + i * dy, x1 + i * dx, y1 + i * dy, code);
    }
    // Text rectangles lie in one row, so in one of the two images.
    void text(int left, int top, int right, int bottom, int flags, std::int32_t code, const QString &t)
    {
        if (right < left || bottom < top)
            return;
        QPainter &p = top < m_rh ? m_title : m_body;
        p.setPen(colorFromCode(code));
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        const FittedCellText fitted = fitCellText(p.fontMetrics(), t, box.width(), flags);
        p.drawText(box, fitted.flags, fitted.text);
    }

private:
    KovraCell &m_grid;
    int m_rh;
    QPainter m_title;
    QPainter m_body;
    Painter *m_previous = nullptr;
};

KovraCell::KovraCell(QWidget *parent)
    : QWidget(parent)
    , VS(new QScrollBar(Qt::Vertical, this))
    , HS(new QScrollBar(Qt::Horizontal, this))
    , Shape1(new FrameShape(this))
    , LabTextWidthTest(new QLabel(this))
    , TxtInputBox(new UTextbox(this))
    , DTP(new DTPicker(this))
    , LisDropDownList(new QListWidget(this))
    , m_model(DefaultWidth, DefaultHeight)
{
    setObjectName(QStringLiteral("KovraCell"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    VS->setObjectName(QStringLiteral("VS"));
    HS->setObjectName(QStringLiteral("HS"));
    VS->setRange(0, 0);
    HS->setRange(0, 0);

    LabTextWidthTest->setObjectName(QStringLiteral("LabTextWidthTest"));
    QFont measuring = controlFont();
    measuring.setPointSizeF(9.75);
    LabTextWidthTest->setFont(measuring);
    LabTextWidthTest->hide();

    TxtInputBox->setObjectName(QStringLiteral("TxtInputBox"));
    TxtInputBox->setBorderStyle(0);
    TxtInputBox->setBackColor(EditorWhite);
    TxtInputBox->setFontSize(9);
    DTP->setObjectName(QStringLiteral("DTP"));
    DTP->setBorderStyle(0);
    DTP->setCanBeEmpty(false);
    LisDropDownList->setObjectName(QStringLiteral("LisDropDownList"));
    LisDropDownList->hide();
    LisDropDownList->installEventFilter(this);
    LisDropDownList->viewport()->installEventFilter(this);

    connect(VS, &QScrollBar::valueChanged, this, &KovraCell::onVsValue);
    connect(HS, &QScrollBar::valueChanged, this, &KovraCell::onHsValue);
    connect(TxtInputBox, &UTextbox::Events, this, &KovraCell::onEditorEvents, Qt::DirectConnection);
    connect(DTP, &DTPicker::TxtEvents, this, &KovraCell::onEditorEvents, Qt::DirectConnection);
    connect(LisDropDownList, &QListWidget::itemClicked, this, &KovraCell::onListClick);
    connect(qApp, &QApplication::focusChanged, this, &KovraCell::onFocusChanged);

    m_menu = new FrmPopMenu(this);
    connect(
        m_menu, &FrmPopMenu::PopSubMenuClick, this, [this](int &Index) { myMenu_PopSubMenuClick(Index); },
        Qt::DirectConnection);

    m_hook = new clsHookWindowMsg(this);
    m_hook->SetMsgHook(this);
    connect(m_hook, &clsHookWindowMsg::GetWindowMessage, this, &KovraCell::C_HookWindowMsg_GetWindowMessage,
        Qt::DirectConnection);

    installKovraCellAccessibility();
    resize(DefaultWidth, DefaultHeight);
    m_model.setHost(this);
    hideEditor();
    layOutBars();
    updateBars();
}

KovraCell::~KovraCell()
{
    // A pending edit is stored as when the grid loses the focus; references are only dropped.
    if (!m_model.GetShadowMode() && m_model.GetCurRow() >= 0)
        FillInputBoxToCells();
    disconnect(qApp, &QApplication::focusChanged, this, &KovraCell::onFocusChanged);
    m_hook->SetMsgUnHook();
    m_menu->OwnDrawMenu1->StopOwnDraw();
    m_model.setHost(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Events of the model

void KovraCell::eventTriggered(KovraCellEvent &e)
{
    emit EventTriggered(e.EventName, e.Button, e.x, e.y, e.Row, e.Col, e.Shift, e.OldValue, e.ErrNum, e.ClickText,
        e.Desc, e.ColsWidthResize);
}

void KovraCell::specificEvent(KovraCellEvent &e)
{
    switch (e.id) {
    case KovraCellEventId::RowsChange:
        if (QAccessible::isActive())
            m_announcer.gridChanged(*this, false);
        emit RowsChange(e.OldCount, e.NewCount);
        break;
    case KovraCellEventId::ColsChange:
        if (QAccessible::isActive())
            m_announcer.gridChanged(*this, false);
        emit ColsChange(e.OldCount, e.NewCount);
        break;
    case KovraCellEventId::MouseMove:
        emit MouseMove(e.Button, e.Shift, e.x, e.y, e.Row, e.Col);
        break;
    case KovraCellEventId::MouseDown:
        emit MouseDown(e.Button, e.Shift, e.x, e.y, e.Row, e.Col);
        break;
    case KovraCellEventId::MouseUp:
        emit MouseUp(e.Button, e.Shift, e.x, e.y, e.Row, e.Col);
        break;
    case KovraCellEventId::DblClick:
        emit DblClick(e.Button, e.x, e.y, e.Row, e.Col);
        break;
    case KovraCellEventId::ResizeColWidth:
        emit ResizeColWidth(e.Col);
        break;
    case KovraCellEventId::ResizeColsWidth:
        emit ResizeColsWidth(e.ColsWidthResize);
        break;
    case KovraCellEventId::ReDraw:
        emit ReDraw();
        break;
    case KovraCellEventId::HSScroll:
        emit HSScroll();
        break;
    case KovraCellEventId::InputCell:
        emit InputCell(e.Row, e.Col, e.OldValue);
        break;
    case KovraCellEventId::InputCellErr:
        emit InputCellErr(e.Row, e.Col, e.ErrNum);
        break;
    case KovraCellEventId::InputBoxKeyPress:
        emit InputBoxKeyPress(e.Row, e.Col, e.KeyAscii);
        break;
    case KovraCellEventId::InputBoxKeyDown:
        emit InputBoxKeyDown(e.Row, e.Col, e.KeyCode, e.Shift);
        break;
    case KovraCellEventId::InputBoxDBCkick:
        emit InputBoxDBCkick(e.Row, e.Col);
        break;
    case KovraCellEventId::DropDownListClick:
        emit DropDownListClick(e.Col, e.ClickText);
        break;
    case KovraCellEventId::SortedByCol:
        if (QAccessible::isActive())
            m_announcer.gridChanged(*this, true);
        emit SortedByCol(e.Col, e.Desc);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void KovraCell::ensureImage()
{
    const int W = std::max(1, width()), H = std::max(1, height());
    const int rh = std::clamp(m_model.GetRowHeight(), 1, H);
    const int bodyHeight = std::max(1, H - rh);
    if (m_titleImage.width() != W || m_titleImage.height() != rh || m_bodyView.height() != bodyHeight) {
        const QColor back = colorFromCode(systemWindowBackColor());
        m_titleImage = QImage(W, rh, QImage::Format_RGB32);
        m_titleImage.fill(back);
        // Room for the body to move two window heights before its pixels are copied back.
        m_bodyBuffer = QImage(W, bodyHeight * BodyBufferScreens, QImage::Format_RGB32);
        m_bodyBuffer.fill(back);
        setBodyOffset(0);
    }
    if (m_model.viewWidth() != width() || m_model.viewHeight() != height())
        m_model.setViewSize(width(), height());
}

void KovraCell::setBodyOffset(int line)
{
    const int bodyHeight = m_bodyBuffer.height() / BodyBufferScreens;
    m_bodyOffset = line;
    m_bodyView = QImage(m_bodyBuffer.bits() + qsizetype(line) * m_bodyBuffer.bytesPerLine(), m_bodyBuffer.width(),
        bodyHeight, m_bodyBuffer.bytesPerLine(), QImage::Format_RGB32);
    m_compositeDirty = true;
}

void KovraCell::moveBody(int shift)
{
    const int bodyHeight = m_bodyView.height();
    const int capacity = m_bodyBuffer.height();
    const qsizetype bpl = m_bodyBuffer.bytesPerLine();
    uchar *bits = m_bodyBuffer.bits();
    if (shift > 0) {
        // Rows move up: the view starts further down; at the buffer's end what stays goes back
        // to its start.
        if (m_bodyOffset + shift + bodyHeight > capacity) {
            std::memmove(bits, bits + qsizetype(m_bodyOffset + shift) * bpl, qsizetype(bodyHeight - shift) * bpl);
            setBodyOffset(0);
        } else {
            setBodyOffset(m_bodyOffset + shift);
        }
    } else if (shift < 0) {
        const int up = -shift;
        if (m_bodyOffset - up < 0) {
            const int start = capacity - bodyHeight;
            std::memmove(bits + qsizetype(start + up) * bpl, bits + qsizetype(m_bodyOffset) * bpl,
                qsizetype(bodyHeight - up) * bpl);
            setBodyOffset(start);
        } else {
            setBodyOffset(m_bodyOffset - up);
        }
    }
}

const QImage &KovraCell::image() const
{
    if (m_compositeDirty
        || m_composite.size() != QSize(m_titleImage.width(), m_titleImage.height() + m_bodyView.height())) {
        m_composite = QImage(m_titleImage.width(), m_titleImage.height() + m_bodyView.height(), QImage::Format_RGB32);
        QPainter p(&m_composite);
        p.drawImage(0, 0, m_titleImage);
        p.drawImage(0, m_titleImage.height(), m_bodyView);
        m_compositeDirty = false;
    }
    return m_composite;
}

void KovraCell::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (m_titleImage.isNull()) {
        p.fillRect(event->rect(), colorFromCode(systemWindowBackColor()));
        return;
    }
    const int rh = m_titleImage.height();
    const QRect title = event->rect() & QRect(0, 0, m_titleImage.width(), rh);
    if (!title.isEmpty())
        p.drawImage(title, m_titleImage, title);
    const QRect body = event->rect() & QRect(0, rh, m_bodyView.width(), m_bodyView.height());
    if (!body.isEmpty())
        p.drawImage(body, m_bodyView, body.translated(0, -rh));
}

void KovraCell::paintGrid()
{
    ensureImage();
    const KovraCellModel &m = m_model;
    const KovraCellModel::Extents ext = m.drawExtents();
    const int X = ext.X, Y = ext.Y;
    const int rh = m.GetRowHeight();
    const int last = m.lastVisibleCol();
    const int left0 = std::max(0, m.GetLeftCol());
    const int top = m.GetTopRow();
    const int rows = m.GetRows();
    const bool indicate = m.GetIndicateBeginningAndEnding();
    const std::int32_t fixedBack = m.GetFixedRowBackColor();
    const std::int32_t fixedGird = m.GetFixedRowGirdColor();
    const std::int32_t gridColor = m.GetGridColor();
    const std::int32_t windowBack = systemWindowBackColor();

    // Right edges of the columns in view, from LeftCol; the walk ends past X.
    std::vector<int> rights;
    std::vector<int> cols;
    int sum = 0;
    for (int c = left0; c <= last; ++c) {
        const int w = m.GetColWidth(c);
        if (sum > X)
            break;
        sum += w;
        rights.push_back(sum - 1);
        cols.push_back(c);
    }
    auto leftOf = [&](std::size_t i) { return rights[i] - m.GetColWidth(cols[i]) + 1; };

    Painter p(*this);
    // 2. the window's background
    p.fill(0, 0, width() - 1, height() - 1, windowBack);
    p.clip(X, Y);
    // 3. title band
    p.fill(0, 0, X - 1, rh - 2, fixedBack);
    // 4. title cells of their own colour
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (leftOf(i) > X)
            break;
        const std::int32_t back = m.GetBackColorByCell(0, cols[i]);
        if (back != fixedBack)
            p.fill(leftOf(i), 0, rights[i] - 1, rh - 2, back);
    }
    // 5. data cell backgrounds
    for (int r = top; r <= rows; ++r) {
        const long long cellTop = (long long)rh * (r - top + 1);
        if (cellTop > Y)
            break;
        if (m.GetRowIsMergeCols(r))
            continue; // filled with its text in step 10
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (leftOf(i) > X)
                break;
            const std::int32_t back = m.GetBackColorByCell(r, cols[i]);
            if (back != windowBack)
                p.fill(leftOf(i), int(cellTop), rights[i] - 1, int(cellTop) + rh - 2, back);
        }
    }
    // 6. the line under the title row
    p.hline(0, X + 1, rh - 1, top == 1 && indicate ? Red : fixedGird);
    // 7. column lines
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (rights[i] > X)
            break;
        p.vline(rights[i], 0, rh - 1, fixedGird);
        if (!m.GetHideColLine())
            p.vline(rights[i], rh, Y + 1, gridColor);
    }
    // 8. row lines
    const int perPage = m.CurShowRows();
    if (!m.GetHideRowLine()) {
        const int n = m.GetPageMode() ? perPage : std::min(perPage, rows - top + 1);
        for (int k = 1; k <= n; ++k) {
            const int y = rh * (k + 1) - 1;
            if (y > Y)
                break;
            p.hline(0, X, y, top + k - 1 == rows && indicate ? Red : gridColor);
        }
    }
    // 9. titles and the editable marks
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int l = leftOf(i), r = rights[i];
        if (l > X)
            break;
        const KovraCellData &title = m.cell(0, cols[i]);
        if (!title.text().isEmpty())
            p.text(l + 1, 1, r - 1, rh - 2, alignmentTextFlags(McColAlignmentCenter), title.ForeColor, title.text());
        if (!m.GetShadowMode() && m.GetEditableByCol(cols[i]) != McColEditableReadOnly) {
            const int b = rh - 1;
            p.diagonal(r, b - 4, r - 4, b, fixedGird);
            p.diagonal(r, b - 3, r - 3, b, fixedGird);
            p.diagonal(r, b - 2, r - 2, b, fixedGird);
        }
    }
    // 10. data rows
    for (int r = top; r <= rows; ++r) {
        const long long cellTop = (long long)rh * (r - top + 1);
        const bool selected = m.GetRowIsSelected(r);
        if (m.GetRowIsMergeCols(r)) {
            const RECT c0 = m.GetCellRect(r, 0);
            if (c0.Left > X || c0.Top > Y)
                break;
            const int right = std::min(rights.empty() ? c0.Right : rights.back(), X);
            const KovraCellData &cell = m.cell(r, 0);
            p.fill(c0.Left, c0.Top, right - 1, std::min(c0.Bottom - 1, Y), cell.BackColor);
            if (!cell.text().isEmpty())
                p.text(c0.Left + 1, c0.Top + 1, right - 1, c0.Bottom - 1, alignmentTextFlags(McColAlignmentCenter),
                    selected ? Blue : cell.ForeColor, cell.text());
            continue;
        }
        if (cellTop > Y)
            break;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int l = leftOf(i);
            if (l > X)
                break;
            const KovraCellData &cell = m.cell(r, cols[i]);
            if (cell.text().isEmpty())
                continue;
            const int flags = alignmentTextFlags(m.GetAlignmentByCol(cols[i]));
            if (flags < 0)
                continue;
            p.text(l + 1, int(cellTop) + 1, rights[i] - 1, int(cellTop) + rh - 2, flags,
                selected ? Blue : cell.ForeColor, cell.text());
        }
    }
    // 11. the corner between the bars
    p.noClip();
    if (m.GetHSVisible() && m.GetVSVisible())
        p.fill(HS->width(), VS->height(), width() - 1, height() - 1, CornerGrey);
    update();
    if (QAccessible::isActive())
        m_announcer.gridChanged(*this, false);
}

void KovraCell::drawCell(Painter &p, int row, int col, const KovraCellModel::Extents &ext)
{
    const KovraCellModel &m = m_model;
    const bool merged = row > 0 && m.GetRowIsMergeCols(row);
    if (row > 0 && row < m.GetTopRow())
        return;
    if (!merged && col < m.GetLeftCol())
        return;
    const int X = ext.X, Y = ext.Y;
    const bool indicate = m.GetIndicateBeginningAndEnding();
    const std::int32_t gridColor = m.GetGridColor();
    RECT rc = m.GetCellRect(row, merged ? 0 : col);
    if (merged)
        rc.Right = std::min(m.colRight(m.lastVisibleCol()), X);
    p.clip(X, Y);
    const KovraCellData &cell = m.cell(row, merged ? 0 : col);
    p.fill(rc.Left, rc.Top, rc.Right - 1, rc.Bottom - 1, cell.BackColor);
    if (rc.Left > X || rc.Top > Y)
        return;
    if (row == 0 && !m.GetShadowMode() && m.GetEditableByCol(col) != McColEditableReadOnly) {
        const std::int32_t mark = m.GetFixedRowGirdColor();
        p.diagonal(rc.Right, rc.Bottom - 4, rc.Right - 4, rc.Bottom, mark);
        p.diagonal(rc.Right, rc.Bottom - 3, rc.Right - 3, rc.Bottom, mark);
        p.diagonal(rc.Right, rc.Bottom - 2, rc.Right - 2, rc.Bottom, mark);
    }
    // The column line first, then the row line over it, as the full redraw lays them. The corner
    // pixel (Right, Bottom) belongs to the lines, so a cell drawn alone leaves no gap there.
    if (!m.GetHideColLine())
        p.vline(rc.Right, rc.Top, rc.Bottom + 1, gridColor);
    if (row == 0 && m.GetTopRow() == 1)
        p.hline(rc.Left, rc.Right + 1, rc.Bottom, indicate ? Red : gridColor);
    else if (!m.GetHideRowLine())
        // A full redraw ends the data rows' lines before X, where the last column's line stands.
        p.hline(rc.Left, std::min(rc.Right + 1, X), rc.Bottom, row == m.GetRows() && indicate ? Red : gridColor);
    if (cell.text().isEmpty())
        return;
    int flags = alignmentTextFlags(McColAlignmentCenter);
    if (row > 0 && !merged)
        flags = alignmentTextFlags(m.GetAlignmentByCol(col));
    if (flags < 0)
        return;
    const bool selected = row > 0 && m.GetRowIsSelected(row);
    p.text(rc.Left + 1, rc.Top + 1, rc.Right - 1, rc.Bottom - 1, flags, selected ? Blue : cell.ForeColor, cell.text());
}

void KovraCell::paintCell(int row, int col)
{
    ensureImage();
    const KovraCellModel::Extents ext = m_model.drawExtents();
    if (m_activePainter) {
        drawCell(*m_activePainter, row, col, ext);
        return;
    }
    {
        Painter p(*this);
        drawCell(p, row, col, ext);
    }
    update();
    if (QAccessible::isActive())
        m_announcer.rowChanged(*this, row);
}

void KovraCell::topRowScrolled(int oldTopRow, int newTopRow)
{
    if (VS->value() != m_model.vsValue()) {
        const QSignalBlocker block(VS);
        VS->setValue(m_model.vsValue());
    }
    if (m_titleImage.isNull())
        return;
    ensureImage();
    const int d = std::abs(newTopRow - oldTopRow);
    if (d == 0)
        return;
    const KovraCellModel::Extents ext = m_model.drawExtents();
    const int rh = m_model.GetRowHeight();
    const int perPage = std::max(0, m_model.CurShowRows());
    const int copyWidth = std::clamp(ext.X + 1, 0, width());
    const int limit = std::clamp(ext.Y + 1, 0, height());
    const long long shift = (long long)rh * d;
    const bool moves = d < perPage && shift < m_bodyView.height();
    int firstRow, lastRow;
    if (newTopRow > oldTopRow) {
        if (moves)
            moveBody(int(shift));
        firstRow = newTopRow + perPage - d;
        lastRow = newTopRow + perPage;
    } else {
        if (moves)
            moveBody(int(-shift));
        firstRow = newTopRow;
        lastRow = newTopRow + d;
    }
    if (!moves)
        firstRow = newTopRow;
    firstRow = std::max(firstRow, newTopRow);
    {
        Painter p(*this);
        const int lastCol = m_model.lastVisibleCol();
        for (int r = firstRow; r <= lastRow; ++r) {
            const long long top = (long long)rh * (r - newTopRow + 1);
            if (top > ext.Y)
                break;
            // What lay in the band before (or below the data, on the last page) is gone.
            p.noClip();
            p.fill(0, int(top), width() - 1, int(top) + rh - 1, systemWindowBackColor());
            if (r > m_model.GetRows())
                continue;
            for (int c = std::max(0, m_model.GetLeftCol()); c <= lastCol; ++c) {
                if (m_model.colRight(c) - m_model.GetColWidth(c) + 1 > ext.X)
                    break;
                drawCell(p, r, c, ext);
                if (m_model.GetRowIsMergeCols(r))
                    break;
            }
        }
        for (int c = std::max(0, m_model.GetLeftCol()); c <= lastCol; ++c) {
            if (m_model.colRight(c) - m_model.GetColWidth(c) + 1 > ext.X)
                break;
            drawCell(p, 0, c, ext);
        }
        // Below the rows (the horizontal bar's strip and the corner) nothing scrolls.
        p.noClip();
        p.fill(0, limit, width() - 1, height() - 1, systemWindowBackColor());
        if (m_model.GetHSVisible() && m_model.GetVSVisible())
            p.fill(HS->width(), VS->height(), width() - 1, height() - 1, CornerGrey);
    }
    if (!m_model.GetShadowMode())
        placeEditor();
    // The window's pixels move like the image's; only the rows that came in and the title row are
    // copied from the image again.
    const QRect moved(0, rh, copyWidth, std::max(0, limit - rh));
    if (d < perPage && isVisible() && !moved.isEmpty()) {
        scroll(0, newTopRow > oldTopRow ? int(-shift) : int(shift), moved);
        update(QRect(0, 0, width(), rh));
    } else {
        update();
    }
}

// ---------------------------------------------------------------------------------------------
// Bars, size

void KovraCell::layOutBars()
{
    const int W = width(), H = height();
    const bool hs = m_model.GetHSVisible(), vs = m_model.GetVSVisible();
    if (vs) {
        VS->setGeometry(W - BarSize - 1, 0, BarSize, std::max(2, hs ? H - BarSize - 2 : H - 2));
        VS->show();
    } else {
        VS->setGeometry(-20, -20, BarSize, VS->height());
        VS->hide();
    }
    if (hs) {
        HS->setGeometry(0, H - BarSize - 2, std::max(2, vs ? W - BarSize - 2 : W - 2), BarSize);
        HS->show();
    } else {
        HS->setGeometry(-20, -20, HS->width(), BarSize);
        HS->hide();
    }
}

void KovraCell::updateBars()
{
    m_settingBars = true;
    VS->setRange(0, m_model.vsMax());
    VS->setSingleStep(m_model.vsSmallChange());
    VS->setPageStep(m_model.vsLargeChange());
    VS->setValue(m_model.vsValue());
    HS->setRange(0, m_model.hsMax());
    m_settingBars = false;
}

void KovraCell::layoutChanged()
{
    layOutBars();
    updateBars();
}

void KovraCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model.setViewSize(width(), height());
    // 1-2. the height snaps to whole rows; the resize that causes runs this again
    const int rh = m_model.GetRowHeight();
    const int rowsPlusTitle = m_model.CurShowRows() + 1;
    const int wanted = std::max(0, m_model.GetHSVisible() ? rh * rowsPlusTitle + BarSize + 2 : rh * rowsPlusTitle + 1);
    if (wanted != height() && !m_inResize) {
        m_inResize = true;
        resize(width(), wanted);
        m_inResize = false;
        // A visible grid has just handled the snapped height's own resize event. A hidden one
        // gets that event no sooner than it is shown, if at all: it is laid out and drawn at
        // that height now, so that it never shows an image of another size.
        if (height() == wanted && isVisible())
            return;
        m_model.setViewSize(width(), height());
    }
    // 3-5.
    layOutBars();
    updateBars();
    int listHeight = height() - (m_model.GetHSVisible() ? BarSize : 0);
    LisDropDownList->resize(LisDropDownList->width(), std::max(MinimumListHeight, listHeight));
    m_model.ReDrawGrid();
    if (!m_model.GetShadowMode())
        placeEditor();
}

void KovraCell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_model.ReDrawGrid();
}

void KovraCell::SetRowHeight(int NewRowHeight)
{
    if (NewRowHeight == m_model.GetRowHeight())
        return;
    m_model.SetRowHeight(NewRowHeight);
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void KovraCell::SetHSVisible(bool NewHSVisible)
{
    if (NewHSVisible == m_model.GetHSVisible())
        return;
    m_model.SetHSVisible(NewHSVisible);
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void KovraCell::SetFontSize(Currency NewFontSize)
{
    m_model.SetFontSize(NewFontSize);
    if (!m_model.GetShadowMode())
        TxtInputBox->setFontSize(float(NewFontSize.toDouble()));
}

void KovraCell::onVsValue(int value)
{
    if (m_settingBars)
        return;
    m_model.setVsValue(value);
}

void KovraCell::onHsValue(int value)
{
    if (m_settingBars)
        return;
    m_model.SetLeftCol(value);
    m_model.ReDrawGrid();
    if (!m_model.GetShadowMode())
        placeEditor();
    KovraCellEvent e;
    e.id = KovraCellEventId::HSScroll;
    m_model.raise(e);
}

int KovraCell::measureText(const QString &text) const
{
    return QFontMetrics(drawingFont(m_model)).horizontalAdvance(text);
}

int KovraCell::measureWidest(const std::vector<const QString *> &texts) const
{
    const QFontMetrics metrics(drawingFont(m_model));
    int widest = 0;
    for (const QString *t : texts)
        widest = std::max(widest, metrics.horizontalAdvance(*t));
    return widest;
}

int KovraCell::MyTextWidth(const QString &Text) const
{
    return QFontMetrics(LabTextWidthTest->font()).size(Qt::TextSingleLine, Text).width();
}

int KovraCell::MyTextHeight(const QString &Text) const
{
    return QFontMetrics(LabTextWidthTest->font()).size(Qt::TextSingleLine, Text).height();
}

// ---------------------------------------------------------------------------------------------
// The in-cell editor

void KovraCell::hideEditor()
{
    TxtInputBox->hide();
    DTP->hide();
    Shape1->hide();
    if (QAccessible::isActive())
        m_announcer.cursorChanged(*this);
}

bool KovraCell::editorVisible() const
{
    return !TxtInputBox->isHidden() || !DTP->isHidden();
}

void KovraCell::placeEditor()
{
    const int row = m_model.GetCurRow();
    const int col = m_model.GetShadowMode() ? -1 : m_model.GetCurCol();
    if (m_model.GetShadowMode() || row < 1 || col < 0 || row < m_model.GetTopRow()
        || row > m_model.GetTopRow() + m_model.CurShowRows() - 1) {
        hideEditor();
        return;
    }
    const RECT rc = m_model.GetCellRect(row, col);
    const bool date = m_model.GetFormatByCol(col) == McColFormatDate;
    QWidget *editor = date ? static_cast<QWidget *>(DTP) : TxtInputBox;
    (date ? static_cast<QWidget *>(TxtInputBox) : DTP)->hide();
    editor->setGeometry(rc.Left - 1, rc.Top - 1, rc.Right - rc.Left + 2, rc.Bottom - rc.Top + 2);
    switch (m_model.GetAlignmentByCol(col)) {
    case McColAlignmentLeft:
        TxtInputBox->setAlignment(0);
        break;
    case McColAlignmentCenter:
        TxtInputBox->setAlignment(2);
        break;
    case McColAlignmentRight:
        TxtInputBox->setAlignment(1);
        break;
    default:
        break;
    }
    editor->show();
    editor->raise();
    Shape1->setGeometry(rc.Left - 2, rc.Top - 2, rc.Right - rc.Left + 5, rc.Bottom - rc.Top + 5);
    Shape1->show();
    Shape1->stackUnder(editor);
    if (QAccessible::isActive())
        m_announcer.cursorChanged(*this);
}

void KovraCell::loadEditor()
{
    if (!m_model.GetShadowMode())
        GetFgToInputBox();
}

void KovraCell::setEditorText(const QString &text)
{
    // Clear reaches here in shadow mode too, where there is no current column to ask for.
    const int col = m_model.GetShadowMode() ? -1 : m_model.GetCurCol();
    if (col >= 0 && m_model.GetFormatByCol(col) == McColFormatDate)
        DTP->setSelDate(text);
    else
        TxtInputBox->setText(text);
}

void KovraCell::setEditorBackColor(std::int32_t color)
{
    TxtInputBox->setBackColor(color);
}

void KovraCell::setEditorForeColor(std::int32_t color)
{
    TxtInputBox->setForeColor(color);
}

QString KovraCell::GetInputBoxText() const
{
    if (m_model.GetShadowMode()) {
        refuse(MsgGetInputBoxText);
        return QString();
    }
    return TxtInputBox->Text();
}

void KovraCell::SetLockInputBox(bool isLock)
{
    if (m_model.GetShadowMode()) {
        refuse(MsgSetLockInputBox);
        return;
    }
    TxtInputBox->setLocked(isLock);
}

bool KovraCell::GetLockInputBox() const
{
    if (m_model.GetShadowMode()) {
        refuse(MsgGetLockInputBox);
        return false;
    }
    return TxtInputBox->Locked();
}

void KovraCell::EditCell(int Row, int Col)
{
    if (m_model.GetShadowMode() || Row < 1 || Row > m_model.GetRows() || Col < 0 || Col > m_model.GetCols())
        return;
    m_model.SetCurRow(Row);
    m_model.SetCurCol(Col);
    if (Row < m_model.GetTopRow())
        m_model.setVsValue(Row - 1);
    else if (Row > m_model.GetTopRow() + m_model.CurShowRows() - 1)
        m_model.setVsValue(Row - m_model.CurShowRows());
    afterKeyMove();
    TxtInputBox->TB->selectAll();
}

void KovraCell::GetFgToInputBox()
{
    if (m_model.GetShadowMode()) {
        refuse(MsgGetFgToInputBox);
        return;
    }
    const int row = m_model.GetCurRow(), col = m_model.GetCurCol();
    if (row < 0 || col < 0)
        return;
    const KovraCellData &cell = m_model.cell(row, col);
    if (m_model.GetFormatByCol(col) == McColFormatDate) {
        DTP->setSelDate(cell.text());
        return;
    }
    TxtInputBox->setText(cell.text());
    TxtInputBox->setBackColor(cell.BackColor);
    TxtInputBox->setForeColor(cell.ForeColor);
}

void KovraCell::FillInputBoxToCells()
{
    if (m_model.GetShadowMode()) {
        refuse(MsgFillInputBox);
        return;
    }
    int row = m_model.GetCurRow(), col = m_model.GetCurCol();
    if (row < 0 || col < 0 || m_model.GetEditableByCol(col) == McColEditableWriteButCanNotSave)
        return;
    const QString t = TxtInputBox->Text();
    const QString old = m_model.cellText(row, col);
    const int format = m_model.GetFormatByCol(col);
    QString store;
    bool stored = false;
    if (t != old && format != McColFormatDate) {
        switch (format) {
        case McColFormatStr:
            store = t;
            stored = true;
            break;
        case McColFormatNum:
            if (!t.isEmpty() && !IsStringNumeric(t)) {
                KovraCellEvent e;
                e.id = KovraCellEventId::InputCellErr;
                e.Row = row;
                e.Col = col;
                e.ErrNum = 1;
                e.OldValue = QStringLiteral("0");
                e.ClickText = QStringLiteral("0");
                m_model.raise(e);
                return;
            }
            store = t;
            stored = true;
            break;
        case McColFormatBool:
            if (t == LibStrings().StrTure || t == LibStrings().StrFalse) {
                store = t;
                stored = true;
            }
            break;
        default:
            break;
        }
    } else if (format == McColFormatDate && DTP->SelDate() != old) {
        store = DTP->SelDate();
        stored = true;
    }
    if (!stored)
        return;
    m_model.SetTextByCell(store, row, col);
    m_model.ReDrawGridByCell(row, col);
    KovraCellEvent e;
    e.id = KovraCellEventId::InputCell;
    e.Row = row;
    e.Col = col;
    e.OldValue = old;
    e.ClickText = QStringLiteral("0");
    m_model.raise(e);
}

void KovraCell::onEditorEvents(
    QString &EventName, short &KeyCode, short &KeyAscii, short & /*Button*/, short &Shift, float &, float &)
{
    if (m_model.GetShadowMode())
        return;
    const int row = m_model.GetCurRow(), col = m_model.GetCurCol();
    if (EventName == QLatin1String("Change")) {
        if (row < 0 || col < 0 || m_model.GetFormatByCol(col) != McColFormatBool)
            return;
        const QString text = TxtInputBox->Text();
        if (text.isEmpty())
            return;
        const QString lower = text.toLower();
        const QString &yes = LibStrings().StrTure, &no = LibStrings().StrFalse;
        QString shown;
        if (lower == QLatin1String("f") || lower == QLatin1String("0") || lower == no)
            shown = no;
        else if (lower == yes || lower == QLatin1String("s") || lower == QLatin1String("1"))
            shown = yes;
        if (shown != text)
            TxtInputBox->setText(shown);
    } else if (EventName == QLatin1String("DblClick")) {
        KovraCellEvent e;
        e.id = KovraCellEventId::InputBoxDBCkick;
        e.Row = row;
        e.Col = col;
        m_model.raise(e);
    } else if (EventName == QLatin1String("KeyDown")) {
        const short key = KeyCode;
        if (isMoveKey(key)) {
            // The date box commits a typed date on Enter only; an arrow key leaves it just as well.
            if (key != KeyEnter && col >= 0 && m_model.GetFormatByCol(col) == McColFormatDate)
                DTP->commitTyped();
            FillInputBoxToCells();
        }
        KovraCellEvent e;
        e.id = KovraCellEventId::InputBoxKeyDown;
        e.Row = row;
        e.Col = col;
        e.KeyCode = KeyCode;
        e.Shift = Shift;
        m_model.raise(e);
        moveWithKey(key);
    } else if (EventName == QLatin1String("KeyPress")) {
        const short arrived = KeyAscii;
        if (arrived == KeyCtrlD && row > 1)
            TxtInputBox->setText(m_model.cellText(row - 1, col));
        else if (arrived == KeyEnter)
            KeyAscii = 0;
        else if (arrived == KeyEsc) {
            GetFgToInputBox();
            TxtInputBox->setSelStart(0);
            TxtInputBox->setSelLength(qint32(TxtInputBox->Text().size()));
            KeyAscii = 0;
        }
        KovraCellEvent e;
        e.id = KovraCellEventId::InputBoxKeyPress;
        e.Row = row;
        e.Col = col;
        e.KeyAscii = arrived;
        m_model.raise(e);
    } else if (EventName == QLatin1String("KeyUp")) {
        if (isMoveKey(KeyCode)) {
            TxtInputBox->setSelStart(0);
            TxtInputBox->setSelLength(qint32(TxtInputBox->Text().size()));
        }
    }
}

void KovraCell::moveWithKey(short keyCode)
{
    int row = m_model.GetCurRow(), col = m_model.GetCurCol();
    if (row < 0 || col < 0)
        return;
    bool moved = false;
    if (keyCode == KeyEnter || keyCode == KeyDown) {
        if (row < m_model.GetRows()) {
            m_model.SetCurRow(++row);
            moved = true;
            if (row > m_model.GetTopRow() + m_model.CurShowRows() - 1)
                m_model.setVsValue(m_model.GetTopRow());
        }
    } else if (keyCode == KeyUp) {
        if (row >= 2) {
            m_model.SetCurRow(--row);
            moved = true;
            if (row < m_model.GetTopRow())
                m_model.setVsValue(row - 1);
        }
    } else if (keyCode == KeyLeft) {
        for (int c = col - 1; c >= 0; --c) {
            if (m_model.GetEditableByCol(c) == McColEditableReadOnly)
                continue;
            m_model.SetCurCol(c);
            moved = true;
            if (c < m_model.GetLeftCol())
                HS->setValue(c);
            break;
        }
    } else if (keyCode == KeyRight) {
        for (int c = col + 1; c <= m_model.GetCols(); ++c) {
            if (m_model.GetEditableByCol(c) == McColEditableReadOnly)
                continue;
            m_model.SetCurCol(c);
            moved = true;
            int leftCol = m_model.GetLeftCol();
            const int limit = width() - BarSize;
            if (m_model.colRight(c) > limit) {
                const int saved = leftCol;
                while (leftCol < c) {
                    ++leftCol;
                    m_model.SetLeftCol(leftCol);
                    if (m_model.colRight(c) <= limit)
                        break;
                }
                m_model.SetLeftCol(saved);
                if (HS->maximum() < leftCol) {
                    const QSignalBlocker block(HS);
                    HS->setMaximum(leftCol);
                }
                if (HS->value() != leftCol)
                    HS->setValue(leftCol);
                else
                    onHsValue(leftCol);
            }
            break;
        }
    }
    if (moved)
        afterKeyMove();
}

void KovraCell::clearSelection()
{
    for (int r = 1; r <= m_model.GetRows(); ++r) {
        if (!m_model.GetRowIsSelected(r))
            continue;
        m_model.SetRowIsSelected(r, false);
        m_model.ReDrawGridByRow(r);
    }
}

void KovraCell::afterKeyMove()
{
    placeEditor();
    if (m_model.GetSelectMode() == 1) {
        clearSelection();
        m_model.SetSelectedSingleRow(m_model.GetCurRow());
    }
    GetFgToInputBox();
    if (!TxtInputBox->isHidden())
        TxtInputBox->setFocus();
    else if (!DTP->isHidden())
        DTP->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Mouse

KovraCell::Hit KovraCell::hitAt(double x, double y) const
{
    Hit h;
    const int rh = m_model.GetRowHeight();
    if (y < rh || rh <= 0)
        h.row = 0;
    else
        h.row = std::min(int(std::lround(y)) / rh + m_model.GetTopRow() - 1, m_model.GetRows());
    h.col = m_model.GetCols();
    int sum = 0;
    for (int c = std::max(0, m_model.GetLeftCol()); c <= m_model.GetCols(); ++c) {
        if (c <= m_model.lastVisibleCol())
            sum += m_model.GetColWidth(c);
        if (sum - 1 >= x) {
            h.col = c;
            break;
        }
    }
    return h;
}

bool KovraCell::overScrollBar(double x, double y) const
{
    return (m_model.GetVSVisible() && x >= VS->x()) || (m_model.GetHSVisible() && y >= HS->y());
}

void KovraCell::raiseMouse(KovraCellEventId id, short button, short shift, double x, double y, int row, int col)
{
    KovraCellEvent e;
    e.id = id;
    e.Button = button;
    e.Shift = shift;
    e.x = float(x);
    e.y = float(y);
    e.Row = row;
    e.Col = col;
    m_model.raise(e);
}

void KovraCell::press(short button, short shift, double x, double y)
{
    if (overScrollBar(x, y))
        return;
    m_buttonDown = button;
    const Hit h = hitAt(x, y);
    if (m_hotSplitter == NoSplitter) {
        raiseMouse(KovraCellEventId::MouseDown, button, shift, x, y, h.row, h.col);
        if (button == input::ButtonRight && h.row == 0) {
            m_menuCol = h.col;
            showMenu(mapToGlobal(QPoint(int(x), int(y))));
            return;
        }
    }
    m_model.setPress(h.row, h.col);
    if (m_hotSplitter != NoSplitter && m_model.GetCanResizeColWidth()) {
        m_dragging = true;
        m_dragStart = int(std::lround(x));
    }
}

void KovraCell::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    press(input::buttonCode(event->button()), input::shiftCode(event->modifiers()), pos.x(), pos.y());
}

void KovraCell::mouseMoveEvent(QMouseEvent *event)
{
    const double x = event->position().x(), y = event->position().y();
    const Hit h = hitAt(x, y);
    if (overScrollBar(x, y))
        return;
    if (!m_dragging && m_model.GetCanResizeColWidth()) {
        m_hotSplitter = NoSplitter;
        if (y >= m_model.GetRowHeight()) {
            unsetCursor();
        } else if (x < LeftEdgeReach) {
            m_hotSplitter = LeftEdgeSplitter;
            setCursor(Qt::SizeHorCursor);
        } else {
            unsetCursor();
            for (int c = std::max(0, m_model.GetLeftCol()); c <= m_model.lastVisibleCol(); ++c) {
                const int r = m_model.colRight(c);
                if (r > width())
                    break;
                if (std::abs(x - r) < SplitterReach) {
                    m_hotSplitter = c;
                    setCursor(Qt::SizeHorCursor);
                    break;
                }
            }
        }
    }
    raiseMouse(KovraCellEventId::MouseMove, input::buttonsCode(event->buttons()), input::shiftCode(event->modifiers()),
        x, y, h.row, h.col);
}

void KovraCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_buttonDown == 0)
        return;
    m_buttonDown = 0;
    const double x = event->position().x(), y = event->position().y();
    if (overScrollBar(x, y))
        return;
    const short button = input::buttonCode(event->button());
    const short shift = input::shiftCode(event->modifiers());
    m_lastReleaseButton = button;
    m_lastReleaseX = x;
    m_lastReleaseY = y;
    const Hit h = hitAt(x, y);
    const bool shadow = m_model.GetShadowMode();
    // 3. selection
    const int pressRow = m_model.pressRow();
    if (button == input::ButtonLeft && pressRow >= 1 && h.row >= 1) {
        if (!shadow)
            FillInputBoxToCells();
        if (m_model.GetSelectMode() != 0) {
            clearSelection();
            m_model.SetSelectedSingleRow(h.row);
        } else {
            const int from = std::min(pressRow, h.row), to = std::max(pressRow, h.row);
            if (shift & input::CtrlMask) {
                for (int r = from; r <= to; ++r) {
                    m_model.SetRowIsSelected(r, !m_model.GetRowIsSelected(r));
                    m_model.ReDrawGridByRow(r);
                }
            } else {
                clearSelection();
                for (int r = from; r <= to; ++r) {
                    m_model.SetRowIsSelected(r, true);
                    m_model.ReDrawGridByRow(r);
                }
            }
        }
    }
    // 4. the editor comes to an editable cell, for any button
    if (!shadow && h.row >= 1 && m_model.GetEditableByCol(h.col) != McColEditableReadOnly) {
        m_model.SetCurRow(h.row);
        m_model.SetCurCol(h.col);
        placeEditor();
        GetFgToInputBox();
        if (m_model.GetFormatByCol(h.col) == McColFormatDate) {
            DTP->setFocus();
        } else {
            TxtInputBox->setFocus();
            TxtInputBox->setSelStart(0);
            TxtInputBox->setSelLength(qint32(TxtInputBox->Text().size()));
        }
    }
    // 5. a dragged border
    if (m_dragging && m_hotSplitter >= 0 && m_hotSplitter <= m_model.lastVisibleCol()) {
        const int col = m_hotSplitter;
        const int width = std::max(MinimumDragWidth, int(std::lround(x - m_dragStart + m_model.GetColWidth(col))));
        if (width != m_model.GetColWidth(col)) {
            m_model.SetColWidth(col, width);
            m_model.ReDrawGrid();
            if (!shadow)
                placeEditor();
        }
    }
    m_dragging = false;
    raiseMouse(KovraCellEventId::MouseUp, button, shift, x, y, h.row, h.col);
}

void KovraCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click is where and with what the last release was; Qt's event says the same
    // and also holds when a double click arrives without its first click's events.
    const short button = event ? input::buttonCode(event->button()) : m_lastReleaseButton;
    const double x = event ? event->position().x() : m_lastReleaseX;
    const double y = event ? event->position().y() : m_lastReleaseY;
    press(button, 0, x, y);
    if (!m_dragging) {
        KovraCellEvent e;
        e.id = KovraCellEventId::DblClick;
        e.Button = button;
        e.x = float(x);
        e.y = float(y);
        e.Row = m_model.pressRow();
        e.Col = m_model.pressCol();
        m_model.raise(e);
        return;
    }
    if (!m_model.GetResizeSetColWidthAsAppropriateWhenDBclickSplit())
        return;
    if (m_hotSplitter == LeftEdgeSplitter) {
        if (button == input::ButtonLeft)
            m_model.SetColsWidthAsAppropriate(true, false);
        else if (button == input::ButtonRight)
            m_model.SetColsWidthAsAppropriate(true, true);
    } else if (m_hotSplitter >= 0 && button == input::ButtonLeft) {
        m_model.SetColWidthAsAppropriate(m_hotSplitter, true);
    }
}

void KovraCell::C_HookWindowMsg_GetWindowMessage(
    qint32 &Result, QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam)
{
    if (Message == input::msg::MouseWheel) {
        if (input::wheelDistanceOf(wParam) > 0)
            m_model.VsScroll(-1);
        else
            m_model.VsScroll(1);
    }
    Result = m_hook->CallDefaultWindowProc(cHwnd, Message, wParam, lParam);
}

void KovraCell::onFocusChanged(QWidget *old, QWidget *now)
{
    auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    if (inside(old) && !inside(now) && !m_model.GetShadowMode())
        FillInputBoxToCells();
}

// ---------------------------------------------------------------------------------------------
// Drop-down list

void KovraCell::ShowDropDownList(int Col)
{
    QStringList items;
    if (m_model.GetUnduplicatedTextsInCol(Col, items, false) < 0)
        items = QStringList {LibStrings().StrNoData};
    else if (items.constLast().isEmpty())
        items.last() = LibStrings().StrEmpty;
    LisDropDownList->clear();
    LisDropDownList->addItems(items);
    const int listWidth
        = std::max({ListMinimumWidth, m_model.GetColWidth(Col), LisDropDownList->sizeHintForColumn(0) + 2 * BarSize});
    const int colLeft = Col <= m_model.lastVisibleCol() ? m_model.GetCellRect(0, Col).Left : 0;
    const int left = colLeft + listWidth <= width() ? colLeft : width() - listWidth;
    const int listHeight = std::max(MinimumListHeight, height() - (m_model.GetHSVisible() ? BarSize : 0));
    LisDropDownList->setGeometry(left, 0, listWidth, listHeight);
    LisDropDownList->show();
    LisDropDownList->raise();
    LisDropDownList->setFocus();
    m_listCol = Col;
}

void KovraCell::onListClick(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString text = item->text();
    LisDropDownList->hide();
    KovraCellEvent e;
    e.id = KovraCellEventId::DropDownListClick;
    e.Col = m_listCol;
    e.ClickText = text;
    m_model.raise(e);
}

bool KovraCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LisDropDownList && event->type() == QEvent::FocusOut) {
        LisDropDownList->hide();
    } else if (watched == LisDropDownList->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        LisDropDownList->hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The title-row menu

void KovraCell::showMenu(const QPoint &globalPos)
{
    m_menu->load();
    m_menu->McPopMenu->popup(globalPos);
}

void KovraCell::myMenu_PopSubMenuClick(int Index)
{
    // Sorting, copying and measuring go through every row; the export shows its cursor itself,
    // after the file dialog.
    std::optional<BusyCursor> busy;
    if (Index >= 0 && Index <= 5)
        busy.emplace();
    switch (Index) {
    case 0:
        m_model.SortByCol(m_menuCol, false, false);
        break;
    case 1:
        m_model.SortByCol(m_menuCol, true, false);
        break;
    case 2:
        m_model.CopyToClipboardByCol(m_menuCol);
        break;
    case 3:
        m_model.CopyToClipboard();
        break;
    case 4:
        m_model.SetColsWidthAsAppropriate(true, false);
        break;
    case 5:
        m_model.SetColsWidthAsAppropriate(true, true);
        break;
    case 6:
        // The menu is the caller here, so it shows why the file could not be written.
        try {
            QString written;
            m_model.SaveGridToFileWithDialog(window()->windowTitle(), &written);
            if (!written.isEmpty())
                platform().messageBox(LibStrings().StrFileWritten + written, MsgButtons::Ok, MsgIcon::Information);
        } catch (const std::exception &e) {
            platform().messageBox(describeError(e), MsgButtons::Ok, MsgIcon::Exclamation);
        }
        break;
    default:
        break;
    }
}

} // namespace kovra
