#include "FrmLedgerView.h"

#include "FrmLedgerChart.h"

#include "CLSPublicEvents.h"
#include "ClsKovraCellExt.h"
#include "FilterHost.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "MyDatePickerS.h"
#include "Platform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>

namespace kovra {

namespace {

const QString SortedEvent = QStringLiteral("SortedByCol");

// Twips of the layout.
constexpr int GridTop = 1860;
constexpr int GridHeightLess = 2600;
// Each box reaches up to the next column, so that its caption is never cut.
constexpr int BoxWidth = 1035;
constexpr double BoxPoints = 9;
constexpr int BoxHeight = 255;
constexpr int BoxPlaces[4][2] = {{75, 270}, {75, 510}, {1110, 270}, {1110, 510}};
constexpr int ChartButton[4] = {8955, 1125, 990, 375};

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

FrmLedgerView::FrmLedgerView(const ShopContext &shop, QWidget *parent)
    : ReportFrame(
        LedgerCaption, QStringLiteral("FrmLedger"), LedgerViewLogic(shop).widthKey(), {GridTop, GridHeightLess}, parent)
    , m_logic(shop)
{
    FraKind = new QGroupBox(LedgerKindsFrameCaption, this);
    FraKind->setObjectName(QStringLiteral("FraKind"));
    place(FraKind, 75, 855, 2250, 945);
    for (int i = 0; i < 4; ++i) {
        const LedgerKind &kind = ledgerKinds()[i];
        auto *box = new QCheckBox(kind.caption, FraKind);
        box->setObjectName(QStringLiteral("Chkkind"));
        box->setProperty("Index", i + 1);
        // A button fills with its Button colour unless told to use the window's.
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(true);
        QFont font(ReportFontFamily);
        font.setPointSizeF(BoxPoints);
        box->setFont(font);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, colourOfBgr(kind.colour));
        box->setPalette(palette);
        place(box, BoxPlaces[i][0], BoxPlaces[i][1], BoxWidth, BoxHeight);
        const bool allowed = m_logic.kindAllowed(i);
        box->setChecked(allowed);
        box->setEnabled(allowed);
        box->installEventFilter(this);
        connect(box, &QCheckBox::clicked, this, [this] { CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1); });
        Chkkind[i] = box;
    }

    FraDate = new QGroupBox(LedgerPeriodFrameCaption, this);
    FraDate->setObjectName(QStringLiteral("FraDate"));
    place(FraDate, 2385, 855, 6450, 945);
    MyDatePickerS1 = new MyDatePickerS(FraDate);
    MyDatePickerS1->setObjectName(QStringLiteral("MyDatePickerS1"));
    MyDatePickerS1->setStyle(1);
    place(MyDatePickerS1, 75, 240, MyDatePickerS::Style1WidthTwips, MyDatePickerS::HeightTwips);
    MyDatePickerS1->setSelDate(0, LedgerViewLogic::firstOfMonth(platform().today()));
    connect(
        MyDatePickerS1, &MyDatePickerS::DateChange, this, [this] { CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1); });

    CmdChart = new QPushButton(LedgerChartButtonCaption, this);
    CmdChart->setObjectName(QStringLiteral("CmdChart"));
    place(CmdChart, ChartButton[0], ChartButton[1], ChartButton[2], ChartButton[3]);
    connect(CmdChart, &QPushButton::clicked, this, &FrmLedgerView::openChart);

    makeFilter(m_logic.titleSql());
    connect(
        FilterMC1, qOverload<>(&FilterMC::Load), this,
        [this] {
            KovraCell *grid = FilterMC1->MC();
            grid->SetShadowMode(true);
            grid->SetIndicateBeginningAndEnding(true);
        },
        Qt::DirectConnection);
    connect(
        FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), this,
        [this](QString &Openstr) {
            const QString filter = ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols());
            Openstr = m_logic.refreshSql(period(), ticked(), filter);
        },
        Qt::DirectConnection);
    connect(FilterMC1, &FilterMC::AfterSetMCColour, this, &FrmLedgerView::afterRefresh, Qt::DirectConnection);
    // The first rows of a long list show their kinds before the last row is in.
    connect(
        FilterMC1, &FilterMC::rowsRead, this, [this](int firstRow, int lastRow) { colourKindRows(firstRow, lastRow); },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::MCEventTriggered, this,
        [this](QString EventName, short, float, float, int, int, short, QString, int, QString, bool, QVector<bool> &) {
            // A sort moves the rows but not their colours.
            if (EventName == SortedEvent)
                colourKinds();
        },
        Qt::DirectConnection);

    resize(960, 600);
    FilterMC1->Load(true);
    layOut();
}

std::array<bool, 4> FrmLedgerView::ticked() const
{
    std::array<bool, 4> out {};
    for (int i = 0; i < 4; ++i)
        out[i] = Chkkind[i]->isChecked();
    return out;
}

LedgerPeriod FrmLedgerView::period() const
{
    LedgerPeriod p;
    if (MyDatePickerS1->DateEnable(0))
        p.start = MyDatePickerS1->SelDate(0);
    if (MyDatePickerS1->DateEnable(1))
        p.end = MyDatePickerS1->SelDate(1);
    return p;
}

void FrmLedgerView::colourKinds()
{
    KovraCell *grid = FilterMC1->MC();
    const int col = colourKindRows(1, grid->GetRows());
    if (col >= 0)
        grid->ReDrawGridByCol(col);
}

int FrmLedgerView::colourKindRows(int firstRow, int lastRow)
{
    KovraCell *grid = FilterMC1->MC();
    const int col = grid->GetColNumByCap(LedgerTypeColumn);
    if (col < 0)
        return col;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (const std::optional<qint32> colour = LedgerViewLogic::colourOf(grid->GetTextByCell(row, col)))
            grid->SetBackColorByCell(*colour, row, col);
    }
    return col;
}

void FrmLedgerView::afterRefresh()
{
    colourKinds();
    if (m_chart)
        m_chart->showRows(FilterMC1->MC()->model());
}

FrmLedgerChart *FrmLedgerView::chart() const
{
    return m_chart.data();
}

void FrmLedgerView::openChart()
{
    // The chart sums every row of the list.
    if (!FilterMC1->completeRows())
        return;
    if (!m_chart) {
        // A window of its own that goes with the view.
        m_chart = new FrmLedgerChart(m_logic.shop(), this);
        m_chart->setWindowFlag(Qt::Window);
        m_chart->setAttribute(Qt::WA_DeleteOnClose);
        m_chart->showRows(FilterMC1->MC()->model());
    }
    m_chart->show();
    m_chart->raise();
    m_chart->activateWindow();
}

// A right click keeps only the kind clicked. The filter sees a disabled box's clicks too, so it
// has to leave them unanswered itself.
bool FrmLedgerView::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QCheckBox *>(watched);
    if (box && box->isEnabled() && std::find(Chkkind.begin(), Chkkind.end(), box) != Chkkind.end()
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        for (QCheckBox *other : Chkkind)
            other->setChecked(false);
        box->setChecked(true);
        CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *makeLedgerView(const ShopContext &shop)
{
    return new FrmLedgerView(shop);
}

} // namespace kovra
