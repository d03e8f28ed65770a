-- The tables of a Kovra database, in native SQLite. Column order matters: 商品信息 takes
-- user-defined columns from its fourth column on, 流水清单 from its fourteenth.
--
-- Declared types carry Jet's names, so the engine reports their ADO types: LONG, CURRENCY,
-- DOUBLE, DATETIME, YESNO, TEXT, MEMO (as LONGTEXT, which keeps text affinity in SQLite).
-- Numbers the database assigns are INTEGER PRIMARY KEY AUTOINCREMENT: SQLite's counter,
-- reported as a long integer, never reused and kept by compaction.
-- Storage: booleans -1/0, dates 'yyyy-mm-dd hh:mm:ss', currency rounded to four decimals.
-- Texts compare without regard to case, as Jet compares them.

CREATE TABLE 商品信息 (
    商品编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    商品名称 TEXT COLLATE NOCASE,
    计量单位 TEXT COLLATE NOCASE,
    商品简称 TEXT COLLATE NOCASE,
    条形码 TEXT COLLATE NOCASE,
    商品助记码 TEXT COLLATE NOCASE
);

CREATE TABLE 往来单位信息 (
    往来单位编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    往来单位名称 TEXT COLLATE NOCASE,
    往来单位简称 TEXT COLLATE NOCASE,
    作为供货商 YESNO NOT NULL DEFAULT 0,
    作为客户 YESNO NOT NULL DEFAULT 0,
    往来单位名称助记码 TEXT COLLATE NOCASE,
    往来单位简称助记码 TEXT COLLATE NOCASE,
    往来单位助记码 TEXT COLLATE NOCASE
);

CREATE TABLE 用户信息表 (
    用户编号 LONG NOT NULL PRIMARY KEY,
    用户姓名 TEXT COLLATE NOCASE,
    性别 TEXT COLLATE NOCASE,
    出身日期 DATETIME,
    身份证号码 TEXT COLLATE NOCASE,
    入职日期 DATETIME,
    职位 TEXT COLLATE NOCASE,
    移动电话 TEXT COLLATE NOCASE,
    家庭电话 TEXT COLLATE NOCASE,
    用户名助记码 TEXT COLLATE NOCASE,
    职位助记码 TEXT COLLATE NOCASE,
    密码 TEXT
);

CREATE TABLE 流水清单 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    流水号 LONG,
    是否上账 YESNO NOT NULL DEFAULT 0,
    是否作废 YESNO NOT NULL DEFAULT 0,
    单据编号 TEXT COLLATE NOCASE,
    日期 DATETIME,
    往来单位 LONG,
    单据属性 LONG,
    商品编号 LONG,
    数量 CURRENCY DEFAULT 0,
    单价 CURRENCY DEFAULT 0,
    作为单价参考 YESNO NOT NULL DEFAULT 0,
    制单人 LONG
);

CREATE TABLE 流水清单_流水属性 (
    属性编号 LONG NOT NULL PRIMARY KEY,
    单据类型 TEXT COLLATE NOCASE
);

CREATE TABLE 单据附加信息表 (
    单据编号 TEXT COLLATE NOCASE,
    备注 TEXT COLLATE NOCASE
);

CREATE TABLE 单据临时检查表 (
    流水号 LONG,
    数量 CURRENCY DEFAULT 0
);

CREATE TABLE 参数设置表 (
    公司名称 TEXT COLLATE NOCASE
);

CREATE TABLE 压缩记录 (
    上次压缩日期 DATETIME
);

CREATE TABLE 用户权限设置表 (
    用户编号 LONG NOT NULL,
    权限编号 LONG NOT NULL,
    权限值 YESNO NOT NULL DEFAULT 0
);

CREATE TABLE 权限名称表 (
    权限编号 LONG NOT NULL PRIMARY KEY,
    权限名称 TEXT COLLATE NOCASE,
    作为母权限 YESNO NOT NULL DEFAULT 0,
    母权限 LONG,
    权限顺序 LONG
);

CREATE TABLE 权限模板表 (
    模板名称 TEXT COLLATE NOCASE,
    权限编号 LONG,
    权限值 YESNO NOT NULL DEFAULT 0
);

CREATE TABLE WINPY (
    [Asc] LONG,
    id LONG
);

-- The lookups the program makes one row at a time. The ledger's other indexes are in indexes.sql.
CREATE INDEX 流水清单_商品编号 ON 流水清单 (商品编号);
CREATE UNIQUE INDEX 单据附加信息表_单据编号 ON 单据附加信息表 (单据编号);
CREATE INDEX 单据临时检查表_流水号 ON 单据临时检查表 (流水号);
CREATE UNIQUE INDEX 用户权限设置表_用户_权限 ON 用户权限设置表 (用户编号, 权限编号);
CREATE UNIQUE INDEX 权限模板表_模板_权限 ON 权限模板表 (模板名称, 权限编号);
CREATE INDEX 往来单位信息_名称 ON 往来单位信息 (往来单位名称);
CREATE INDEX WINPY_Asc ON WINPY ([Asc]);
