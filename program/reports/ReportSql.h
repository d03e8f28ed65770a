#pragma once

// The SQL texts of the two reports, as the stock view and the ledger view run them; each refresh
// text is completed by the filter grid's quick-filter conditions before its tail.

#include "shell/SqlTextList.h"

#include <QString>

#include <vector>

namespace kovra::sql {

// The stock view: with the right to see costs the view that carries the lot's cost and supplier.
inline const QString StockCostTitle = QStringLiteral("select * from 库存数量_商品信息_成本信息 where 1=2");
inline const QString StockTitle = QStringLiteral("select * from 库存数量_商品信息 where 1=2");
inline const QString StockCostRefresh = QStringLiteral("select * from 库存数量_商品信息_成本信息 where 1=1 ");
inline const QString StockRefresh = QStringLiteral("select * from 库存数量_商品信息 where 1=1 ");
inline const QString StockNotZero = QStringLiteral(" and 库存数量<>0");
// One item's lots by their serial: the server keeps no order of its own among them.
inline const QString StockOrder = QStringLiteral(" ORDER BY 商品编号, 流水号 ");

} // namespace kovra::sql

namespace kovra::sql {

// The ledger view: the operator's rights to see prices and costs pick one of three views, each
// holding only posted, not void rows.
inline const QString LedgerPriceCostView = QStringLiteral("流水查询_价格_成本");
inline const QString LedgerPriceView = QStringLiteral("流水查询_价格");
inline const QString LedgerPlainView = QStringLiteral("流水查询");
inline const QString LedgerTitleHead = QStringLiteral("select * from ");
inline const QString LedgerTitleTail = QStringLiteral(" where 1=2");
inline const QString LedgerRefreshTail = QStringLiteral(" where 1=1 ");
inline const QString LedgerFromDate = QStringLiteral("and 日期 >= #");
inline const QString LedgerFromTime = QStringLiteral(" 0:00:00#");
inline const QString LedgerToDate = QStringLiteral("and 日期 <= #");
inline const QString LedgerToTime = QStringLiteral(" 23:59:59#");
// With no kind ticked the lone 'X' lists nothing.
inline const QString LedgerKindsHead = QStringLiteral(" and (单据类型 = 'X'");
inline const QString LedgerKindConditions[4]
    = {QStringLiteral(" or 单据类型 = '购进' "), QStringLiteral(" or 单据类型 = '退出' "),
        QStringLiteral(" or 单据类型 = '销售' "), QStringLiteral(" or 单据类型 = '退回' ")};
inline const QString LedgerKindsTail = QStringLiteral(")");
inline const QString LedgerOrder = QStringLiteral(" ORDER BY 编号 ");

// Every text above as the two views complete them, on the demo shop: the demo month up to its
// today, and a quick-filter addition as the filter grid makes one.
inline std::vector<SqlTextEntry> reportSqlTexts()
{
    const QString filter = QStringLiteral(" and ([商品名称] like '%可乐%')");
    std::vector<SqlTextEntry> texts = {
        {.name = "StockCostTitle", .text = StockCostTitle},
        {.name = "StockTitle", .text = StockTitle},
        {.name = "StockCostRefresh", .text = StockCostRefresh, .completion = filter + StockNotZero + StockOrder},
        {.name = "StockRefresh", .text = StockRefresh, .completion = filter + StockOrder},
    };
    const QString allKinds
        = LedgerKindConditions[0] + LedgerKindConditions[1] + LedgerKindConditions[2] + LedgerKindConditions[3];
    const QString period = LedgerFromDate + QStringLiteral("2024-3-1") + LedgerFromTime + LedgerToDate
        + QStringLiteral("2024-3-15") + LedgerToTime;
    const struct {
        const char *title;
        const char *refresh;
        const char *noKind;
        QString view;
    } views[] = {
        {"LedgerPriceCostTitle", "LedgerPriceCostRefresh", "LedgerPriceCostNoKind", LedgerPriceCostView},
        {"LedgerPriceTitle", "LedgerPriceRefresh", "LedgerPriceNoKind", LedgerPriceView},
        {"LedgerPlainTitle", "LedgerPlainRefresh", "LedgerPlainNoKind", LedgerPlainView},
    };
    for (const auto &v : views) {
        texts.push_back({.name = v.title, .text = LedgerTitleHead + v.view + LedgerTitleTail});
        texts.push_back({.name = v.refresh,
            .text = LedgerTitleHead + v.view + LedgerRefreshTail,
            .completion = period + LedgerKindsHead + allKinds + LedgerKindsTail + filter + LedgerOrder});
        texts.push_back({.name = v.noKind,
            .text = LedgerTitleHead + v.view + LedgerRefreshTail,
            .completion = LedgerKindsHead + LedgerKindsTail + LedgerOrder});
    }
    return texts;
}

} // namespace kovra::sql
