// The SQL texts the program quotes, run on a database made from data/schema.sql with the ten views
// (as the set-up tool writes them for the item columns 商品简称 / 商品助记码) and the saved queries.

#include "Currency.h"
#include "Engine.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace kovra;

namespace {

class QuotedTexts : public kovra::test::BackendTest {
protected:
    QuotedTexts()
    {
        db.runScriptFile(QStringLiteral("data/code_tables.sql"));
        db.runScriptFiles({kovra::test::TenViewsScript, QStringLiteral("data/saved_queries.sql")});
        db.runScript(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称) VALUES ('螺丝', '个', '丝');\n"
                                    "INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('螺母', '只');\n"
                                    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) "
                                    "VALUES ('五金公司', '五金', -1, 0);\n"
                                    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) "
                                    "VALUES ('张三', '张三', 0, -1);\n"
                                    "INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (1, '管理员', '');\n"));
        // lot 1 ends at exactly 0: +0.1 bought, 0.3 sold, 0.2 returned
        ledger(1, 1, 1, "购进2024-03-01-0001", "0.1", "2", 1);
        ledger(1, 3, 1, "销售2024-03-02-0001", "-0.3", "5", 2);
        ledger(1, 4, 1, "退回2024-03-03-0001", "0.2", "5", 2);
        // lot 2: 10 bought at 3.5, 4 sold at 5
        ledger(2, 1, 1, "购进2024-03-01-0002", "10", "3.5", 1);
        ledger(2, 3, 1, "销售2024-03-02-0002", "-4", "5", 2);
    }

    void ledger(int lot, int kind, int item, const char *doc, const char *quantity, const char *price, int partner)
    {
        db->execute(
            QStringLiteral(
                "INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, 商品编号, "
                "数量, 单价, 作为单价参考, 制单人) VALUES (?, True, False, ?, #2024-3-2 10:00:00#, ?, ?, ?, ?, "
                "?, True, 1)"),
            {lot, QString::fromUtf8(doc), partner, kind, item,
                QVariant::fromValue(*Currency::parse(QString::fromUtf8(quantity))),
                QVariant::fromValue(*Currency::parse(QString::fromUtf8(price)))});
    }

    QStringList column(const QString &sql, const QString &name)
    {
        auto rs = db->openRecordset(sql);
        QStringList values;
        const int field = rs->fieldIndex(name);
        for (; !rs->EOF(); rs->MoveNext())
            values << rs->text(field);
        return values;
    }

    kovra::test::TestDatabase &db = database();
};
KOVRA_ON_BOTH_BACKENDS(QuotedTexts);

TEST_P(QuotedTexts, EveryQuotedTextRuns)
{
    const char *texts[] = {
        "select * from 商品信息 where 1=2",
        "select * from 流水清单 where 1=2",
        "select * From WINPY Where Asc = -20319",
        "select 上次压缩日期 from 压缩记录",
        "select 公司名称 from 参数设置表",
        "SELECT * From 往来单位信息 Where 往来单位编号=1",
        "select * from 往来单位信息 where 1=2",
        "select * from 商品信息 where 1=1  ORDER BY 商品编号 ",
        "select 用户姓名  from 用户信息表 where 用户编号= 1",
        "Select 密码 From 用户信息表 Where 用户编号   = 1",
        "Select 权限值 From 用户权限设置表 Where 权限编号 =72 and 用户编号   = 2",
        "Select 权限编号,权限值 From 用户权限设置表 where 用户编号=2",
        "SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=True ORDER BY 权限顺序",
        "SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=False and 母权限=74 ORDER BY 权限顺序",
        "select 用户编号,用户姓名,职位 from 用户信息表 where 用户编号<>1 order by 用户编号",
        "select 用户编号,权限编号,权限值 from 用户权限设置表 where 权限编号=5 and 用户编号=2",
        "SELECT 模板名称 FROM 权限模板表 GROUP BY 模板名称",
        "select * from 往来单位信息 where 1=1  and ( 1=2  or 作为供货商=-1  or 作为客户=-1 ) ORDER BY 往来单位编号 ",
        "select 用户编号,用户姓名,性别,出身日期,身份证号码,入职日期,职位,移动电话,家庭电话,用户名助记码,职位助记码 "
        "from 用户信息表 where 1=2",
        "select 往来单位名称  from 往来单位信息 where 往来单位编号= 1",
        "select 往来单位编号,往来单位名称,往来单位简称,往来单位名称助记码,往来单位简称助记码 from 往来单位信息 where "
        "1=2 ",
        "SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1  and ( 1=2 or 作为供货商=-1 ) and "
        "(往来单位名称 "
        "like '%五金%') ORDER BY 往来单位编号",
        "Select 单据编号 From 流水清单 Where 单据编号 = '销售2024-03-15-0001'",
        "select * from 单据临时检查表",
        "select * from 单据临时检查查询 where 数量之合计>库存数量",
        "select * from 单据临时检查查询_退回 where 数量之合计>可退数量之合计 and 往来单位=2",
        "select 编号,流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,数量,单价,作为单价参考,制单人 "
        "From 流水清单 "
        "Where 1=2",
        "select 备注 from 单据附加信息表 where 单据编号= '购进2024-03-01-0001'",
        "select 流水号,商品编号,商品名称,计量单位,数量,单价,金额 from 交易单据查询 where 单据编号 = "
        "'销售2024-03-02-0002'",
        "SELECT 单据编号,是否上账,是否作废 FROM 流水清单 where 单据属性 = 3 GROUP BY 单据编号,是否上账,是否作废",
        "SELECT Max(流水号) AS 流水号之最大值 FROM 流水清单",
        "SELECT 单价 from 往来单价查询 where 往来单位=1 and 商品编号=1",
        "select * from 可退出项目查询 where 往来单位=1  ORDER BY 商品编号 ",
        "select * from 可退回项目查询 where 往来单位=2  ORDER BY 商品编号 ",
        "select * from 指定往来单位商品库存查询 where 往来单位=1  ORDER BY 商品编号 ",
        "select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 ",
        "select * from 库存数量_商品信息_成本信息 where 1=1  and (商品名称 like '%螺%') ORDER BY 商品编号 ",
        "select * from 流水查询_价格_成本 where 1=1 and 日期 >= #2024-3-1 0:00:00# and 日期 <= #2024-3-31 23:59:59# "
        "and "
        "(DateDiff('d',日期,#2024-03-02#)=0) ORDER BY 编号",
        "select * from 流水查询_价格 where 1=1 ",
        "select * from 流水查询 where 1=2",
        "SELECT * From 参数设置表",
    };
    for (const char *t : texts) {
        try {
            db->openRecordset(QString::fromUtf8(t));
        } catch (const EngineError &e) {
            ADD_FAILURE() << t << "\n  " << e.description.toStdString();
        }
    }
}

TEST_P(QuotedTexts, StockIsExactAndAnItemWithoutLotsIsListedOnce)
{
    EXPECT_EQ(
        column(QStringLiteral("select * from 库存数量 where 流水号=1"), QStringLiteral("库存数量")), QStringList {"0"});
    EXPECT_EQ(column(QStringLiteral("select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 "),
                  QStringLiteral("流水号")),
        QStringList {"2"});
    EXPECT_EQ(column(QStringLiteral("select * from 库存数量_商品信息 where 商品编号=2"), QStringLiteral("流水号")),
        QStringList {""});
    EXPECT_EQ(
        column(QStringLiteral("select * from 库存数量_商品信息_成本信息 where 流水号=2"), QStringLiteral("成本金额")),
        QStringList {"21"});
    EXPECT_EQ(column(QStringLiteral("select * from 可退出项目查询 where 往来单位=1"), QStringLiteral("可退数量")),
        QStringList {"6"});
    EXPECT_EQ(column(QStringLiteral("select * from 可退回项目查询 where 往来单位=2 and 流水号=2"),
                  QStringLiteral("可退数量")),
        QStringList {"4"});
}

TEST_P(QuotedTexts, DocumentLinesShowAbsoluteQuantitiesAndAmounts)
{
    const QString sale = QStringLiteral("select * from 交易单据查询 where 单据编号 = '销售2024-03-02-0002'");
    EXPECT_EQ(column(sale, QStringLiteral("数量")), QStringList {"4"});
    EXPECT_EQ(column(sale, QStringLiteral("金额")), QStringList {"20"});
    const QString ledgerCost
        = QStringLiteral("select * from 流水查询_价格_成本 where 单据编号 = '销售2024-03-02-0002'");
    EXPECT_EQ(column(ledgerCost, QStringLiteral("金额")), QStringList {"-20"});
    EXPECT_EQ(column(ledgerCost, QStringLiteral("成本金额")), QStringList {"-14"});
    EXPECT_EQ(column(ledgerCost, QStringLiteral("供货商")), QStringList {"五金"});
}

TEST_P(QuotedTexts, ViewColumnsAreTypedForTheGridWithoutRows)
{
    struct Expect {
        const char *view;
        const char *field;
        FieldType type;
    };
    const Expect expects[] = {
        {"库存数量_商品信息_成本信息", "库存数量", adCurrency},
        {"库存数量_商品信息_成本信息", "成本单价", adCurrency},
        {"库存数量_商品信息_成本信息", "成本金额", adCurrency},
        {"库存数量_商品信息_成本信息", "供货商", adVarWChar},
        {"库存数量_商品信息", "流水号", adInteger},
        {"交易单据查询", "金额", adCurrency},
        {"可退出项目查询", "可退数量", adCurrency},
        {"可退回项目查询", "可退数量", adCurrency},
        {"流水查询_价格_成本", "日期", adDate},
        {"流水查询_价格_成本", "是否上账", adBoolean},
        {"流水查询_价格_成本", "成本金额", adCurrency},
        {"指定往来单位商品库存查询", "库存数量", adCurrency},
        {"指定往来单位商品库存查询", "往来单位", adInteger},
        {"单据临时检查查询", "库存数量", adCurrency},
    };
    for (const auto &e : expects) {
        auto rs = db->openRecordset(QStringLiteral("select * from %1 where 1=2").arg(QString::fromUtf8(e.view)));
        const int field = rs->fieldIndex(QString::fromUtf8(e.field));
        ASSERT_GE(field, 0) << e.view << "." << e.field;
        EXPECT_EQ(rs->fieldType(field), e.type) << e.view << "." << e.field;
    }
}

} // namespace
