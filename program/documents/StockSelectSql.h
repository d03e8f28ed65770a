#pragma once

// The SQL of the stock panel: the column titles and rows of each document kind, and the partner's
// short name. The refresh texts are put together by stockRefreshSelect (StockSelectLogic.h).

#include "documents/StockSelectLogic.h"
#include "shell/SqlTextList.h"

#include <QString>

#include <vector>

namespace kovra {

// Followed by the partner number; note the two blanks before "from".
inline const QString PartnerShortNameByNumber
    = QStringLiteral("select 往来单位简称  from 往来单位信息 where 往来单位编号= ");

// Column titles: purchase receipts and sales issues list the stock, returns what may go back.
inline const QString StockTitles = QStringLiteral("select * from 库存数量_商品信息 where 1=2");
inline const QString PurchaseReturnTitles = QStringLiteral("select * from 可退出项目查询 where 1=2");
inline const QString SalesReturnTitles = QStringLiteral("select * from 可退回项目查询 where 1=2");

inline const QString StockRows = QStringLiteral("select * from 库存数量_商品信息 where 1=1 ");
// These three are followed by the partner number and a blank.
inline const QString PartnerStockRows = QStringLiteral("select * from 指定往来单位商品库存查询 where 往来单位=");
inline const QString PurchaseReturnRows = QStringLiteral("select * from 可退出项目查询 where 往来单位=");
inline const QString SalesReturnRows = QStringLiteral("select * from 可退回项目查询 where 往来单位=");
inline const QString PartnerNumberEnd = QStringLiteral(" ");

// A scanned code: the item that carries it as its barcode, or as its number.
inline const QString ItemByBarcode = QStringLiteral("select 商品编号 from 商品信息 where 条形码=?");
inline const QString ItemByNumber = QStringLiteral("select 商品编号 from 商品信息 where 商品编号=?");

inline const QString StockNotZero = QStringLiteral(" and 库存数量<>0");
// The stock of some lots, one row for each row of theirs in the stock list: followed by their
// serials joined by "," and StockLotsEnd. The view's grouping reads only the lots' rows.
inline const QString StockLotsStart = QStringLiteral("select 流水号, 库存数量 from 库存数量_辅助 where 流水号 in (");
inline const QString StockLotsEnd = QStringLiteral(")");
inline const QString StockOrder = QStringLiteral(" ORDER BY 商品编号 ");

// Every text above as the panel runs it, on the demo shop: supplier 1, customer 7, and a
// quick-filter addition as the filter grid makes one.
inline std::vector<SqlTextEntry> stockSelectSqlTexts()
{
    const QString filter = QStringLiteral(" and ([商品名称] like '%可乐%')");
    // stockRefreshSelect puts together StockRows, PartnerStockRows, PurchaseReturnRows,
    // SalesReturnRows, PartnerNumberEnd, StockNotZero and StockOrder; stockOfLotsSelect puts
    // together StockLotsStart and StockLotsEnd.
    const auto rows = [](int mode, qint32 partner, bool onlyCurUnit, bool notZero, const QString &quickFilter) {
        StockQuery q;
        q.mode = mode;
        q.partner = partner;
        q.onlyCurUnit = onlyCurUnit;
        q.notZero = notZero;
        q.quickFilter = quickFilter;
        return stockRefreshSelect(q);
    };
    return {
        {.name = "PartnerShortNameByNumber", .text = PartnerShortNameByNumber, .completion = QStringLiteral("7")},
        {.name = "StockTitles", .text = StockTitles},
        {.name = "ItemByBarcode", .text = ItemByBarcode, .params = {QStringLiteral("6901234567892")}},
        {.name = "ItemByNumber", .text = ItemByNumber, .params = {1}},
        {.name = "PurchaseReturnTitles", .text = PurchaseReturnTitles},
        {.name = "SalesReturnTitles", .text = SalesReturnTitles},
        {.name = "PurchaseRows", .text = rows(ModePurchase, 0, false, false, filter)},
        {.name = "SalesRowsInStock", .text = rows(ModeSales, 0, false, true, QString())},
        {.name = "SalesRowsOfThePartnerInStock", .text = rows(ModeSales, 7, true, true, filter)},
        {.name = "PurchaseReturnRows", .text = rows(ModePurchaseReturn, 1, false, false, filter)},
        {.name = "SalesReturnRows", .text = rows(ModeSalesReturn, 7, false, false, QString())},
        {.name = "StockOfLots", .text = stockOfLotsSelect({1, 3})},
    };
}

} // namespace kovra
