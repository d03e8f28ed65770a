#include "FrmStockView.h"

#include "CLSPublicEvents.h"
#include "ClsKovraCellExt.h"
#include "FilterHost.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>

namespace kovra {

namespace {

const QString TitleFont = QStringLiteral("宋体");
constexpr double TitleAndSumPoints = 14.25;

// Twips of the layout.
constexpr int TitleTop = 240;
constexpr int CheckLeft = 90;
constexpr int CheckTop = 810;
constexpr int CheckWidth = 2400;
constexpr int CheckHeight = 255;
constexpr int GridHeightLess = 1900;
constexpr int SumsBelowGrid = 330;
constexpr int Sum1Left = 90;
constexpr int Sum2Left = 4500;

QLabel *bigLabel(QWidget *parent, const QString &caption, const QString &name, bool bold)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font(TitleFont);
    font.setPointSizeF(TitleAndSumPoints);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

} // namespace

FrmStockView::FrmStockView(const ShopContext &shop, QWidget *parent)
    : QWidget(parent)
    , m_logic(shop)
{
    setObjectName(QStringLiteral("FrmStock"));
    setWindowTitle(StockCaption);
    LabTit = bigLabel(this, StockCaption, QStringLiteral("LabTit"), true);
    LabTit->move(0, twipsToPixels(TitleTop));

    ChkNotZero = new QCheckBox(StockNotZeroCaption, this);
    ChkNotZero->setObjectName(QStringLiteral("ChkNotZero"));
    ChkNotZero->setChecked(true);
    ChkNotZero->setGeometry(
        twipsToPixels(CheckLeft), twipsToPixels(CheckTop), twipsToPixels(CheckWidth), twipsToPixels(CheckHeight));
    connect(ChkNotZero, &QCheckBox::clicked, this, [this] { CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1); });

    FilterMC1 = new FilterMC(this);
    FilterMC1->setObjectName(QStringLiteral("FilterMC1"));

    LabSum1 = bigLabel(this, QuantitySumHead, QStringLiteral("LabSum1"), false);
    LabSum2 = bigLabel(this, CostSumHead, QStringLiteral("LabSum2"), false);
    LabSum2->setVisible(m_logic.seesCost());

    connect(
        FilterMC1, qOverload<>(&FilterMC::Load), this,
        [this] {
            KovraCell *grid = FilterMC1->MC();
            grid->SetIndicateBeginningAndEnding(true);
            grid->SetShadowMode(true);
            grid->SetSelectMode(1);
        },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::GetMCTitleAndTpye, this,
        [this](QString &Openstr, int &) { Openstr = m_logic.titleSql(); }, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::SetFastFilter, this,
        [this] { ClsKovraCellExt().LoadMCColsWidth(*FilterMC1->MC(), m_logic.widthKey()); }, Qt::DirectConnection);
    connect(
        FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), this,
        [this](QString &Openstr) {
            const QString filter = ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols());
            Openstr = m_logic.refreshSql(filter, ChkNotZero->isChecked());
        },
        Qt::DirectConnection);
    connect(FilterMC1, &FilterMC::DoCountAndSum, this, &FrmStockView::countAndSum, Qt::DirectConnection);

    resize(960, 600);
    FilterMC1->Load(true);
    layOut();
}

FrmStockView::~FrmStockView()
{
    saveWidths();
}

void FrmStockView::countAndSum()
{
    KovraCell *grid = FilterMC1->MC();
    Currency sum;
    if (grid->GetColNumByCap(StockQuantityColumn) >= 0)
        grid->GetColSum2(StockQuantityColumn, sum);
    LabSum1->setText(StockViewLogic::quantitySumText(sum));
    LabSum1->adjustSize();
    if (!m_logic.seesCost())
        return;
    Currency cost;
    if (grid->GetColNumByCap(StockCostColumn) >= 0)
        grid->GetColSum2(StockCostColumn, cost);
    LabSum2->setText(StockViewLogic::costSumText(cost));
    LabSum2->adjustSize();
}

void FrmStockView::layOut()
{
    // Errors while placing are ignored; a minimised window is left as it is.
    if (isMinimized() || (window() && window()->isMinimized()))
        return;
    const int W = pixelsToTwips(width());
    const int H = pixelsToTwips(height());
    LabTit->move(twipsToPixels((W - pixelsToTwips(LabTit->width())) / 2), LabTit->y());
    const int gridTop = CheckTop + CheckHeight;
    FilterMC1->setGeometry(0, twipsToPixels(gridTop), twipsToPixels(W), std::max(0, twipsToPixels(H - GridHeightLess)));
    const int sumTop = CheckTop + pixelsToTwips(FilterMC1->height()) + SumsBelowGrid;
    LabSum1->move(twipsToPixels(Sum1Left), twipsToPixels(sumTop));
    LabSum2->move(twipsToPixels(Sum2Left), twipsToPixels(sumTop));
}

void FrmStockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FrmStockView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    if (auto *child = qobject_cast<QMdiSubWindow *>(parentWidget()))
        child->showMaximized();
    const int nameCol = FilterMC1->MC()->GetColNumByCap(ReportNameColumn);
    if (UTextbox *box = FilterMC1->FastFilter(nameCol)) {
        setFocusProxy(box->TB);
        box->TB->setFocus();
    }
}

void FrmStockView::saveWidths()
{
    if (m_widthsSaved)
        return;
    m_widthsSaved = true;
    ClsKovraCellExt().SaveMCColsWidth(*FilterMC1->MC(), m_logic.widthKey());
}

void FrmStockView::closeEvent(QCloseEvent *event)
{
    saveWidths();
    QWidget::closeEvent(event);
}

QWidget *makeStockView(const ShopContext &shop)
{
    return new FrmStockView(shop);
}

} // namespace kovra
