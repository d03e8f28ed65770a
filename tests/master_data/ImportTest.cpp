// Importing items and partners from a spreadsheet: the title row matched to the table's columns,
// every bad row named, duplicates skipped or updated, and one transaction for the whole file.

#include "MasterDataFixture.h"

#include "CodePage936.h"
#include "master_data/FrmImportPreview.h"
#include "master_data/MasterImportLogic.h"
#include "spreadsheet/SheetFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class ImportTest : public MasterDataTest {
protected:
    MasterImportLogic &importer(MasterKind kind, const char *csv)
    {
        logic.emplace(kind, operatorWithout(1));
        logic->setSheet(sheet::readCsv(u8(csv).toUtf8()));
        return *logic;
    }

    QStringList mappedTitles() const
    {
        QStringList out;
        for (qsizetype c = 0; c < logic->titles().size(); ++c) {
            const int t = logic->target(int(c));
            out << logic->titles()[c] + u'>' + (t < 0 ? NotImportedCaption : logic->targets()[std::size_t(t)].column);
        }
        return out;
    }

    QStringList problemLines() const
    {
        QStringList out;
        for (const ImportProblem &p : logic->problems())
            out << QString::number(p.row) + u' ' + p.column + u' ' + p.reason;
        return out;
    }

    std::optional<MasterImportLogic> logic;
};

TEST_F(ImportTest, TitlesMatchTheTablesRealColumnsAndAnUnmatchedOneIsChosenByHand)
{
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 规格 TEXT"));
    importer(MasterKind::Items, "商品编号,名称,单位 :,规格,商品助记码,产地,条形码\n1,可乐,听,330ml,x,杭州,690\n");
    EXPECT_EQ(mappedTitles(),
        (QStringList {u8("商品编号>不导入"), u8("名称>商品名称"), u8("单位>计量单位"), u8("规格>规格"),
            u8("商品助记码>不导入"), u8("产地>不导入"), u8("条形码>条形码")}));
    // The key and the mnemonic columns are the database's and the import's to fill.
    QStringList targets;
    for (const ImportTarget &t : logic->targets())
        targets << t.column;
    EXPECT_EQ(targets, (QStringList {u8("商品名称"), u8("计量单位"), u8("商品简称"), u8("条形码"), u8("规格")}));

    // The unmatched 产地 goes into 商品简称; choosing 规格 for it takes 规格 from its own column.
    logic->setTarget(5, 2);
    logic->setTarget(5, 4);
    EXPECT_EQ(mappedTitles()[3], u8("规格>不导入"));
    EXPECT_EQ(mappedTitles()[5], u8("产地>规格"));
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(rows(u8("select 商品名称, 计量单位, 商品简称, 规格, 条形码, 商品助记码 from 商品信息")),
        (std::vector<QStringList> {{u8("可乐"), u8("听"), u8(""), u8("杭州"), u8("690"), u8("可乐||kn|")}}));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增1条,更新0条,跳过0条。")});
}

TEST_F(ImportTest, EveryRowThatCannotBeStoredIsNamedWithItsColumnAndReason)
{
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 进价 CURRENCY"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 箱数 LONG"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 上市日期 DATETIME"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 停售 YESNO"));
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('雪碧', '瓶')"));
    const QString longName = QString(256, u'长');
    const QString csv = u8("商品名称,计量单位,进价,箱数,上市日期,停售\n"
                           "可乐,听,2.5,24,2024-3-5,否\n"
                           ",个,,,,\n"
                           "芬达,,,,,\n")
        + longName
        + u8(",个,,,,\n"
             "红茶,包,两元,,,\n"
             "绿茶,包,,1.5,,\n"
             "乌龙,包,,,明天,\n"
             "花茶,包,,,,也许\n"
             "雪碧,瓶,,,,\n"
             "可乐,箱,,,,\n"
             "Cola,听,,,,\n"
             "COLA,听,,,,\n");
    logic.emplace(MasterKind::Items, operatorWithout(1));
    logic->setSheet(sheet::readCsv(csv.toUtf8()));
    EXPECT_EQ(logic->check(), QString());
    EXPECT_EQ(problemLines(),
        (QStringList {u8("3 商品名称 必须填写商品名称!"), u8("4 计量单位 必须填写计量单位!"),
            u8("5 商品名称 文字过长:256个字,这一列最多255个字"), u8("6 进价 '两元'不是数字"),
            u8("7 箱数 '1.5'不是整数"), u8("8 上市日期 '明天'不是日期"), u8("9 停售 '也许'不是'是'或'否'"),
            u8("10 商品名称 已有同名的商品(编号1),跳过"), u8("11  与第2行重复"), u8("13  与第12行重复")}));
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增2条,更新0条,跳过10条。")});
    EXPECT_EQ(rows(u8("select 商品名称, 进价, 箱数, 上市日期, 停售 from 商品信息 order by 商品编号")),
        (std::vector<QStringList> {{u8("雪碧"), u8(""), u8(""), u8(""), u8("")},
            {u8("可乐"), u8("2.5"), u8("24"), u8("2024-03-05"), u8("False")},
            {u8("Cola"), u8(""), u8(""), u8(""), u8("False")}}));
}

TEST_F(ImportTest, AFileWithoutARequiredColumnOrRowsIsRefusedWhole)
{
    struct Case {
        MasterKind kind;
        const char *csv;
        const char *message;
    };
    const Case cases[] = {
        {MasterKind::Items, "商品名称,规格\n可乐,大\n", "没有对应到'计量单位'的列,不能导入!"},
        {MasterKind::Items, "商品名称,计量单位\n", "文件中没有可以导入的行!"},
        {MasterKind::Partners, "单位名称,简称\n东街,东\n",
            "没有对应到'作为供货商'或'作为客户'的列,请选择这些往来单位的性质!"},
    };
    const QString before = masterData();
    for (const Case &c : cases) {
        desktop.clearMessages();
        importer(c.kind, c.csv);
        EXPECT_EQ(logic->confirm(), -1) << c.csv;
        EXPECT_EQ(desktop.messageTexts(), QStringList {u8(c.message)}) << c.csv;
    }
    EXPECT_EQ(masterData(), before);
}

TEST_F(ImportTest, DuplicatesOfStoredRecordsAreSkippedOrUpdatedByNameOrBarcode)
{
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 条形码) VALUES ('可乐', '听', '', '690')"));
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 条形码) VALUES ('雪碧', '瓶', '碧', '691')"));
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 条形码) VALUES ('芬达', '瓶', '', '')"));
    const char *csv = "商品名称,计量单位,条形码\n可乐,箱,\n七喜,瓶,691\n芬达,瓶,690\n红茶,包,\n";

    importer(MasterKind::Items, csv);
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(problemLines(),
        (QStringList {u8("2 商品名称 已有同名的商品(编号1),跳过"), u8("3 条形码 已有条形码相同的商品(编号2),跳过"),
            u8("4  名称与编号3相同,条形码却与编号1相同")}));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增1条,更新0条,跳过3条。")});

    desktop.clearMessages();
    db->execute(u8("DELETE FROM 商品信息 WHERE 商品名称='红茶'"));
    importer(MasterKind::Items, csv);
    logic->setDuplicates(DuplicateChoice::Update);
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增1条,更新2条,跳过1条。")});
    // An update writes the file's columns and the combined code from the record's name and short name.
    EXPECT_EQ(
        rows(u8("select 商品编号, 商品名称, 计量单位, 商品简称, 条形码, 商品助记码 from 商品信息 order by 商品编号")),
        (std::vector<QStringList> {{u8("1"), u8("可乐"), u8("箱"), u8(""), u8(""), u8("可乐||kn|")},
            {u8("2"), u8("七喜"), u8("瓶"), u8("碧"), u8("691"), u8("七喜|碧|qx|b")},
            {u8("3"), u8("芬达"), u8("瓶"), u8(""), u8(""), u8("")},
            {u8("5"), u8("红茶"), u8("包"), u8(""), u8(""), u8("红茶||hc|")}}));
}

TEST_F(ImportTest, PartnersGetTheEditorsRulesAndTheirMnemonicColumns)
{
    importer(
        MasterKind::Partners, "单位名称,简称,供货商,客户\n东街便利店,,是,否\n西街超市,西街,,\n南门批发,南门,True,1\n");
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(problemLines(), QStringList {u8("3 作为供货商/作为客户 请选择往来单位的性质!")});
    EXPECT_EQ(
        rows(u8("select 往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码, 往来单位简称助记码, "
                "往来单位助记码 from 往来单位信息 order by 往来单位编号")),
        (std::vector<QStringList> {{u8("东街便利店"), u8("东街便利店"), u8("True"), u8("False"), u8("东街便利店|djbnd"),
                                       u8("东街便利店|djbnd"), u8("东街便利店|东街便利店|djbnd|djbnd")},
            {u8("南门批发"), u8("南门"), u8("True"), u8("True"), u8("南门批发|nmpf"), u8("南门|nm"),
                u8("南门批发|南门|nmpf|nm")}}));
}

TEST_F(ImportTest, PartnersOfAFileWithoutKindColumnsTakeTheKindsChosenForIt)
{
    importer(MasterKind::Partners, "单位名称,客户\n东街便利店,是\n顺通饮料,\n");
    logic->setUnmappedKinds({true, false});
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(rows(u8("select 往来单位名称, 作为供货商, 作为客户 from 往来单位信息 order by 往来单位编号")),
        (std::vector<QStringList> {
            {u8("东街便利店"), u8("True"), u8("True")}, {u8("顺通饮料"), u8("True"), u8("False")}}));
}

TEST_F(ImportTest, AFailureInTheMiddleStoresNothing)
{
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('雪碧', '瓶')"));
    db->execute(u8("CREATE TRIGGER refuse_third BEFORE INSERT ON 商品信息 WHEN NEW.商品名称 = '芬达' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QString before = masterData();
    importer(MasterKind::Items, "商品名称,计量单位\n可乐,听\n雪碧,箱\n芬达,瓶\n红茶,包\n");
    logic->setDuplicates(DuplicateChoice::Update);
    EXPECT_EQ(logic->confirm(), -1);
    ASSERT_EQ(desktop.messages.size(), 1U);
    EXPECT_TRUE(desktop.messageTexts()[0].startsWith(u8("导入失败,没有保存任何记录!\r\n")))
        << desktop.messageTexts()[0].toStdString();
    EXPECT_EQ(masterData(), before);
}

// Export a list and import it into an empty shop: the same rows and the same codes.
TEST_F(ImportTest, AnExportedListComesBackWithTheSameRowsAndCodes)
{
    useDemoShop();
    for (MasterKind kind : {MasterKind::Items, MasterKind::Partners}) {
        const MasterListTexts &t = masterListTexts(kind);
        open(kind);
        const QString path = m_dir.filePath(t.caption + QStringLiteral(".xlsx"));
        grid().model().SaveGridToXlsx(path);
        const QString all = QStringLiteral("select * from ") + t.table + QStringLiteral(" order by ") + t.keyColumn;
        const std::vector<QStringList> before = rows(all);
        list.reset();
        db->execute(u8("DELETE FROM 流水清单"));
        db->execute(QStringLiteral("DELETE FROM ") + t.table);
        db->execute(u8("DELETE FROM sqlite_sequence WHERE name=?"), {t.table});

        logic.emplace(kind, operatorWithout(1));
        logic->setSheet(sheet::readSheet(path));
        desktop.clearMessages();
        EXPECT_EQ(logic->confirm(), 0);
        EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增%1条,更新0条,跳过0条。").arg(before.size())});
        EXPECT_EQ(rows(all), before) << t.table.toStdString();
    }
}

TEST_F(ImportTest, TheTemplateHoldsTheTitleRowAndAnExampleThatImports)
{
    logic.emplace(MasterKind::Partners, operatorWithout(1));
    const QString path = m_dir.filePath(QStringLiteral("模板.xlsx"));
    writeImportTemplate(*logic, path);
    const sheet::Sheet sheet = sheet::readSheet(path);
    ASSERT_EQ(sheet.rows.size(), 2U);
    EXPECT_EQ(
        sheet.rows[0].cells, (QStringList {u8("往来单位名称"), u8("往来单位简称"), u8("作为供货商"), u8("作为客户")}));
    logic->setSheet(sheet);
    EXPECT_EQ(logic->confirm(), 0);
    EXPECT_EQ(rows(u8("select 往来单位名称, 作为客户 from 往来单位信息")),
        (std::vector<QStringList> {{u8("东街便利店"), u8("True")}}));
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

class ImportScreenTest : public MasterDataTest {
protected:
    QString writeFile(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(u8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // "导入..." on the open list with this file chosen; the preview is left open for the test.
    void importFile(const QString &path)
    {
        list->chooseImportFile = [path](QWidget *) { return std::optional<QString>(path); };
        list->runImportPreview = [this](FrmImportPreview *p) {
            preview = p;
            p->show();
        };
        click(list->CmdImport);
    }

    QPointer<FrmImportPreview> preview;
};

TEST_F(ImportScreenTest, ThePreviewShowsTheColumnsTheRowsAndTheBadRowsAndImportsOnConfirm)
{
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('雪碧', '瓶')"));
    open(MasterKind::Items);
    const QString path = writeFile("商品.csv", toCp936(u8("名称,单位,产地\n可乐,听,杭州\n雪碧,箱,\n,个,\n")));
    importFile(path);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->windowTitle().startsWith(u8("导入预览")));
    auto *third = qobject_cast<QComboBox *>(preview->GrdColumns->cellWidget(2, 1));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->currentText(), u8("不导入"));
    EXPECT_EQ(preview->GrdPreview->rowCount(), 1);
    EXPECT_EQ(preview->GrdProblems->rowCount(), 2);
    EXPECT_EQ(preview->GrdProblems->item(1, 2)->text(), u8("必须填写商品名称!"));
    EXPECT_EQ(preview->LabSummary->text(), u8("可以导入1行:新增1行,更新0行;跳过2行。"));

    // 产地 into 商品简称, and the duplicate updated: the preview follows each choice.
    third->setCurrentIndex(3);
    emit third->activated(3);
    EXPECT_EQ(preview->GrdPreview->item(0, 4)->text(), u8("杭州"));
    QTest::mouseClick(preview->OptUpdate, Qt::LeftButton);
    EXPECT_EQ(preview->LabSummary->text(), u8("可以导入2行:新增1行,更新1行;跳过1行。"));
    saveScreenshot(preview->grab().toImage(), "import_preview.png");
    click(preview->cmdImport);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("导入完成!新增1条,更新1条,跳过1条。")});
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(gridColumn(u8("商品名称")), (QStringList {u8("雪碧"), u8("可乐")}));
    EXPECT_EQ(gridColumn(u8("商品简称")), (QStringList {u8(""), u8("杭州")}));
}

TEST_F(ImportScreenTest, APartnerFileWithoutKindsWaitsForTheKindsToBeChosen)
{
    open(MasterKind::Partners);
    importFile(writeFile("供货商.csv", u8("单位名称;电话\n顺通饮料;0571\n").toUtf8()));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->LabSummary->text(), u8("没有对应到'作为供货商'或'作为客户'的列,请选择这些往来单位的性质!"));
    EXPECT_FALSE(preview->cmdImport->isEnabled());
    QTest::mouseClick(preview->ChkSupplier, Qt::LeftButton);
    EXPECT_EQ(preview->LabSummary->text(), u8("可以导入1行:新增1行,更新0行;跳过0行。"));
    EXPECT_EQ(preview->GrdPreview->horizontalHeaderItem(3)->text(), u8("作为供货商"));
    EXPECT_EQ(preview->GrdPreview->item(0, 3)->text(), u8("是"));
    EXPECT_EQ(preview->GrdPreview->item(0, 4)->text(), u8("否"));
    saveScreenshot(preview->grab().toImage(), "import_preview_partners.png");
    click(preview->cmdImport);
    EXPECT_EQ(gridColumn(u8("往来单位名称")), QStringList {u8("顺通饮料")});
    EXPECT_EQ(gridColumn(u8("作为供货商")), QStringList {u8("是")});
}

TEST_F(ImportScreenTest, ImportNeedsTheAddPermissionAndAnUnreadableFileIsNamed)
{
    open(MasterKind::Partners, operatorWithout(1, {65}));
    importFile(writeFile("p.csv", "x"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("无权限进行复制或新增操作!")});
    EXPECT_FALSE(preview);

    desktop.clearMessages();
    open(MasterKind::Partners);
    importFile(writeFile("old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    EXPECT_EQ(desktop.messageTexts(),
        QStringList {u8("不能读取旧版Excel文件(*.xls),请在Excel中另存为Excel工作簿(*.xlsx)后再导入!")});
}

TEST_F(ImportScreenTest, TheTemplateIsSavedWhereTheOperatorChose)
{
    open(MasterKind::Items);
    const QString path = m_dir.filePath(QStringLiteral("items.xlsx"));
    desktop.saveAnswers.push_back(path);
    click(list->CmdTemplate);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("模板已保存到'%1'。").arg(QDir::toNativeSeparators(path))});
    const sheet::Sheet sheet = sheet::readSheet(path);
    ASSERT_EQ(sheet.rows.size(), 2U);
    EXPECT_EQ(sheet.rows[0].cells, (QStringList {u8("商品名称"), u8("计量单位"), u8("商品简称"), u8("条形码")}));
}

} // namespace
} // namespace kovra::test
