-- The saved queries every shop database holds beside the ten views that KovraPrep rebuilds.
-- Jet SQL, each statement ending with ";" at the end of a line; made once with a new database.

-- One row per lot: the unit price (the lot's cost) and the partner (its supplier) of the purchase
-- receipt line that opened it. Should two receipt lines ever carry one serial, the later one counts.
Create View 流水号成本来源查询 As SELECT 流水清单.流水号, 流水清单.单价, 流水清单.往来单位 FROM 流水清单 WHERE 流水清单.单据属性=1 AND NOT EXISTS (SELECT 较新.编号 FROM 流水清单 AS 较新 WHERE 较新.单据属性=1 AND 较新.流水号=流水清单.流水号 AND 较新.编号>流水清单.编号);

-- One row per partner, item and kind of reference: the price of the most recent posted line
-- marked as a price reference (latest date, then latest row), purchases (单据属性 1) apart from
-- sales (3), so that a partner who is supplier and customer is not offered his purchase price on a
-- sale. Returns take their price from the lot and give no reference; nor do drafts or void
-- documents.
Create View 往来单价查询 As SELECT 流水清单.往来单位, 流水清单.商品编号, 流水清单.单价, 流水清单.单据属性 FROM 流水清单 WHERE 流水清单.作为单价参考=True AND 流水清单.是否上账=True AND (流水清单.单据属性=1 OR 流水清单.单据属性=3) AND NOT EXISTS (SELECT 较新.编号 FROM 流水清单 AS 较新 WHERE 较新.往来单位=流水清单.往来单位 AND 较新.商品编号=流水清单.商品编号 AND 较新.单据属性=流水清单.单据属性 AND 较新.作为单价参考=True AND 较新.是否上账=True AND (较新.日期>流水清单.日期 OR (较新.日期=流水清单.日期 AND 较新.编号>流水清单.编号)));

-- The posting check of purchase returns and sales issues: per lot of the scratch rows, the
-- quantity asked for and the posted stock. A lot without any posted row holds 0, never Null, so
-- that a request for it is refused.
Create View 单据临时检查查询 As SELECT 单据临时检查表.流水号, Sum(单据临时检查表.数量) AS 数量之合计, Nz((SELECT Sum(流水清单.数量) FROM 流水清单 WHERE 流水清单.流水号=单据临时检查表.流水号 AND 流水清单.是否上账=True), 0) AS 库存数量 FROM 单据临时检查表 GROUP BY 单据临时检查表.流水号;

-- The posting check of sales returns: per lot of the scratch rows and per partner, the quantity
-- asked for and what that partner bought from the lot in posted sales issues less what he has
-- already returned in posted sales returns. Every partner has a row for every lot, so a lot he
-- never bought from holds 0 and is refused.
Create View 单据临时检查查询_退回 As SELECT 需求.流水号, 需求.数量之合计, Nz((SELECT Sum(0-流水清单.数量) FROM 流水清单 WHERE 流水清单.流水号=需求.流水号 AND 流水清单.往来单位=往来单位信息.往来单位编号 AND (流水清单.单据属性=3 OR 流水清单.单据属性=4) AND 流水清单.是否上账=True), 0) AS 可退数量之合计, 往来单位信息.往来单位编号 AS 往来单位 FROM (SELECT 单据临时检查表.流水号, Sum(单据临时检查表.数量) AS 数量之合计 FROM 单据临时检查表 GROUP BY 单据临时检查表.流水号) AS 需求, 往来单位信息;

-- The stock rows of the items a partner has posted business with: every column of
-- 库存数量_商品信息 in its order (its "*" follows the columns KovraPrep gives it), then 往来单位.
Create View 指定往来单位商品库存查询 As SELECT 库存数量_商品信息.*, 往来单位商品.往来单位 FROM 库存数量_商品信息 INNER JOIN (SELECT DISTINCT 流水清单.商品编号, 流水清单.往来单位 FROM 流水清单 WHERE 流水清单.是否上账=True) AS 往来单位商品 ON 库存数量_商品信息.商品编号=往来单位商品.商品编号;
