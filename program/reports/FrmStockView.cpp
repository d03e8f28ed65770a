#include "FrmStockView.h"

#include "CLSPublicEvents.h"
#include "ClsKovraCellExt.h"
#include "FilterHost.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "Platform.h"

#include <QCheckBox>
#include <QLabel>

namespace kovra {

namespace {

// Twips of the layout.
constexpr int CheckLeft = 90;
constexpr int CheckTop = 810;
constexpr int CheckWidth = 2400;
constexpr int CheckHeight = 255;
constexpr int GridHeightLess = 1900;
constexpr int SumsBelowGrid = 330;
constexpr int Sum1Left = 90;
constexpr int Sum2Left = 4500;

} // namespace

FrmStockView::FrmStockView(const ShopContext &shop, QWidget *parent)
    : ReportFrame(StockCaption, QStringLiteral("FrmStock"), StockViewLogic(shop).widthKey(),
        {CheckTop + CheckHeight, GridHeightLess}, parent)
    , m_logic(shop)
{
    ChkNotZero = new QCheckBox(StockNotZeroCaption, this);
    ChkNotZero->setObjectName(QStringLiteral("ChkNotZero"));
    ChkNotZero->setChecked(true);
    ChkNotZero->setGeometry(
        twipsToPixels(CheckLeft), twipsToPixels(CheckTop), twipsToPixels(CheckWidth), twipsToPixels(CheckHeight));
    connect(ChkNotZero, &QCheckBox::clicked, this, [this] { CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1); });

    makeFilter(m_logic.titleSql());

    LabSum1 = reportLabel(this, QuantitySumHead, QStringLiteral("LabSum1"), false);
    LabSum2 = reportLabel(this, CostSumHead, QStringLiteral("LabSum2"), false);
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

void FrmStockView::layOutBelowGrid(int, int)
{
    const int sumTop = CheckTop + pixelsToTwips(FilterMC1->height()) + SumsBelowGrid;
    LabSum1->move(twipsToPixels(Sum1Left), twipsToPixels(sumTop));
    LabSum2->move(twipsToPixels(Sum2Left), twipsToPixels(sumTop));
}

QWidget *makeStockView(const ShopContext &shop)
{
    return new FrmStockView(shop);
}

} // namespace kovra
