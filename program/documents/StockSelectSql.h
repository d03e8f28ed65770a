#pragma once

// The SQL of the stock panel: the column titles and rows of each document kind, and the partner's
// short name. The refresh texts are put together by stockRefreshSelect (StockSelectLogic.h).

#include <QString>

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

inline const QString StockNotZero = QStringLiteral(" and 库存数量<>0");
inline const QString StockOrder = QStringLiteral(" ORDER BY 商品编号 ");

} // namespace kovra
