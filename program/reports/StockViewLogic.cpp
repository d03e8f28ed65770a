#include "StockViewLogic.h"

#include "ReportSql.h"

namespace kovra {

StockViewLogic::StockViewLogic(const ShopContext &shop)
    : m_shop(shop)
{
}

QString StockViewLogic::widthKey() const
{
    // The two kinds of operator see different columns, so each keeps widths of its own.
    return seesCost() ? StockCostWidthKey : StockCaption;
}

QString StockViewLogic::titleSql() const
{
    return seesCost() ? sql::StockCostTitle : sql::StockTitle;
}

QString StockViewLogic::refreshSql(const QString &filterAddition, bool onlyInStock) const
{
    QString text = seesCost() ? sql::StockCostRefresh : sql::StockRefresh;
    text += filterAddition;
    if (onlyInStock)
        text += sql::StockNotZero;
    return text + sql::StockOrder;
}

QString StockViewLogic::quantitySumText(const Currency &sum)
{
    return QuantitySumHead + sum.toString();
}

QString StockViewLogic::costSumText(const Currency &sum)
{
    return CostSumHead + sum.toString();
}

} // namespace kovra
