#include "FilterMC.h"

#include "AccessibleNames.h"
#include "BackgroundRows.h"
#include "CLSPublicEvents.h"
#include "CPublic.h"
#include "ClsFilterMC.h"
#include "InputCodes.h"
#include "LibStrings.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kovra {

namespace {

const QString Where = QStringLiteral("FilterMC.");
const QString MsgCopyOpenstr = QStringLiteral("复制Openstr语句到剪贴板");
const QString EvChange = QStringLiteral("Change");
const QString EvGotFocus = QStringLiteral("GotFocus");
using input::EvKeyDown;
using input::EvKeyPress;
const QString EvMouseUp = QStringLiteral("MouseUp");

// Places of the parts, in twips.
constexpr int ChkBlurLeft = 8130, ChkBlurTop = 90;
constexpr int LabMCCountLeft = 3615, LabMCCountTop = 7;
constexpr int LabClearLeft = 90, LabClearTop = 0;
constexpr qint32 LabClearColor = 0xFF0000; // blue (red in the low byte)

// Steps of Load.
constexpr int LoadStepEvent = 1;
constexpr int LoadStepTitleEvent = 2;
constexpr int LoadStepColumns = 3;
constexpr int LoadStepFastFilterEvent = 4;
constexpr int LoadStepCanRefresh = 5;
constexpr int LoadStepDelay = 6;

// Steps of RefreshMC (LoadFromDBBySqlCom runs steps 2 to 6).
constexpr int RefreshStepEvent = 1;
constexpr int RefreshStepLoad = 2;
constexpr int RefreshStepBeforeColour = 3;
constexpr int RefreshStepAfterColour = 4;
constexpr int RefreshStepCount = 5;
constexpr int RefreshStepCountAndSum = 6;

constexpr int StepOnly = 1;

// How long a refresh waits for its first rows before it gives the window back: a query that sorts
// a large table before its first row shows "reading" meanwhile.
constexpr std::chrono::milliseconds FirstRowsWait {250};
// How often the window takes the rows read meanwhile.
constexpr int TakeRowsEveryMs = 40;
// How long a wait for the whole list goes without a progress display.
constexpr std::chrono::milliseconds WaitWithoutProgress {300};
constexpr std::chrono::milliseconds ProgressLookEvery {50};

constexpr short VkPageUp = 33, VkPageDown = 34, VkUp = 38, VkDown = 40;

// The keys a host answers on its list rather than on the box's text.
bool actsOnList(const QString &EventName, short KeyCode, short KeyAscii, short Shift)
{
    if (EventName == EvKeyPress)
        return KeyAscii == input::KeyReturn;
    // Ctrl+Enter empties the boxes instead.
    if (EventName != EvKeyDown || Shift != 0)
        return false;
    return KeyCode == input::KeyReturn || KeyCode == VkPageUp || KeyCode == VkPageDown || KeyCode == VkUp
        || KeyCode == VkDown;
}

// Runs body; an error is reported by the member's name and the step that was running.
void guarded(const QString &member, int &step, const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &e) {
        reportApplicationError(describeError(e), Where + member, step);
    }
}

// One step of a refresh: a failure is reported with the host's SELECT put on the clipboard, so
// that the failing query can be pasted and inspected, and the refresh goes on with its next step.
void runRefreshStep(int step, const QString &openstr, const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &e) {
        platform().messageBox(describeError(e) + QStringLiteral("\r\nin ") + Where + QStringLiteral("RefreshMC ")
                + QStringLiteral("at line ") + QString::number(step) + QStringLiteral("\r\n") + MsgCopyOpenstr,
            MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Application Error"));
        platform().setClipboardText(QString());
        platform().setClipboardText(openstr);
    }
}

} // namespace

FilterMC::FilterMC(QWidget *parent)
    : QWidget(parent)
    , UMC(new KovraCell(this))
    , UTimDelay(new QTimer(this))
    , UChkBlur(new QCheckBox(this))
    , LabMCCount(new QLabel(this))
    , LabUFastFilterClear(new QLabel(this))
    , m_readTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FilterMC"));
    UMC->setObjectName(QStringLiteral("UMC"));
    UTimDelay->setObjectName(QStringLiteral("UTimDelay"));
    UChkBlur->setObjectName(QStringLiteral("UChkBlur"));
    LabMCCount->setObjectName(QStringLiteral("LabMCCount"));
    LabUFastFilterClear->setObjectName(QStringLiteral("LabUFastFilterClear"));

    UTextbox *first = makeBox(0);
    first->setGeometry(0, twipsToPixels(FastFilterTopTwips), twipsToPixels(FastFilterWidthTwips),
        twipsToPixels(FastFilterHeightTwips));

    UTimDelay->setSingleShot(false);
    UChkBlur->setChecked(true);
    UChkBlur->setVisible(false);
    UChkBlur->move(twipsToPixels(ChkBlurLeft), twipsToPixels(ChkBlurTop));
    LabMCCount->setFont(controlFont());
    LabMCCount->setAttribute(Qt::WA_TranslucentBackground);
    LabMCCount->move(twipsToPixels(LabMCCountLeft), twipsToPixels(LabMCCountTop));
    LabUFastFilterClear->setFont(controlFont());
    LabUFastFilterClear->setAttribute(Qt::WA_TranslucentBackground);
    LabUFastFilterClear->move(twipsToPixels(LabClearLeft), twipsToPixels(LabClearTop));
    QPalette p = LabUFastFilterClear->palette();
    p.setColor(QPalette::WindowText, colorFromCode(LabClearColor));
    LabUFastFilterClear->setPalette(p);
    LabUFastFilterClear->setCursor(Qt::PointingHandCursor);
    LabMCCount->installEventFilter(this);
    LabUFastFilterClear->installEventFilter(this);
    UMC->setMouseTracking(true);
    // Whatever the operator does on the grid (sorting, the menu's sums and exports, selecting,
    // copying) acts on the whole list.
    UMC->installEventFilter(this);
    m_readTimer->setInterval(TakeRowsEveryMs);
    connect(m_readTimer, &QTimer::timeout, this, &FilterMC::readTimer_Timer);

    connect(UTimDelay, &QTimer::timeout, this, &FilterMC::UTimDelay_Timer);
    connect(UChkBlur, &QCheckBox::clicked, this, &FilterMC::UChkBlur_Click);
    connect(UMC, &KovraCell::EventTriggered, this, &FilterMC::UMC_EventTriggered, Qt::DirectConnection);
    connect(
        UMC, &KovraCell::MouseMove, this,
        [this](short &, short &, float &, float &, int &Row, int &) { UMC_MouseMove(Row); }, Qt::DirectConnection);

    UserControl_Initialize();
    resize(640, 320);
    layOutGrid();
}

FilterMC::~FilterMC()
{
    stopReading();
    // The grid refers to this control's text matrices; it goes before they do.
    disconnect(UMC, nullptr, this, nullptr);
    delete UMC;
}

void FilterMC::UserControl_Initialize()
{
    int step = StepOnly;
    guarded(QStringLiteral("UserControl_Initialize"), step, [this] {
        const LibStringTable &s = LibStrings();
        UTimDelay->setInterval(DelayMilliseconds);
        LabMCCount->setToolTip(s.StrMidCopy);
        LabMCCount->setText(QString());
        LabUFastFilterClear->setText(s.StrClearFilterTip);
        LabUFastFilterClear->adjustSize();
        UChkBlur->setText(s.StrBlurFilter);
        UChkBlur->adjustSize();
        for (UTextbox *box : UFastFilter)
            box->setToolTip(s.StrFilterBoxTip);
    });
}

UTextbox *FilterMC::makeBox(int Index)
{
    auto *box = new UTextbox(this);
    box->setObjectName(QStringLiteral("UFastFilter"));
    box->setProperty("Index", Index);
    box->setBackColor(FastFilterColorEmpty);
    box->setBorderStyle(1);
    box->setToolTip(LibStrings().StrFilterBoxTip);
    connect(
        box, &UTextbox::Events, this,
        [this, Index](QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x,
            float &y) { UFastFilter_Events(Index, EventName, KeyCode, KeyAscii, Button, Shift, x, y); },
        Qt::DirectConnection);
    UFastFilter.push_back(box);
    return box;
}

void FilterMC::nameFastFilters()
{
    const int last = UMC->GetCols() - UMC->GetHideCols();
    for (int i = 0; i < int(UFastFilter.size()) && i <= last; ++i)
        UFastFilter[std::size_t(i)]->setAccessibleName(accessibleCaption(UMC->model().cellText(0, i)));
}

UTextbox *FilterMC::FastFilter(int Index) const
{
    if (Index < 0 || Index >= int(UFastFilter.size()))
        return nullptr;
    return UFastFilter[std::size_t(Index)];
}

UTextbox *FilterMC::addFastFilter(int Index)
{
    while (int(UFastFilter.size()) <= Index) {
        UTextbox *first = UFastFilter.front();
        UTextbox *previous = UFastFilter.back();
        UTextbox *box = makeBox(int(UFastFilter.size()));
        box->setGeometry(first->geometry());
        box->setFont(first->font());
        // Made after the screen's other controls, a box still follows its left neighbour on Tab.
        QWidget::setTabOrder(previous, box);
    }
    nameFastFilters();
    return UFastFilter[std::size_t(Index)];
}

void FilterMC::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutGrid();
}

void FilterMC::layOutGrid()
{
    const UTextbox *first = UFastFilter.front();
    const int top = first->y() + first->height() - 1;
    UMC->setGeometry(0, top, width(), std::max(0, height() - top));
}

void FilterMC::PopupMenu(QMenu *PMenu, int, int x, int y, QAction *DefaultMenu)
{
    int step = StepOnly;
    guarded(QStringLiteral("PopupMenu"), step, [&] {
        if (!PMenu)
            return;
        if (DefaultMenu)
            PMenu->setActiveAction(DefaultMenu);
        PMenu->popup(mapToGlobal(QPoint(std::max(x, 0), std::max(y, 0))));
    });
}

// Each step runs whether or not the one before it failed, so that a failing step (a set-up query the
// engine refuses) still leaves a control that refreshes when the operator types.
void FilterMC::Load(bool CallRefresh)
{
    const QString where = Where + QStringLiteral("Load");
    runStep(where, LoadStepEvent, [this] { emit Load(); });
    QString openstr;
    int hideCols = -1;
    runStep(where, LoadStepTitleEvent, [&] { emit GetMCTitleAndTpye(openstr, hideCols); });
    runStep(where, LoadStepColumns, [&] {
        ClsKovraCellExt().GetMCTitleAndTpyeWithCompanions(
            this, *UMC, openstr, hideCols, QString(), CellTitleTexts, CellTitleTextsPtr);
        ClsFilterMC().MoveFastFilter(*this, -1);
    });
    runStep(where, LoadStepFastFilterEvent, [this] { emit SetFastFilter(); });
    nameFastFilters();
    runStep(where, LoadStepCanRefresh, [this] { m_canRefresh = true; });
    runStep(where, LoadStepDelay, [&] {
        if (CallRefresh)
            CLSPublicEvents().PDelayAndRefreshMC(*this);
    });
}

void FilterMC::RefreshMC()
{
    if (!m_canRefresh)
        return;
    QString openstr;
    runRefreshStep(RefreshStepEvent, openstr, [&] { emit RefreshMC(openstr); });
    // The steps may run after this call, when the last rows have come in.
    loadRows(openstr, [openstr](int step, const std::function<void()> &body) { runRefreshStep(step, openstr, body); });
}

void FilterMC::LoadFromDBBySqlCom(const QString &Openstr)
{
    const QString where = Where + QStringLiteral("LoadFromDBBySqlCom");
    loadRows(Openstr, [where](int step, const std::function<void()> &body) { runStep(where, step, body); });
}

// Steps 2 to 6 of a refresh. A query that fails to open leaves the grid as it was; the steps
// after it colour and count that grid.
void FilterMC::loadRows(const QString &Openstr, const StepRunner &step)
{
    stopReading();
    const BusyCursor busy;
    step(RefreshStepLoad, [&] {
        const QString path = backgroundDatabasePath();
        if (path.isEmpty()) {
            loadAtOnce(Openstr);
            return;
        }
        m_readingOpenstr = Openstr;
        m_readingShown = false;
        // The last rows are taken as soon as they are read, not at the next look. The control
        // outlives the reading thread, and a call posted to it dies with it.
        m_reading = std::make_unique<BackgroundRows>(path, Openstr, UMC->GetCols(), m_rowsShownFirst,
            [this] { QMetaObject::invokeMethod(this, &FilterMC::readTimer_Timer, Qt::QueuedConnection); });
        m_reading->waitForFirstRows(FirstRowsWait);
        takeReadRows();
    });
    if (m_reading) {
        m_readingSteps = step;
        showReadingCount();
        m_readTimer->start();
        return;
    }
    finishLoad(step);
}

void FilterMC::loadAtOnce(const QString &Openstr)
{
    ClsKovraCellExt().LoadDBRecordsetToMC(this, *UMC, Openstr, CellTexts, CellTextsPtr, true);
    fitWidthsToFirstRows(true);
}

QString FilterMC::backgroundDatabasePath()
{
    const Connection *db = libraryConnection();
    // Rows written in a transaction still open are seen by this connection alone.
    if (!db || !db->isOpen() || db->transactionDepth() > 0)
        return QString();
    const QFileInfo file(db->path());
    return file.isFile() ? file.absoluteFilePath() : QString();
}

bool FilterMC::takeReadRows()
{
    BackgroundRows::Taken taken = m_reading->take();
    if (!taken.parts.empty())
        appendReadRows(std::move(taken.parts), taken.rows);
    switch (taken.state) {
    case BackgroundRows::State::Reading:
        return true;
    case BackgroundRows::State::Complete:
        m_reading.reset();
        return false;
    case BackgroundRows::State::NeedsRecordset:
        m_reading.reset();
        loadAtOnce(m_readingOpenstr);
        return false;
    case BackgroundRows::State::Failed:
        m_reading.reset();
        std::rethrow_exception(taken.error);
    }
    return false;
}

// The first rows of a load replace those of the load before, as the loading of Part 5.2 does;
// the later ones go below them. The grid's references to the texts shown stay good, as the
// matrix keeps its texts in place.
void FilterMC::appendReadRows(std::vector<KovraTextTable> parts, int rows)
{
    const int cols = UMC->GetCols();
    const bool shadow = UMC->GetShadowMode();
    const bool first = !m_readingShown;
    const int before = first ? 0 : UMC->GetRows();
    const int after = before + rows;
    if (first) {
        UMC->SetRows(0);
        UMC->SetRows(after);
        UMC->Clear();
        m_readingShown = true;
    } else {
        UMC->SetRows(after);
    }
    if (shadow) {
        auto part = parts.begin();
        if (first)
            CellTexts.restart(std::move(*part++));
        for (; part != parts.end(); ++part)
            CellTexts.append(*part);
        // One reference to the whole table, which costs nothing a cell.
        CellTextsPtr.referTo(CellTexts, after, cols);
        if (after > before)
            UMC->SetTextByAreaPtr(CellTextsPtr, before + 1, 0, after, cols);
    } else {
        int r = before + 1;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const KovraTextTable &texts = parts[p];
            // The first part begins with row 0, which the titles fill.
            for (int k = first && p == 0 ? 1 : 0; k <= texts.lastRow(); ++k, ++r) {
                for (int i = 0; i <= cols; ++i)
                    UMC->SetTextByCell(texts.text(k, i), r, i);
            }
        }
    }
    if (first) {
        // The rows in sight banded as the end of the loading will band them.
        UMC->SetGridColorStyle1(0, cols);
        fitWidthsToFirstRows(false);
    }
    if (after > before)
        emit rowsRead(before + 1, after);
    if (first || before < UMC->GetTopRow() + UMC->CurShowRows())
        UMC->ReDrawGrid();
}

void FilterMC::fitWidthsToFirstRows(bool complete)
{
    // Widths fitted to the title alone would cut the figures of the first rows.
    if (UMC->GetWidthsAwaitRows() && UMC->GetRows() > 0 && (complete || UMC->GetRows() >= UMC->CurShowRows())) {
        UMC->SetWidthsAwaitRows(false);
        UMC->SetColsWidthToFirstScreen(true, true);
    }
}

void FilterMC::readTimer_Timer()
{
    if (!m_reading) {
        m_readTimer->stop();
        return;
    }
    // The steps are this load's: a host's handler may start the next one.
    const StepRunner steps = m_readingSteps;
    steps(RefreshStepLoad, [this] { takeReadRows(); });
    if (m_reading) {
        showReadingCount();
        return;
    }
    m_readTimer->stop();
    m_readingSteps = nullptr;
    // Colouring and summing a long list take a moment of their own.
    const BusyCursor busy;
    finishLoad(steps);
}

void FilterMC::showReadingCount()
{
    const LibStringTable &s = LibStrings();
    LabMCCount->setText(s.StrReading + u' ' + s.StrRowCount + QString::number(UMC->GetRows()));
    LabMCCount->adjustSize();
}

void FilterMC::finishLoad(const StepRunner &step)
{
    step(RefreshStepLoad, [this] {
        if (!m_readingShown)
            return;
        m_readingShown = false;
        // The references of the rows shown, exactly, as a load in one go leaves them.
        const int rows = UMC->GetRows();
        const int cols = UMC->GetCols();
        if (UMC->GetShadowMode()) {
            CellTextsPtr.referTo(CellTexts, rows, cols);
        }
        ClsKovraCellExt().colour(this, *UMC, true);
        fitWidthsToFirstRows(true);
    });
    step(RefreshStepBeforeColour, [this] {
        bool asStyle1 = true;
        // Without a handler nothing can have changed the banding the loading has applied.
        const bool hostColours = isSignalConnected(QMetaMethod::fromSignal(&FilterMC::BeforeSetMCColour));
        emit BeforeSetMCColour(asStyle1);
        if (asStyle1 && hostColours)
            UMC->SetGridColorStyle1(0, UMC->GetCols());
    });
    step(RefreshStepAfterColour, [this] { emit AfterSetMCColour(); });
    step(RefreshStepCount, [this] {
        LabMCCount->setText(LibStrings().StrRowCount + QString::number(UMC->GetRows()));
        LabMCCount->adjustSize();
    });
    step(RefreshStepCountAndSum, [this] { emit DoCountAndSum(); });
}

void FilterMC::stopReading()
{
    m_readTimer->stop();
    m_reading.reset();
    m_readingSteps = nullptr;
    m_readingShown = false;
}

bool FilterMC::completeRows()
{
    if (!m_reading)
        return true;
    const BackgroundRows *waited = m_reading.get();
    {
        const BusyCursor busy;
        if (!m_reading->waitForEnd(WaitWithoutProgress)) {
            const std::unique_ptr<Progress> progress = platform().startProgress(LibStrings().StrReading, 0);
            // The progress display lets events through: the rows may come in, or a new load start.
            while (m_reading.get() == waited && !m_reading->waitForEnd(ProgressLookEvery)) {
                if (!progress->advance(m_reading->rowsRead()))
                    return false;
            }
            if (m_reading.get() != waited)
                return !m_reading;
        }
    }
    readTimer_Timer();
    return !m_reading;
}

bool FilterMC::SearchCombinedMnemonic(const QString &nameColumn, const QString &combinedColumn)
{
    UTextbox *box = FastFilter(UMC->GetColNumByCap(nameColumn));
    if (!box || !m_setUpFields.contains(combinedColumn))
        return false;
    // A companion of the name's own already searches its initials.
    if (ClsFilterMC().GetInfoFromFastFilterTag(fastFilterTag(box)).RLtoN == QLatin1String("yes"))
        return true;
    setFastFilterTag(
        box, QStringLiteral("[field]=") + combinedColumn + QStringLiteral(" [Type]=str [blur]=yes [RLtoN]=yes"));
    return true;
}

void FilterMC::ClearFastFilter()
{
    CLSPublicEvents().PClearFastFilter(*this, *UMC);
}

void FilterMC::UTimDelay_Timer()
{
    UTimDelay->stop();
    RefreshMC();
}

void FilterMC::UChkBlur_Click()
{
    int step = StepOnly;
    guarded(QStringLiteral("UChkBlur_Click"), step, [this] { CLSPublicEvents().PDelayAndRefreshMC(*this); });
}

void FilterMC::UMC_MouseMove(int Row)
{
    int step = StepOnly;
    guarded(QStringLiteral("UMC_MouseMove"), step, [&] {
        const LibStringTable &s = LibStrings();
        UMC->setToolTip(Row == 0 ? s.StrRightMenu : s.StrGridTip);
    });
}

void FilterMC::UMC_EventTriggered(QString &EventName, short &Button, float &x, float &y, int &Row, int &Col,
    short &Shift, QString &OldValue, int &ErrNum, QString &ClickText, bool &Desc, QVector<bool> &ColsWidthResize)
{
    int step = StepOnly;
    guarded(QStringLiteral("UMC_EventTriggered"), step, [&] {
        CLSPublicEvents().PMC_EventTriggered(
            *this, *UMC, EventName, Button, x, y, Row, Col, Shift, OldValue, ErrNum, ClickText, Desc, ColsWidthResize);
        emit MCEventTriggered(
            EventName, Button, x, y, Row, Col, Shift, OldValue, ErrNum, ClickText, Desc, ColsWidthResize);
    });
}

void FilterMC::UFastFilter_Events(
    int Index, QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y)
{
    // A key that acts on the list (Enter picks, the arrows move) acts on the list the box's text
    // asks for: a scanner types a code and Enter faster than the delay, and the pending refresh
    // would otherwise come after the act, on the list of the text before.
    if (UTimDelay->isActive() && actsOnList(EventName, KeyCode, KeyAscii, Shift)) {
        UTimDelay->stop();
        RefreshMC();
    }
    // The built-in handling sees what the host left in the arguments, the box's index included.
    emit FastFilterEvents(EventName, Index, Button, x, y, KeyAscii, Shift, KeyCode);
    CLSPublicEvents events;
    if (EventName == EvChange)
        events.PFastFilter_Change(*this, Index);
    else if (EventName == EvGotFocus)
        events.PFastFilter_GotFocus(*this, Index);
    else if (EventName == EvKeyPress)
        keyPress(Index, KeyAscii);
    else if (EventName == EvMouseUp && (!opensValueList(Index, Button, y) || completeRows()))
        events.PFastFilter_MouseUp(*this, *UMC, Index, Button, Shift, x, y);
}

bool FilterMC::opensValueList(int Index, short Button, float y) const
{
    const UTextbox *box = FastFilter(Index);
    return Button == input::ButtonLeft && box && y > float(pixelsToTwips(box->height()));
}

void FilterMC::keyPress(int Index, short &KeyAscii)
{
    short key = KeyAscii;
    CLSPublicEvents().PFastFilter_KeyPress(*this, *UMC, Index, key);
    if (key == 0)
        KeyAscii = 0;
}

void FilterMC::LabMCCount_MouseDown()
{
    int step = StepOnly;
    guarded(QStringLiteral("LabMCCount_MouseDown"), step, [this] {
        platform().setClipboardText(QString());
        platform().setClipboardText(LabMCCount->text());
    });
}

void FilterMC::LabUFastFilterClear_Click()
{
    int step = StepOnly;
    guarded(QStringLiteral("LabUFastFilterClear_Click"), step, [this] { ClearFastFilter(); });
}

bool FilterMC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == UMC && m_reading) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
            // A cancelled wait leaves the list as it is, and the act undone.
            if (!completeRows())
                return true;
            break;
        default:
            break;
        }
    }
    if (watched == LabMCCount && event->type() == QEvent::MouseButtonPress) {
        LabMCCount_MouseDown();
        return true;
    }
    if (watched == LabUFastFilterClear && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && LabUFastFilterClear->rect().contains(mouse->position().toPoint()))
            LabUFastFilterClear_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kovra
