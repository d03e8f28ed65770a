#include "FrmLedgerChart.h"

#include "ReportFrame.h"

#include "KovraCellModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kovra {

namespace {

const QString ChartFont = QStringLiteral("宋体");
// More day labels than this no longer fit side by side.
constexpr int LevelLabelsUpTo = 16;

QFont chartFont(double points, bool bold = false)
{
    QFont font(ChartFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

FrmLedgerChart::FrmLedgerChart(const ShopContext &shop, QWidget *parent)
    : QWidget(parent)
    , m_logic(shop)
{
    setObjectName(QStringLiteral("FrmLedgerChart"));
    setWindowTitle(LedgerChartCaption);
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitleFont(chartFont(12, true));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(chartFont(10));
    ChartView = new QChartView(chart, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartView);
    resize(900, 520);
}

QChart *FrmLedgerChart::chart() const
{
    return ChartView->chart();
}

void FrmLedgerChart::showRows(const KovraCellModel &grid)
{
    m_data = m_logic.chart(grid);
    QChart *c = chart();
    c->removeAllSeries();
    m_bars = nullptr;
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);
    c->setTitle(m_data.caption);
    if (m_data.kinds.empty())
        return;

    m_bars = new QBarSeries;
    m_bars->setBarWidth(0.9);
    double highest = 0;
    for (const ChartKind &kind : m_data.kinds) {
        auto *set = new QBarSet(kind.label);
        const QColor colour = colourOfBgr(kind.colour);
        set->setColor(colour);
        set->setBorderColor(colour.darker(150));
        for (const Currency &value : kind.values) {
            set->append(value.toDouble());
            highest = std::max(highest, value.toDouble());
        }
        m_bars->append(set);
    }
    c->addSeries(m_bars);

    auto *categories = new QBarCategoryAxis;
    categories->append(m_data.categories);
    categories->setLabelsFont(chartFont(9));
    if (m_data.categories.size() > LevelLabelsUpTo)
        categories->setLabelsAngle(-60);
    // A cut label reads "2月…" for every day; slanted, the whole text has room below the bars.
    categories->setTruncateLabels(false);
    c->addAxis(categories, Qt::AlignBottom);
    m_bars->attachAxis(categories);

    auto *values = new QValueAxis;
    values->setRange(0, highest > 0 ? highest : 1);
    values->applyNiceNumbers();
    values->setLabelFormat(highest >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%g"));
    values->setLabelsFont(chartFont(9));
    values->setTitleText(m_data.amounts ? ChartAmountAxis : ChartQuantityAxis);
    values->setTitleFont(chartFont(10));
    c->addAxis(values, Qt::AlignLeft);
    m_bars->attachAxis(values);
}

} // namespace kovra
