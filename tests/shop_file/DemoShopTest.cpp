// The demo shop through the views, against figures worked out by hand from its documents.
#include "shop_file/DemoShop.h"
#include "ShopFixture.h"
#include "users/PasswordHash.h"
#include "users/PowerSetLogic.h"

#include "ClsDBFunction.h"
#include "RecordingPlatform.h"

using namespace kovra;
using kovra::test::BackendShopFixture;

namespace {

const QDate DemoToday(2024, 3, 15);

// The same figures from a shop file and from a shop on a database server.
class DemoShop : public BackendShopFixture<test::Backend> {
protected:
    void SetUp() override
    {
        BackendShopFixture::SetUp();
        if (IsSkipped())
            return;
        shop_file::addDemoShop(*db, {"mgr-pass", "sales-pass", "buyer-pass"}, DemoToday);
        shop_file::rebuildViews(*db);
    }
};

using Rows = std::vector<QStringList>;

KOVRA_ON_BOTH_BACKENDS(DemoShop);

} // namespace

TEST_P(DemoShop, StockPerLotCountsOnlyPostedRows)
{
    // lot: receipts less posted returns and sales plus posted sales returns; drafts and void
    // documents (lots 32 to 34, the draft sale from lot 5, the void sale from lot 8) leave no trace.
    const Rows expected = {
        {"1", "3", "可口可乐", "瓶", "25"},
        {"2", "4", "雪碧", "瓶", "70"},
        {"3", "2", "农夫山泉矿泉水", "瓶", "110"},
        {"4", "5", "王老吉凉茶", "罐", "60"},
        {"5", "6", "青岛啤酒", "瓶", "48"},
        {"6", "7", "金龙鱼食用油", "桶", "15"},
        {"7", "8", "五常大米", "袋", "20"},
        {"8", "9", "香满园面粉", "袋", "25"},
        {"9", "10", "海天酱油", "瓶", "30"},
        {"10", "11", "恒顺香醋", "瓶", "30"},
        {"11", "12", "太太乐鸡精", "袋", "44"},
        {"12", "13", "中盐加碘精制盐", "袋", "80"},
        {"13", "14", "白砂糖", "袋", "32"},
        {"14", "1", "康师傅红烧牛肉面", "袋", "80"},
        {"15", "15", "双汇火腿肠", "根", "150"},
        {"16", "16", "奥利奥饼干", "盒", "50"},
        {"17", "17", "德芙巧克力", "块", "60"},
        {"18", "18", "伊利纯牛奶", "箱", "16"},
        {"19", "19", "蒙牛酸奶", "杯", "48"},
        {"20", "20", "旺旺雪饼", "包", "40"},
        {"21", "21", "洽洽香瓜子", "袋", "40"},
        {"22", "22", "乐事薯片", "袋", "80"},
        {"23", "23", "清风抽纸", "提", "20"},
        {"24", "24", "舒肤佳香皂", "块", "60"},
        {"25", "25", "高露洁牙膏", "支", "40"},
        {"26", "26", "海飞丝洗发水", "瓶", "24"},
        {"27", "27", "立白洗衣粉", "袋", "30"},
        {"28", "28", "南孚电池", "节", "60"},
        {"29", "29", "晨光中性笔", "支", "150"},
        {"30", "30", "得力笔记本", "本", "70"},
        {"31", "3", "可口可乐", "瓶", "50"},
    };
    // The stock view's own query text.
    EXPECT_EQ(pick("select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 ",
                  {"流水号", "商品编号", "商品名称", "计量单位", "库存数量"}),
        expected);
    EXPECT_EQ(scalar("select count(*) from 库存数量_商品信息 where 库存数量 is null"), "0");
}

TEST_P(DemoShop, StockWithCostNamesTheSupplierAndCostOfEachLot)
{
    EXPECT_EQ(
        rows("select 流水号, 库存数量, 成本单价, 成本金额, 供货商 from 库存数量_商品信息_成本信息 where 流水号 in "
             "(1, 6, 31) order by 流水号"),
        (Rows {{"1", "25", "2.2", "55", "顺通饮料"}, {"6", "15", "58", "870", "金丰粮油"},
            {"31", "50", "2.15", "107.5", "顺通饮料"}}));
}

TEST_P(DemoShop, ReturnableQuantitiesPerCustomerAndSupplier)
{
    // The stock panel's query texts of sales returns and purchase returns.
    // 东街便利 bought 30 of lot 1 and 60 of lot 15 and returned 5 and 10 of them.
    EXPECT_EQ(pick("select * from 可退回项目查询 where 往来单位=7  ORDER BY 商品编号 ",
                  {"流水号", "商品名称", "可退数量", "单价"}),
        (Rows {{"1", "可口可乐", "25", "3"}, {"3", "农夫山泉矿泉水", "50", "1.5"},
            {"14", "康师傅红烧牛肉面", "40", "3.5"}, {"15", "双汇火腿肠", "50", "1.8"}}));
    // The draft return of 幸福里超市 does not count yet.
    EXPECT_EQ(scalar("select 可退数量 from 可退回项目查询 where 往来单位=10 and 流水号=21"), "20");
    // What is left of the lots bought from 顺通饮料, at their purchase price.
    EXPECT_EQ(pick("select * from 可退出项目查询 where 往来单位=1  ORDER BY 商品编号 ",
                  {"流水号", "商品编号", "可退数量", "单价"}),
        (Rows {{"1", "3", "25", "2.2"}, {"2", "4", "70", "2.1"}, {"3", "2", "110", "1.1"}, {"4", "5", "60", "3"},
            {"5", "6", "48", "3.5"}, {"31", "3", "50", "2.15"}}));
    EXPECT_EQ(columns("可退出项目查询"),
        (QStringList {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "可退数量", "单价",
            "商品助记码", "往来单位"}));
}

TEST_P(DemoShop, EveryKindHasPostedUnpostedAndVoidDocuments)
{
    EXPECT_EQ(
        rows("select 单据属性, 是否上账, 是否作废, count(*) from (select distinct 单据属性, 是否上账, 是否作废, "
             "单据编号 from 流水清单) group by 单据属性, 是否上账, 是否作废 order by 单据属性, 是否上账, 是否作废"),
        (Rows {{"1", "True", "False", "6"}, {"1", "False", "True", "1"}, {"1", "False", "False", "1"},
            {"2", "True", "False", "1"}, {"2", "False", "True", "1"}, {"2", "False", "False", "1"},
            {"3", "True", "False", "5"}, {"3", "False", "True", "1"}, {"3", "False", "False", "1"},
            {"4", "True", "False", "1"}, {"4", "False", "True", "1"}, {"4", "False", "False", "1"}}));
}

TEST_P(DemoShop, LedgerViewsShowPostedDocumentsOnly)
{
    // Posted lines: receipts 5+8+9+5+3+1, one purchase return, sales 4+4+3+5+2, two sales returns.
    EXPECT_EQ(scalar("select count(*) from 流水查询"), "52");
    EXPECT_EQ(rows("select 单据类型, count(*) from 流水查询 group by 单据类型 order by 单据类型"),
        (Rows {{"购进", "31"}, {"退出", "1"}, {"退回", "2"}, {"销售", "18"}}));
    EXPECT_EQ(scalar("select Sum(金额) from 流水查询_价格 where 单据类型='销售'"), "-2638");
    EXPECT_EQ(rows("select 数量, 单价, 金额, 成本单价, 成本金额, 供货商, 往来单位简称 from 流水查询_价格_成本 where "
                   "单据编号='销售2024-03-05-0001' and 流水号=1"),
        (Rows {{"-30", "3", "-90", "2.2", "-66", "顺通饮料", "东街便利"}}));
}

TEST_P(DemoShop, DocumentLinesShowQuantitiesAndAmountsAsPositive)
{
    // The document screen's query: quantities and amounts of a sales issue read as entered. (It
    // names no order, which a server then chooses for itself.)
    EXPECT_EQ(pick("select 流水号, 商品名称, 数量, 单价, 金额 from 交易单据查询 where 单据编号 = '销售2024-03-05-0001'",
                  {"流水号", "商品名称", "数量", "单价", "金额"}),
        (Rows {{"1", "可口可乐", "30", "3", "90"}, {"3", "农夫山泉矿泉水", "50", "1.5", "75"},
            {"14", "康师傅红烧牛肉面", "40", "3.5", "140"}, {"15", "双汇火腿肠", "60", "1.8", "108"}}));
    EXPECT_EQ(scalar("select 备注 from 单据附加信息表 where 单据编号='销售2024-03-05-0001'"), "");
    EXPECT_EQ(scalar("select 备注 from 单据附加信息表 where 单据编号='采购2024-03-03-0001'"), "开学季备货");
}

TEST_P(DemoShop, MasterDataCarriesMnemonicsAndUsersTheirPermissions)
{
    EXPECT_EQ(scalar("select count(*) from 商品信息"), "30");
    EXPECT_EQ(scalar("select 商品助记码 from 商品信息 where 商品名称='可口可乐'"), "可口可乐|可乐|kkkn|kn");
    EXPECT_EQ(scalar("select 往来单位简称助记码 from 往来单位信息 where 往来单位简称='李记早餐'"), "李记早餐|njzc");
    EXPECT_EQ(rows("select count(*) from 往来单位信息 where 作为供货商=-1 union all select count(*) from 往来单位信息 "
                   "where 作为客户=-1"),
        (Rows {{"6"}, {"5"}}));
    EXPECT_EQ(rows("select 用户编号, 用户姓名, 用户名助记码 from 用户信息表 order by 用户编号"),
        (Rows {{"1", "管理员", "管理员|gny"}, {"2", "王芳", "王芳|wf"}, {"3", "刘强", "刘强|nq"}}));
    // The passwords are kept only as salted hashes, which the login's check accepts.
    const Rows stored = rows("select 密码 from 用户信息表 order by 用户编号");
    ASSERT_EQ(stored.size(), 3u);
    const QString typed[] = {"mgr-pass", "sales-pass", "buyer-pass"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isPasswordHash(stored[i][0])) << stored[i][0].toStdString();
        EXPECT_TRUE(passwordMatches(typed[i], stored[i][0]));
        EXPECT_FALSE(passwordMatches(typed[(i + 1) % 3], stored[i][0]));
    }
    // Both may log in (72); the salesman may not see costs (50), the buyer may.
    EXPECT_EQ(rows("select 用户编号 from 用户权限设置表 where 权限编号=72 and 权限值=-1 order by 用户编号"),
        (Rows {{"2"}, {"3"}}));
    EXPECT_EQ(rows("select 用户编号 from 用户权限设置表 where 权限编号=50 and 权限值=-1"), (Rows {{"3"}}));
}

// The editor shows each clerk's boxes as stored, and storing them as shown changes no row: his
// groups are ticked where he holds any of their permissions, every permission has its row.
TEST_P(DemoShop, TheClerksPermissionRowsAreWhatTheEditorStoresForThem)
{
    ScopedRecordingPlatform desktop;
    ClsDBFunction fn;
    PowerSetLogic editor(fn);
    const QString all = "select 用户编号, 权限编号, 权限值 from 用户权限设置表 order by 用户编号, 权限编号";
    const Rows before = rows(all);
    for (long user : {2L, 3L}) {
        std::vector<std::pair<QString, bool>> shown;
        int groupsTicked = 0;
        for (const PowerGroup &group : editor.groups()) {
            bool anyChild = false;
            for (const PowerEntry &child : group.children) {
                shown.emplace_back(child.tag, editor.value(user, child.tag));
                anyChild = anyChild || shown.back().second;
            }
            const bool ticked = editor.value(user, group.parent.tag);
            EXPECT_EQ(ticked, anyChild) << user << " " << group.parent.name.toStdString();
            groupsTicked += ticked ? 1 : 0;
            shown.emplace_back(group.parent.tag, ticked);
        }
        EXPECT_GT(groupsTicked, 0) << user;
        ASSERT_EQ(editor.store(user, shown), 0);
    }
    EXPECT_EQ(rows(all), before);
    // The salesman: every number has its row, the sales groups are ticked, the purchase group not.
    EXPECT_EQ(
        scalar("select count(*) from 用户权限设置表 where 用户编号=2"), scalar("select count(*) from 权限名称表"));
    EXPECT_EQ(rows("select 权限编号, 权限值 from 用户权限设置表 where 用户编号=2 and 权限编号 in (74, 76, 77)"
                   " order by 权限编号"),
        (Rows {{"74", "False"}, {"76", "True"}, {"77", "True"}}));
}
