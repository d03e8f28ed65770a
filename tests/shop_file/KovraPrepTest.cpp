// KovraPrep on real database files (and, for the views following the columns, on a shop on a
// database server too): the views follow the tables' columns, failures keep the views as they
// were and show their messages.
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "shell/DailyCompaction.h"
#include "shop_file/KovraPrepRun.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ViewSetup.h"

#include <QDir>

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ShopFixture;

namespace {

class KovraPrep : public ShopFixture {
protected:
    PrepOutcome run() { return runKovraPrep(m_dir.path()); }

    ScopedRecordingPlatform desktop;
};

struct ColumnCase {
    const char *name;
    std::vector<const char *> statements;
    QStringList stockColumns; // of 库存数量_商品信息
    QStringList documentColumns; // of 交易单据查询
};

const ColumnCase ColumnCases[] = {
    {"NoExtraColumnsAnywhere",
        // The views name 商品简称; without them the columns can be dropped, and KovraPrep then creates
        // views that do not exist yet.
        {"DROP VIEW 指定往来单位商品库存查询", "DROP VIEW 库存数量_商品信息", "DROP VIEW 库存数量_商品信息_成本信息",
            "DROP VIEW 交易单据查询", "DROP VIEW 可退出项目查询", "DROP VIEW 可退回项目查询", "DROP VIEW 流水查询",
            "DROP VIEW 流水查询_价格", "DROP VIEW 流水查询_价格_成本", "ALTER TABLE 商品信息 DROP COLUMN 商品简称",
            "ALTER TABLE 商品信息 DROP COLUMN 商品助记码", "DROP INDEX 商品信息_条形码",
            "ALTER TABLE 商品信息 DROP COLUMN 条形码"},
        {"流水号", "商品编号", "商品名称", "计量单位", "库存数量"},
        {"流水号", "商品编号", "商品名称", "计量单位", "数量", "单价", "金额", "单据编号", "编号"}},
    {"MnemonicItemColumn",
        {"ALTER TABLE 商品信息 ADD COLUMN 规格 TEXT", "ALTER TABLE 商品信息 ADD COLUMN 规格助记码 TEXT"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "规格", "库存数量", "商品助记码",
            "规格助记码"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "规格", "数量", "单价", "金额", "单据编号",
            "编号"}},
    {"ItemColumnNameWithABlank", {"ALTER TABLE 商品信息 ADD COLUMN [规格 型号] TEXT"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "规格 型号", "库存数量", "商品助记码"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "规格 型号", "数量", "单价", "金额",
            "单据编号", "编号"}},
    {"ColumnNamesThatAreKeywords",
        {"ALTER TABLE 商品信息 ADD COLUMN [Order] TEXT", "ALTER TABLE 流水清单 ADD COLUMN [Group] TEXT"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "Order", "Group", "库存数量",
            "商品助记码"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "Order", "Group", "数量", "单价", "金额",
            "单据编号", "编号"}},
    {"LedgerColumnsOrdinaryAndMnemonic",
        {"ALTER TABLE 流水清单 ADD COLUMN 批号助记码 TEXT", "ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "批号", "库存数量", "商品助记码",
            "批号助记码"},
        {"流水号", "商品编号", "商品名称", "计量单位", "商品简称", "条形码", "批号", "数量", "单价", "金额", "单据编号",
            "编号"}},
};

void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.name;
}

class KovraPrepColumns : public test::BackendShopFixture<std::tuple<test::Backend, ColumnCase>> {
protected:
    PrepOutcome run()
    {
        return onServer() ? runKovraPrepOnServer(m_shop->connectionString()) : runKovraPrep(m_shop->folder());
    }
    void allViewsReadable()
    {
        for (const QString &name : viewNames() + savedQueryNames())
            EXPECT_NO_THROW(columns(name)) << name.toStdString();
    }
    // A server folds the ASCII letters of names, which Jet compares without regard to case.
    QStringList named(const QStringList &names) const
    {
        QStringList out = names;
        if (onServer())
            for (QString &name : out)
                name = name.toLower();
        return out;
    }

    ScopedRecordingPlatform desktop;
};

} // namespace

TEST_P(KovraPrepColumns, TheViewsFollowTheTablesColumns)
{
    const ColumnCase &c = testCase();
    for (const char *statement : c.statements) {
        db->execute(QString::fromUtf8(statement));
    }
    ASSERT_EQ(run(), PrepOutcome::ViewsReplaced);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("\n").toStdString();
    if (!viewExists(*db, "指定往来单位商品库存查询")) {
        // Dropped so that the columns could go; KovraPrep leaves the saved queries alone.
        for (const QString &statement : splitStatements(shippedData("saved_queries.sql"))) {
            if (statement.startsWith("Create View 指定往来单位商品库存查询 ")) {
                db->execute(statement);
            }
        }
    }
    allViewsReadable();
    EXPECT_EQ(columns("库存数量_商品信息"), named(c.stockColumns));
    EXPECT_EQ(columns("交易单据查询"), named(c.documentColumns));
    EXPECT_EQ(columns("指定往来单位商品库存查询"), named(c.stockColumns + QStringList {"往来单位"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, KovraPrepColumns,
    ::testing::Combine(test::BothBackends, ::testing::ValuesIn(ColumnCases)), [](const auto &info) {
        return std::string(std::get<1>(info.param).name)
            + (std::get<0>(info.param) == test::Backend::File ? "_File" : "_Server");
    });

TEST_F(KovraPrep, RunningTwiceGivesTheSameDefinitions)
{
    db->execute("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT");
    ASSERT_EQ(run(), PrepOutcome::ViewsReplaced);
    const auto first = viewDefinitions();
    ASSERT_EQ(run(), PrepOutcome::ViewsReplaced);
    EXPECT_EQ(viewDefinitions(), first);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(KovraPrep, ReadsTheDatabasePathFromTheSettingsFile)
{
    QTemporaryDir toolFolder;
    QFile ini(QDir(toolFolder.path()).filePath("Setting.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nSQLPath = " + path.toUtf8().toBase64() + "\r\n");
    ini.close();
    db->execute("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT");

    ASSERT_EQ(runKovraPrep(toolFolder.path()), PrepOutcome::ViewsReplaced);
    EXPECT_TRUE(columns("库存数量_商品信息").contains("产地"));
}

TEST_F(KovraPrep, AMissingTableStopsBeforeAnyViewIsTouched)
{
    db->execute("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT");
    db->execute("DROP TABLE 往来单位信息");
    const auto before = viewDefinitions();

    EXPECT_EQ(run(), PrepOutcome::ViewFailed);
    EXPECT_EQ(viewDefinitions(), before);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QString::number(qint32(ErrNoSuchTable)) + "\r\n"))
        << desktop.messages[0].text.toStdString();
    EXPECT_TRUE(desktop.messages[0].text.contains("往来单位信息")) << desktop.messages[0].text.toStdString();
}

TEST_F(KovraPrep, AColumnNameNoViewCanHoldStopsBeforeAnyViewIsTouched)
{
    db->execute("ALTER TABLE 商品信息 ADD COLUMN \"规格]型号\" TEXT");
    const auto before = viewDefinitions();

    EXPECT_EQ(run(), PrepOutcome::ViewFailed);
    EXPECT_EQ(viewDefinitions(), before);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::number(qint32(ErrSyntax)) + "\r\n" + "列名“规格]型号”不能用在视图中");
}

TEST_F(KovraPrep, AnUnreadableColumnListStopsWithTheHelpersMessage)
{
    db->execute("DROP TABLE 商品信息");
    const auto before = viewDefinitions();

    EXPECT_EQ(run(), PrepOutcome::ColumnsFailed);
    EXPECT_EQ(viewDefinitions(), before);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("select * from 商品信息 where 1=2"));
}

TEST_F(KovraPrep, AMissingDatabaseFileIsReportedAsNotFound)
{
    QTemporaryDir emptyFolder;
    EXPECT_EQ(runKovraPrep(emptyFolder.path()), PrepOutcome::OpenFailed);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "没有找到信息库文件!\r\n");
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(QFile::exists(QDir(emptyFolder.path()).filePath("kovraDB.mdb")));
}

TEST_F(KovraPrep, AFailedCreateKeepsThePreviousDefinition)
{
    const auto before = viewDefinitions();
    EXPECT_THROW(replaceView(*db, {"库存数量", "SELECT 商品信息.没有的列 FROM 商品信息"}), EngineError);
    EXPECT_EQ(viewDefinitions(), before);
    EXPECT_NO_THROW(columns("库存数量"));
}

TEST_F(KovraPrep, EachViewOnItsOwnConnectionUpToTheFirstFailure)
{
    db->execute("ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT");
    std::vector<ViewDefinition> views = buildViews(formExtraColumnLists(columns("商品信息"), columns("流水清单")));
    views[4].text = "SELECT 流水清单.没有的列 FROM 流水清单";
    const auto before = viewDefinitions();
    int opened = 0;
    EXPECT_THROW(replaceViewsEach(
                     [&] {
                         ++opened;
                         return openDatabase(path);
                     },
                     views),
        EngineError);
    EXPECT_EQ(opened, 5);
    EXPECT_TRUE(columns("库存数量_商品信息").contains("批号")); // view 4 replaced
    EXPECT_FALSE(columns("可退出项目查询").contains("批号")); // view 6 as it was
    EXPECT_EQ(scalar("select sql from sqlite_master where name='交易单据查询'"), [&] {
        for (const auto &row : before) {
            if (row[0] == "交易单据查询") {
                return row[1];
            }
        }
        return QString();
    }());
}

TEST_F(KovraPrep, ANewerShopIsRefusedAndLeftAsItWas)
{
    db->execute(QStringLiteral("PRAGMA user_version = %1").arg(shop_file::CurrentSchemaVersion + 1));
    db->execute("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT");
    const QByteArray before = test::fileBytes(path);

    EXPECT_EQ(run(), PrepOutcome::VersionRefused);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "信息库文件的版本比程序新,请升级程序!");
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
}

TEST_F(KovraPrep, AnOlderShopIsUpgradedBehindACopyOfTheDay)
{
    db->execute("PRAGMA user_version = 0");
    db->execute("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT");

    EXPECT_EQ(run(), PrepOutcome::ViewsReplaced);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("\n").toStdString();
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(shop_file::CurrentSchemaVersion));
    EXPECT_TRUE(columns("库存数量_商品信息").contains("产地"));
    const QString copy = compactionBackupPath(path, desktop.today());
    ASSERT_TRUE(databaseFileIsSound(copy));
    EXPECT_EQ(openDatabase(copy)->openRecordset("PRAGMA user_version")->text(0), "0");
}

TEST(FrmPrepWindow, TitleSizeAndText)
{
    FrmPrep window;
    EXPECT_EQ(window.windowTitle(), "数据库设置");
    EXPECT_EQ(window.size(), QSize(304, 113));
    EXPECT_EQ(window.Label1->text(), "已进行设置,请关闭本窗口");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
}
