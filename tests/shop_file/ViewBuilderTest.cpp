#include "shop_file/ViewBuilder.h"

#include "ShopFixture.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace kovra::shop_file;

namespace {

const QStringList ItemFixed = {"商品编号", "商品名称", "计量单位"};
const QStringList LedgerFixed = {"编号", "流水号", "是否上账", "是否作废", "单据编号", "日期", "往来单位", "单据属性",
    "商品编号", "数量", "单价", "作为单价参考", "制单人"};

const ViewDefinition &viewNamed(const std::vector<ViewDefinition> &views, const QString &name)
{
    for (const auto &v : views) {
        if (v.name == name) {
            return v;
        }
    }
    throw std::runtime_error("no such view");
}

// Every list non-empty, with the mnemonic word in different places of the names.
ExtraColumnLists allLists()
{
    return formExtraColumnLists(
        ItemFixed + QStringList {"规格", "商品助记码", "产地"}, LedgerFixed + QStringList {"批号", "助记码备注"});
}

} // namespace

TEST(ExtraColumnLists, SplitsByTableOrderAndMnemonicWordAnywhere)
{
    const auto lists = formExtraColumnLists(ItemFixed + QStringList {"规格", "规格助记码", "商品简称", "助记码备注"},
        LedgerFixed + QStringList {"批号助记码", "批号"});
    EXPECT_EQ(lists.I, (QStringList {"规格", "商品简称"}));
    EXPECT_EQ(lists.IM, (QStringList {"规格助记码", "助记码备注"}));
    EXPECT_EQ(lists.L, (QStringList {"批号"}));
    EXPECT_EQ(lists.LM, (QStringList {"批号助记码"}));
}

TEST(ExtraColumnLists, FixedColumnsOnlyGiveEmptyLists)
{
    const auto lists = formExtraColumnLists(ItemFixed, LedgerFixed);
    EXPECT_TRUE(lists.I.isEmpty() && lists.IM.isEmpty() && lists.L.isEmpty() && lists.LM.isEmpty());
}

TEST(ViewTexts, StockWithItemsMatchesTheDocumentedSelectList)
{
    const auto lists = formExtraColumnLists(ItemFixed + QStringList {"商品简称", "商品助记码"}, LedgerFixed);
    const auto views = buildViews(lists);
    EXPECT_EQ(viewNamed(views, "库存数量_商品信息").text,
        "SELECT 库存数量.流水号, 库存数量.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.商品简称, "
        "库存数量.库存数量, 商品信息.商品助记码 FROM 商品信息 RIGHT JOIN 库存数量 ON 商品信息.商品编号 = "
        "库存数量.商品编号");
}

TEST(ViewTexts, FullTextsWithAllFourLists)
{
    const auto views = buildViews(allLists());
    ASSERT_EQ(views.size(), 10u);
    EXPECT_EQ(views[0].createStatement(),
        "Create View 库存数量_辅助 As SELECT 流水清单.流水号, 流水清单.商品编号, 流水清单.批号, "
        "流水清单.助记码备注, Sum(流水清单.数量) AS 库存数量 FROM 流水清单 WHERE 流水清单.是否上账=True GROUP BY "
        "流水清单.流水号, 流水清单.商品编号, 流水清单.批号, 流水清单.助记码备注");
    EXPECT_EQ(views[1].text,
        "SELECT 库存数量_辅助.流水号, 商品信息.商品编号, 库存数量_辅助.批号, 库存数量_辅助.助记码备注, "
        "库存数量_辅助.库存数量 FROM 库存数量_辅助 RIGHT JOIN 商品信息 ON 库存数量_辅助.商品编号 = "
        "商品信息.商品编号");
    EXPECT_EQ(views[2].text,
        "SELECT 库存数量.流水号, 库存数量.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, "
        "商品信息.产地, 库存数量.批号, 库存数量.库存数量, 流水号成本来源查询.单价 AS 成本单价, "
        "[库存数量]*[流水号成本来源查询].[单价] AS 成本金额, 往来单位信息.往来单位简称 AS 供货商, "
        "往来单位信息.往来单位简称助记码 AS 供货商助记码, 商品信息.商品助记码, 库存数量.助记码备注 FROM ((商品信息 "
        "RIGHT JOIN 库存数量 ON 商品信息.商品编号 = 库存数量.商品编号) LEFT JOIN 流水号成本来源查询 ON "
        "库存数量.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 ON 流水号成本来源查询.往来单位 = "
        "往来单位信息.往来单位编号 ");
    EXPECT_EQ(views[4].text,
        "SELECT 流水清单.流水号, 流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, "
        "商品信息.规格, 商品信息.产地, 流水清单.批号, Abs([流水清单].[数量]) AS 数量, 流水清单.单价, "
        "[数量]*[单价] AS 金额, 流水清单.单据编号, 流水清单.编号 FROM 流水清单 LEFT JOIN 商品信息 ON "
        "流水清单.商品编号 = 商品信息.商品编号");
    EXPECT_EQ(views[5].text,
        "SELECT 流水清单.流水号, 流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, "
        "商品信息.产地, 流水清单.批号, Sum(流水清单.数量) AS 可退数量, 流水号成本来源查询.单价, 商品信息.商品助记码, "
        "流水清单.助记码备注, 流水号成本来源查询.往来单位 FROM 流水号成本来源查询 INNER JOIN (商品信息 INNER JOIN "
        "流水清单 ON 商品信息.商品编号 = 流水清单.商品编号) ON 流水号成本来源查询.流水号 = 流水清单.流水号 GROUP BY "
        "流水清单.流水号, 流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, 商品信息.产地, "
        "流水清单.批号, 流水号成本来源查询.单价, 商品信息.商品助记码, 流水清单.助记码备注, "
        "流水号成本来源查询.往来单位, "
        "流水清单.是否上账 HAVING (((Sum(流水清单.数量))<>0) AND ((流水清单.是否上账)=True))");
    EXPECT_EQ(views[6].text,
        "SELECT 流水清单.流水号, 流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, "
        "商品信息.产地, 流水清单.批号, Sum(0-[数量]) AS 可退数量, 流水清单.单价, 商品信息.商品助记码, "
        "流水清单.助记码备注, 流水清单.往来单位 FROM 商品信息 INNER JOIN 流水清单 ON 商品信息.商品编号 = "
        "流水清单.商品编号 WHERE (((流水清单.单据属性)=3 Or (流水清单.单据属性)=4)) GROUP BY 流水清单.流水号, "
        "流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, 商品信息.产地, 流水清单.批号, "
        "流水清单.单价, 商品信息.商品助记码, 流水清单.助记码备注, 流水清单.往来单位, 流水清单.是否上账 HAVING "
        "(((Sum(0-[数量]))<>0) AND ((流水清单.是否上账)=True))");
    EXPECT_EQ(views[8].text,
        "SELECT 流水清单.编号, 流水清单_流水属性.单据类型, 流水清单.流水号, 流水清单.单据编号, 流水清单.日期, "
        "往来单位信息.往来单位简称, 商品信息.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, "
        "商品信息.产地, 流水清单.数量, 流水清单.单价, [流水清单.数量]*[流水清单.单价] AS 金额, 流水清单.批号, "
        "流水清单.助记码备注, 商品信息.商品助记码, 往来单位信息.往来单位简称助记码, 流水清单.是否上账, "
        "流水清单.是否作废 FROM ((流水清单 LEFT JOIN 流水清单_流水属性 ON 流水清单.单据属性 = "
        "流水清单_流水属性.属性编号) LEFT JOIN 商品信息 ON 流水清单.商品编号 = 商品信息.商品编号) LEFT JOIN "
        "往来单位信息 ON 流水清单.往来单位 = 往来单位信息.往来单位编号 WHERE (((流水清单.是否上账)=True) AND "
        "((流水清单.是否作废)=False)) ");
    EXPECT_EQ(views[9].text,
        "SELECT 流水清单.编号, 流水清单_流水属性.单据类型, 流水清单.流水号, 流水清单.单据编号, 流水清单.日期, "
        "往来单位信息.往来单位简称, 商品信息.商品编号, 商品信息.商品名称, 商品信息.计量单位, 商品信息.规格, "
        "商品信息.产地, 流水清单.数量, 流水清单.单价, [流水清单.数量]*[流水清单.单价] AS 金额, 流水清单.批号, "
        "流水号成本来源查询.单价 AS 成本单价, [流水清单.数量]*[流水号成本来源查询].[单价] AS 成本金额, "
        "往来单位信息_1.往来单位简称 AS 供货商, 流水清单.助记码备注, 商品信息.商品助记码, "
        "往来单位信息.往来单位简称助记码, 流水清单.是否上账, 流水清单.是否作废, 往来单位信息_1.往来单位简称助记码 AS "
        "供货商助记码 FROM ((((流水清单 LEFT JOIN 流水清单_流水属性 ON 流水清单.单据属性 = "
        "流水清单_流水属性.属性编号) LEFT JOIN 商品信息 ON 流水清单.商品编号 = 商品信息.商品编号) LEFT JOIN "
        "流水号成本来源查询 ON 流水清单.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 AS 往来单位信息_1 "
        "ON 流水号成本来源查询.往来单位 = 往来单位信息_1.往来单位编号) LEFT JOIN 往来单位信息 ON 流水清单.往来单位 = "
        "往来单位信息.往来单位编号 WHERE (((流水清单.是否上账)=True) AND ((流水清单.是否作废)=False)) ");
}

TEST(ViewTexts, EmptyListsLeaveNoStraySeparators)
{
    for (const auto &view : buildViews(formExtraColumnLists(ItemFixed, LedgerFixed))) {
        SCOPED_TRACE(view.name.toStdString());
        EXPECT_FALSE(view.text.contains(", ,")) << view.text.toStdString();
        EXPECT_FALSE(view.text.contains(",  ")) << view.text.toStdString();
        EXPECT_FALSE(view.text.contains(", FROM")) << view.text.toStdString();
        EXPECT_FALSE(view.text.contains(", HAVING")) << view.text.toStdString();
        EXPECT_FALSE(view.text.contains("SELECT ,")) << view.text.toStdString();
        EXPECT_FALSE(view.text.contains("BY ,")) << view.text.toStdString();
    }
}

TEST(ViewTexts, NamesThatAreNotPlainIdentifiersAreBracketedOrRefused)
{
    EXPECT_EQ(qualified({"规格", "规格 型号", "2号", "Order", "true", "Size"}, "商品信息"),
        (QStringList {"商品信息.规格", "商品信息.[规格 型号]", "商品信息.[2号]", "商品信息.[Order]", "商品信息.[true]",
            "商品信息.Size"}));
    EXPECT_THROW(qualified({"a]) FROM x --"}, "商品信息"), UnusableColumnName);
    EXPECT_THROW(qualified({"   "}, "商品信息"), UnusableColumnName);
}

// The engine's tests run the ten views from the golden file, so it must stay what the builder makes
// for the tables of a new shop, on either backend.
class NewShopViews : public kovra::test::BackendShopFixture<kovra::test::Backend> { };
KOVRA_ON_BOTH_BACKENDS(NewShopViews);

TEST_P(NewShopViews, BuilderMakesTheGoldenFileStatementForStatement)
{
    const auto views = buildViews(formExtraColumnLists(columns("商品信息"), columns("流水清单")));
    const QStringList golden = kovra::test::scriptStatements(kovra::test::TenViewsScript);
    ASSERT_EQ(views.size(), std::size_t(golden.size()));
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i].createStatement().toStdString(), golden[qsizetype(i)].toStdString()) << "view " << i;
    }
}
