#pragma once

// The SQL of the trade documents. Texts that carry a document number are put together by the
// builders of DealDocument.cpp, which quote the number.

#include "shell/SqlTextList.h"

#include <QString>

#include <vector>

namespace kovra {

// Followed by the quoted number.
inline const QString DocSnTaken = QStringLiteral("Select 单据编号 From 流水清单 Where 单据编号 = ");

inline const QString MaxStreamSn = QStringLiteral("SELECT Max(流水号) AS 流水号之最大值 FROM 流水清单");
inline const QString MaxStreamSnField = QStringLiteral("流水号之最大值"); // not SQL

// Followed by the partner number, " and 商品编号=", the item number, " and 单据属性=" and the kind
// whose lines are the reference (1 for purchases and their returns, 3 for sales and theirs).
inline const QString LatestUnitPriceStart = QStringLiteral("SELECT 单价 from 往来单价查询 where 往来单位=");
inline const QString LatestUnitPriceItem = QStringLiteral(" and 商品编号=");
inline const QString LatestUnitPriceKind = QStringLiteral(" and 单据属性=");

// The posting check's scratch table and the two views over it.
inline const QString CheckTableDelete = QStringLiteral("DELETE FROM 单据临时检查表");
inline const QString CheckTableNew = QStringLiteral("select 流水号,数量 from 单据临时检查表 where 1=2");
// Followed by " VALUES " and a "(?,?)" per row: the scratch rows, one a line.
inline const QString CheckRowInsertHead = QStringLiteral("INSERT INTO 单据临时检查表 (流水号,数量)");
inline const QString CheckShortStock = QStringLiteral("select * from 单据临时检查查询 where 数量之合计>库存数量");
// Followed by the partner number.
inline const QString CheckShortReturn
    = QStringLiteral("select * from 单据临时检查查询_退回 where 数量之合计>可退数量之合计 and 往来单位=");

// A purchase return's lots that were not bought from the partner (bound), and his name.
inline const QString CheckForeignLots = QStringLiteral(
    "SELECT 单据临时检查表.流水号 FROM 单据临时检查表 WHERE NOT EXISTS (SELECT 流水号成本来源查询.流水号 FROM "
    "流水号成本来源查询 WHERE 流水号成本来源查询.流水号=单据临时检查表.流水号 AND 流水号成本来源查询.往来单位=?) "
    "ORDER BY 单据临时检查表.流水号");
inline const QString DocPartnerName = QStringLiteral("SELECT 往来单位名称 FROM 往来单位信息 WHERE 往来单位编号=?");

// The columns a save writes, before the ledger extra columns.
inline const QString LedgerRowColumns = QStringLiteral(
    "select 编号,流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,数量,单价,作为单价参考,制单人");
inline const QString LedgerRowFrom = QStringLiteral(" From 流水清单 Where 1=2");
// The same columns (the key apart) as one INSERT, followed by the extra columns, ")", " VALUES "
// and a "(?,…)" per row, a "?" a column.
inline const QString LedgerInsertHead = QStringLiteral(
    "INSERT INTO 流水清单 "
    "(流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,数量,单价,作为单价参考,制单人");

// Followed by the quoted number.
// Both columns of the remark's row at once, so that the row is made and filled in one write.
inline const QString RemarkRowBySn = QStringLiteral("select 单据编号,备注 from 单据附加信息表 where 单据编号= ");
inline const QString RemarkBySn = QStringLiteral("select 备注 from 单据附加信息表 where 单据编号= ");

// "select " & titles & LinesFrom & quoted number & LinesOrder: the lines in the order they were
// saved, which a server does not keep by itself once a document's rows were rewritten.
inline const QString LinesFrom = QStringLiteral(" from 交易单据查询 where 单据编号 = ");
inline const QString LinesOrder = QStringLiteral(" order by 编号");
// Followed by the quoted number: the document's header, from its first row, in one read.
inline const QString HeaderRow
    = QStringLiteral("select TOP 1 日期,往来单位,制单人,作为单价参考,是否上账,是否作废 from 流水清单 where 单据编号= ");

// Followed by the kind and DocSnListGroup.
inline const QString DocSnListStart
    = QStringLiteral("SELECT 单据编号,是否上账,是否作废 FROM 流水清单 where 单据属性 = ");
inline const QString DocSnListGroup = QStringLiteral(" GROUP BY 单据编号,是否上账,是否作废");

// The number list's entries of one number, as the list above groups them (read through the index
// of the kinds' numbers), and whether another connection has written the file since a refill.
inline const QString DocSnListOne = QStringLiteral("SELECT 单据编号,是否上账,是否作废 FROM 流水清单 where 单据属性 = ? "
                                                   "AND 单据编号 = ? GROUP BY 单据编号,是否上账,是否作废");
inline const QString DataVersion = QStringLiteral("SELECT data_version FROM pragma_data_version");

// Unposting a lot's purchase or return: what the lot keeps without the document, and the latest
// posted document that takes from it.
inline const QString DocLots = QStringLiteral("SELECT 流水号 FROM 流水清单 WHERE 单据编号=? GROUP BY 流水号");
inline const QString LotStockWithout
    = QStringLiteral("SELECT Sum(数量) FROM 流水清单 WHERE 流水号=? AND 是否上账=True AND 单据编号<>?");
inline const QString LotTaker = QStringLiteral(
    "SELECT 单据编号 FROM 流水清单 WHERE 流水号=? AND 是否上账=True AND 数量<0 AND 单据编号<>? ORDER BY 编号 DESC");
// Unposting a sales issue: what the customer keeps returnable from the lot without the issue, and
// his latest posted return from the lot.
inline const QString DocLotPartners
    = QStringLiteral("SELECT 流水号,往来单位 FROM 流水清单 WHERE 单据编号=? GROUP BY 流水号,往来单位");
inline const QString LotReturnableWithout = QStringLiteral(
    "SELECT Sum(0-数量) FROM 流水清单 WHERE 流水号=? AND 往来单位=? AND (单据属性=3 OR 单据属性=4) AND 是否上账=True "
    "AND 单据编号<>?");
inline const QString LotReturner = QStringLiteral(
    "SELECT 单据编号 FROM 流水清单 WHERE 流水号=? AND 往来单位=? AND 单据属性=4 AND 是否上账=True ORDER BY 编号 DESC");
inline const QString DocStoredFlags = QStringLiteral("SELECT 是否上账,是否作废 FROM 流水清单 WHERE 单据编号=?");
inline const QString UnpostRows = QStringLiteral("UPDATE 流水清单 SET 是否上账=False WHERE 单据编号=?");
inline const QString VoidRows = QStringLiteral("UPDATE 流水清单 SET 是否上账=False, 是否作废=True WHERE 单据编号=?");
inline const QString DeleteDocRows = QStringLiteral("DELETE FROM 流水清单 WHERE 单据编号=?");

// Every text above as the document's code completes it, on the demo shop: the unposted sales
// issue 销售2024-03-15-0001, customer 7, item 3, lot 1.
inline std::vector<SqlTextEntry> dealSqlTexts()
{
    const QString sn = QStringLiteral("销售2024-03-15-0001");
    const QString quotedSn = QLatin1Char('\'') + sn + QLatin1Char('\'');
    return {
        {.name = "DocSnTaken", .text = DocSnTaken, .completion = quotedSn},
        {.name = "MaxStreamSn", .text = MaxStreamSn},
        {.name = "LatestUnitPrice",
            .text = LatestUnitPriceStart,
            .completion = QStringLiteral("7") + LatestUnitPriceItem + QStringLiteral("3") + LatestUnitPriceKind
                + QStringLiteral("3")},
        {.name = "CheckTableDelete", .text = CheckTableDelete, .writes = true},
        {.name = "CheckTableNew", .text = CheckTableNew, .writes = true},
        {.name = "CheckRowInsert",
            .text = CheckRowInsertHead,
            .completion = QStringLiteral(" VALUES (?,?),(?,?)"),
            .params = {1, 2, 1, 3},
            .writes = true},
        {.name = "CheckShortStock", .text = CheckShortStock},
        {.name = "CheckShortReturn", .text = CheckShortReturn, .completion = QStringLiteral("7")},
        {.name = "CheckForeignLots", .text = CheckForeignLots, .params = {7}},
        {.name = "DocPartnerName", .text = DocPartnerName, .params = {7}},
        {.name = "LedgerRow", .text = LedgerRowColumns, .completion = LedgerRowFrom, .writes = true},
        {.name = "LedgerInsert",
            .text = LedgerInsertHead,
            .completion = QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
            .params = {1, true, false, sn, QStringLiteral("2024-03-15"), 7, 3, 3, -1, 10, false, 1},
            .writes = true},
        {.name = "RemarkRowBySn", .text = RemarkRowBySn, .completion = quotedSn, .writes = true},
        {.name = "RemarkBySn", .text = RemarkBySn, .completion = quotedSn},
        {.name = "Lines",
            .text = QStringLiteral("select 流水号,商品编号,商品名称,计量单位,商品简称,数量,单价,金额") + LinesFrom,
            .completion = quotedSn + LinesOrder},
        {.name = "Header", .text = HeaderRow, .completion = quotedSn},
        {.name = "DocSnList", .text = DocSnListStart, .completion = QStringLiteral("3") + DocSnListGroup},
        {.name = "DocSnListOne", .text = DocSnListOne, .params = {3, sn}},
        {.name = "DataVersion", .text = DataVersion},
        {.name = "DocLots", .text = DocLots, .params = {sn}},
        {.name = "LotStockWithout", .text = LotStockWithout, .params = {1, sn}},
        {.name = "LotTaker", .text = LotTaker, .params = {1, sn}},
        {.name = "DocLotPartners", .text = DocLotPartners, .params = {sn}},
        {.name = "LotReturnableWithout", .text = LotReturnableWithout, .params = {1, 7, sn}},
        {.name = "LotReturner", .text = LotReturner, .params = {1, 7}},
        {.name = "DocStoredFlags", .text = DocStoredFlags, .params = {sn}},
        {.name = "UnpostRows", .text = UnpostRows, .params = {sn}, .writes = true},
        {.name = "VoidRows", .text = VoidRows, .params = {sn}, .writes = true},
        {.name = "DeleteDocRows", .text = DeleteDocRows, .params = {sn}, .writes = true},
    };
}

} // namespace kovra
