#pragma once

// The SQL texts of the master-data lists and editors. A key is always a number the program read
// from the database; a text an operator typed is always a bound value ("?").

#include "shell/SqlTextList.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra::sql {

// Items.
inline const QString ItemTitle = QStringLiteral("select * from 商品信息 where 1=2");
inline const QString ItemRefreshHead = QStringLiteral("select * from 商品信息 where 1=1 ");
inline const QString ItemOrderBy = QStringLiteral(" ORDER BY 商品编号 ");
inline const QString ItemDeleteHead = QStringLiteral("Select * From 商品信息 Where 商品编号 = ");
inline const QString ItemColumns = QStringLiteral("select * from 商品信息");
inline const QString ItemLoadHead = QStringLiteral("SELECT * From 商品信息 Where 商品编号=");
inline const QString ItemAdd = QStringLiteral("select * from 商品信息 where 1=2");
inline const QString ItemEditHead = QStringLiteral("select * from 商品信息 where 商品编号=");
inline const QString ItemBatch = QStringLiteral("SELECT * From 商品信息 ");
inline const QString ItemCombinedHead = QStringLiteral("select 商品助记码 from 商品信息 where 商品编号=");
inline const QString ItemLastKey = QStringLiteral("select Max(商品编号) from 商品信息");
inline const QString ItemKeyHead = QStringLiteral("select 商品编号 from 商品信息 where 商品编号=");
inline const QString ItemDocuments = QStringLiteral("select distinct 单据编号 from 流水清单 where 商品编号=?");

// Partners.
inline const QString PartnerTitle = QStringLiteral("select * from 往来单位信息 where 1=2");
inline const QString PartnerRefreshHead = QStringLiteral("select * from 往来单位信息 where 1=1 ");
inline const QString PartnerKindsOpen = QStringLiteral(" and ( 1=2 ");
inline const QString PartnerKindSupplier = QStringLiteral(" or 作为供货商=-1 ");
inline const QString PartnerKindCustomer = QStringLiteral(" or 作为客户=-1 ");
inline const QString PartnerKindsClose = QStringLiteral(")");
inline const QString PartnerOrderBy = QStringLiteral(" ORDER BY 往来单位编号 ");
inline const QString PartnerDeleteHead = QStringLiteral("Select * From 往来单位信息 Where 往来单位编号 = ");
inline const QString PartnerColumns = QStringLiteral("select * from 往来单位信息");
inline const QString PartnerLoadHead = QStringLiteral("SELECT * From 往来单位信息 Where 往来单位编号=");
inline const QString PartnerAdd = QStringLiteral("select * from 往来单位信息 where 1=2");
inline const QString PartnerEditHead = QStringLiteral("select * from 往来单位信息 where 往来单位编号=");
inline const QString PartnerBatch = QStringLiteral("SELECT * From 往来单位信息 ");
inline const QString PartnerCombinedHead
    = QStringLiteral("select 往来单位助记码 from 往来单位信息 where 往来单位编号=");
inline const QString PartnerLastKey = QStringLiteral("select Max(往来单位编号) from 往来单位信息");
inline const QString PartnerKeyHead = QStringLiteral("select 往来单位编号 from 往来单位信息 where 往来单位编号=");
inline const QString PartnerDocuments = QStringLiteral("select distinct 单据编号 from 流水清单 where 往来单位=?");
inline const QString PartnerSameName = QStringLiteral("select 往来单位编号 from 往来单位信息 where 往来单位名称=?");
inline const QString PartnerSameNameOther
    = QStringLiteral("select 往来单位编号 from 往来单位信息 where 往来单位名称=? and 往来单位编号<>?");

// Users. The list names every column but the password, read from the table's columns.
inline const QString UserTable = QStringLiteral("用户信息表");
inline const QString UserPasswordColumn = QStringLiteral("密码");
inline const QString UserColumns = QStringLiteral("select * from 用户信息表");
inline const QString UserWhereNone = QStringLiteral(" where 1=2");
inline const QString UserWhereAll = QStringLiteral(" where 1=1 ");
inline const QString UserOrderBy = QStringLiteral(" ORDER BY 用户编号 ");
inline const QString UserDeleteHead = QStringLiteral("Select * From 用户信息表 Where 用户编号 = ");
inline const QString UserPowersDeleteHead = QStringLiteral("Select * From 用户权限设置表 Where 用户编号 = ");
inline const QString UserPowersKeyHead = QStringLiteral("select 用户编号 from 用户权限设置表 where 用户编号=");
inline const QString UserLoadHead = QStringLiteral("SELECT * from 用户信息表 Where 用户编号=");
inline const QString UserAdd = QStringLiteral(
    "select 用户编号,用户姓名,性别,出身日期,身份证号码,入职日期,职位,移动电话,家庭电话,用户名助记码,职位助记码 from "
    "用户信息表 "
    "where 1=2");
inline const QString UserEditHead = QStringLiteral(
    "select 用户编号,用户姓名,性别,出身日期,身份证号码,入职日期,职位,移动电话,家庭电话,用户名助记码,职位助记码 from "
    "用户信息表 "
    "where 用户编号=");
inline const QString UserLastKey = QStringLiteral("select Max(用户编号) from 用户信息表");
inline const QString UserKeyHead = QStringLiteral("select 用户编号 from 用户信息表 where 用户编号=");
inline const QString UserDocuments = QStringLiteral("select distinct 单据编号 from 流水清单 where 制单人=?");

// "select <every column of the user table but 密码> from 用户信息表": the list's head.
QString userListHead(const QStringList &tableColumns);

// The import's writes, over columns read from the table: "insert into [T] ([a],[b]) values (?,?)"
// (with `rows` rows of values) and "update [T] set [a]=?,[b]=? where [key]=?".
QString importInsert(const QString &table, const QStringList &columns, int rows = 1);
QString importUpdate(const QString &table, const QStringList &columns, const QString &keyColumn);

// Every text above as the lists and editors complete it, on the demo shop: item 3, partner 7
// (东街便利店), user 2, and a quick-filter addition as the filter grid makes one.
inline std::vector<SqlTextEntry> masterDataSqlTexts()
{
    const QString item = QStringLiteral("3");
    const QString partner = QStringLiteral("7");
    const QString user = QStringLiteral("2");
    // The editors read a table's columns through its text with this tail.
    const QString noRow = QStringLiteral(" where 1=2");
    // userListHead puts together the table's columns but UserPasswordColumn, and UserTable.
    const QString userHead = userListHead(
        {QStringLiteral("用户编号"), QStringLiteral("用户姓名"), UserPasswordColumn, QStringLiteral("职位")});
    return {
        {.name = "ItemTitle", .text = ItemTitle},
        {.name = "ItemRefresh",
            .text = ItemRefreshHead,
            .completion = QStringLiteral(" and ([商品名称] like '%可乐%')") + ItemOrderBy},
        {.name = "ItemDelete", .text = ItemDeleteHead, .completion = item, .writes = true},
        {.name = "ItemColumns", .text = ItemColumns, .completion = noRow},
        {.name = "ItemLoad", .text = ItemLoadHead, .completion = item, .writes = true},
        {.name = "ItemAdd", .text = ItemAdd, .writes = true},
        {.name = "ItemEdit", .text = ItemEditHead, .completion = item, .writes = true},
        {.name = "ItemBatch", .text = ItemBatch, .writes = true},
        {.name = "ItemCombined", .text = ItemCombinedHead, .completion = item},
        {.name = "ItemLastKey", .text = ItemLastKey},
        {.name = "ItemKey", .text = ItemKeyHead, .completion = item},
        {.name = "ItemDocuments", .text = ItemDocuments, .params = {3}},

        {.name = "PartnerTitle", .text = PartnerTitle},
        {.name = "PartnerRefreshBothKinds",
            .text = PartnerRefreshHead,
            .completion = PartnerKindsOpen + PartnerKindSupplier + PartnerKindCustomer + PartnerKindsClose
                + QStringLiteral(" and ([往来单位名称] like '%便利%')") + PartnerOrderBy},
        {.name = "PartnerRefreshNoKind",
            .text = PartnerRefreshHead,
            .completion = PartnerKindsOpen + PartnerKindsClose + PartnerOrderBy},
        {.name = "PartnerDelete", .text = PartnerDeleteHead, .completion = partner, .writes = true},
        {.name = "PartnerColumns", .text = PartnerColumns, .completion = noRow},
        {.name = "PartnerLoad", .text = PartnerLoadHead, .completion = partner, .writes = true},
        {.name = "PartnerAdd", .text = PartnerAdd, .writes = true},
        {.name = "PartnerEdit", .text = PartnerEditHead, .completion = partner, .writes = true},
        {.name = "PartnerBatch", .text = PartnerBatch, .writes = true},
        {.name = "PartnerCombined", .text = PartnerCombinedHead, .completion = partner},
        {.name = "PartnerLastKey", .text = PartnerLastKey},
        {.name = "PartnerKey", .text = PartnerKeyHead, .completion = partner},
        {.name = "PartnerDocuments", .text = PartnerDocuments, .params = {7}},
        {.name = "PartnerSameName", .text = PartnerSameName, .params = {QStringLiteral("东街便利店")}},
        {.name = "PartnerSameNameOther", .text = PartnerSameNameOther, .params = {QStringLiteral("东街便利店"), 7}},

        {.name = "UserColumns", .text = UserColumns, .completion = noRow},
        {.name = "UserListTitle", .text = userHead + UserWhereNone},
        {.name = "UserListRefresh",
            .text = userHead + UserWhereAll,
            .completion = QStringLiteral(" and ([用户姓名] like '%王%')") + UserOrderBy},
        {.name = "UserDelete", .text = UserDeleteHead, .completion = user, .writes = true},
        {.name = "UserPowersDelete", .text = UserPowersDeleteHead, .completion = user, .writes = true},
        {.name = "UserPowersKey", .text = UserPowersKeyHead, .completion = user},
        {.name = "UserLoad", .text = UserLoadHead, .completion = user},
        {.name = "UserAdd", .text = UserAdd, .writes = true},
        {.name = "UserEdit", .text = UserEditHead, .completion = user, .writes = true},
        {.name = "UserLastKey", .text = UserLastKey},
        {.name = "UserKey", .text = UserKeyHead, .completion = user},
        {.name = "UserDocuments", .text = UserDocuments, .params = {2}},

        {.name = "ImportItemInsert",
            .text
            = importInsert(QStringLiteral("商品信息"), {QStringLiteral("商品名称"), QStringLiteral("计量单位")}, 2),
            .params = {QStringLiteral("雪碧"), QStringLiteral("瓶"), QStringLiteral("芬达"), QStringLiteral("瓶")},
            .writes = true},
        {.name = "ImportPartnerUpdate",
            .text = importUpdate(QStringLiteral("往来单位信息"),
                {QStringLiteral("往来单位简称"), QStringLiteral("作为客户")}, QStringLiteral("往来单位编号")),
            .params = {QStringLiteral("东街"), -1, 7},
            .writes = true},
    };
}

} // namespace kovra::sql
