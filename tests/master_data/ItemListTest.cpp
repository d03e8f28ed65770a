// The item list and the item editor through the real screens, on a fresh shop and on the demo shop.

#include "MasterDataFixture.h"

#include "CLSPublicEvents.h"
#include "LibStrings.h"
#include "QtPlatform.h"
#include "shop_file/ShopDatabase.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class ItemListTest : public OnBothBackends<MasterDataTest> {
protected:
    void addItem(const char *name, const char *unit)
    {
        db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES (?, ?)"), {u8(name), u8(unit)});
    }

    void openEditorByAdd()
    {
        click(list->CmdAddNew);
        ASSERT_TRUE(editor);
    }
};

TEST_P(ItemListTest, AnItemAddedInTheEditorIsFoundAtOnceByItsPinyinInitials)
{
    addItem("螺丝钉", "盒");
    open(MasterKind::Items);
    openEditorByAdd();
    EXPECT_EQ(editor->windowTitle(), u8("添加商品"));
    EXPECT_EQ(editor->cmdAdd->text(), u8("确认添加"));
    EXPECT_FALSE(editor->cmdAdd->isEnabled());
    EXPECT_EQ(editor->focusWidget(), field(u8("商品名称"))->TB);

    type(field(u8("商品名称")), u8("  苹果 "));
    type(field(u8("计量单位")), u8("斤"));
    EXPECT_TRUE(editor->cmdAdd->isEnabled());
    click(editor->cmdAdd);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(editor->cmdAdd->text(), u8("继续添加"));
    EXPECT_FALSE(editor->cmdAdd->isEnabled());
    EXPECT_EQ(rows(u8("select 商品名称, 计量单位, 商品助记码 from 商品信息 where 商品编号=2")),
        (std::vector<QStringList> {{u8("苹果"), u8("斤"), u8("苹果||pg|")}}));
    // The list was refreshed by the save.
    EXPECT_EQ(gridColumn(u8("商品名称")), (QStringList {u8("螺丝钉"), u8("苹果")}));

    // The editor writes exactly what the batch reset writes.
    const QString saved = scalar(u8("select 商品助记码 from 商品信息 where 商品编号=2"));
    list->logic().resetMnemonics();
    EXPECT_EQ(scalar(u8("select 商品助记码 from 商品信息 where 商品编号=2")), saved);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("设置完成")});

    editor->close();
    UTextbox *nameBox = list->FilterMC1->FastFilter(grid().GetColNumByCap(u8("商品名称")));
    type(nameBox, QStringLiteral("pg"));
    list->FilterMC1->RefreshMC();
    EXPECT_EQ(gridColumn(u8("商品名称")), QStringList {u8("苹果")});
}

// The program's texts and the library's stay one whole simplified screen on an English desktop,
// a language-less one and a zh_TW one.
TEST_P(ItemListTest, EveryLocaleShowsOneWholeSimplifiedScreen)
{
    addItem("螺丝钉", "盒");
    for (const char *locale : {"en_US", "C", "zh_TW"}) {
        desktop.languageId = languageIdForLocale(QLocale(QString::fromLatin1(locale)));
        reloadLibStrings();
        open(MasterKind::Items);
        EXPECT_EQ(list->FilterMC1->LabMCCount->text(), u8("当前显示: 条目数=1")) << locale;
        EXPECT_EQ(list->CmdAddNew->text(), u8("新增")) << locale;
        EXPECT_EQ(list->FilterMC1->UChkBlur->text(), u8("启用模糊查询")) << locale;
    }
    desktop.languageId = LangSimplifiedChinese;
    reloadLibStrings();
}

TEST_P(ItemListTest, AnOwnerAddedColumnIsEditedSavedWithItsCompanionAndListed)
{
    // 产地 lands before the mnemonic columns, as an owner would place it; the views are then made
    // again for the new columns, as the set-up tools make them.
    shop_file::dropShopViews(*db);
    db->execute(u8("ALTER TABLE 商品信息 RENAME COLUMN 商品助记码 TO 产地"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 商品助记码 TEXT"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 产地助记码 TEXT"));
    shop_file::createSavedQueries(*db);
    shop_file::rebuildViews(*db);
    open(MasterKind::Items);
    openEditorByAdd();
    ASSERT_TRUE(field(u8("产地")));
    EXPECT_EQ(editor->labInfosTit[5]->text(), u8("产地:"));
    EXPECT_EQ(editor->TxtInfos[5]->toolTip(), u8("中键清除"));
    EXPECT_FALSE(field(u8("商品助记码")));
    EXPECT_FALSE(field(u8("产地助记码")));

    type(field(u8("商品名称")), u8("啤酒"));
    type(field(u8("计量单位")), u8("瓶"));
    type(field(u8("商品简称")), u8("啤"));
    type(field(u8("产地")), u8("青岛"));
    click(editor->cmdAdd);
    EXPECT_EQ(rows(u8("select 商品名称, 商品简称, 产地, 产地助记码, 商品助记码 from 商品信息")),
        (std::vector<QStringList> {{u8("啤酒"), u8("啤"), u8("青岛"), u8("青岛|qd"), u8("啤酒|啤|pj|p")}}));
    EXPECT_EQ(gridColumn(u8("产地")), QStringList {u8("青岛")});
}

TEST_P(ItemListTest, RequiredFieldsAreRefusedInOrderAndNothingIsWritten)
{
    open(MasterKind::Items);
    openEditorByAdd();
    const QString before = masterData();
    const struct {
        const char *name;
        const char *unit;
        const char *message;
    } cases[] = {
        {"   ", "盒", "必须填写商品名称!"},
        {"", "", "必须填写商品名称!"},
        {"扳手", "  ", "必须填写计量单位!"},
    };
    for (const auto &c : cases) {
        desktop.clearMessages();
        type(field(u8("商品名称")), u8(c.name));
        type(field(u8("计量单位")), u8(c.unit));
        click(editor->cmdAdd);
        EXPECT_EQ(desktop.messageTexts(), QStringList {u8(c.message)});
        EXPECT_EQ(desktop.messages.front().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(editor->isVisible());
    }
    EXPECT_EQ(masterData(), before);

    // Closing with the unsaved change asks; Yes with a field still empty keeps the window open.
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    editor->close();
    EXPECT_EQ(desktop.messageTexts(), (QStringList {u8("是否保存?"), u8("必须填写计量单位!")}));
    EXPECT_TRUE(editor && editor->isVisible());
}

TEST_P(ItemListTest, EnterMovesOnAndTheMiddleButtonEmptiesAField)
{
    open(MasterKind::Items);
    openEditorByAdd();
    UTextbox *name = field(u8("商品名称"));
    UTextbox *unit = field(u8("计量单位"));
    type(name, u8("扳手"));
    QTest::keyClick(name->TB, Qt::Key_Return);
    EXPECT_EQ(editor->focusWidget(), unit->TB);
    EXPECT_EQ(name->Text(), u8("扳手"));
    EXPECT_TRUE(desktop.messages.empty());
    QTest::mouseClick(name->TB, Qt::MiddleButton);
    EXPECT_EQ(name->Text(), QString());
    EXPECT_EQ(editor->focusWidget(), name->TB);
}

TEST_P(ItemListTest, TextsAreStoredAsTypedAndChangeNoQuery)
{
    open(MasterKind::Items);
    openEditorByAdd();
    const QString hostile = u8("O'Neil \"钉\" [x] 100% _a; DROP TABLE 商品信息 -- ，（中）！");
    type(field(u8("商品名称")), u8("  ") + hostile + u8("  "));
    type(field(u8("计量单位")), u8("'"));
    click(editor->cmdAdd);
    EXPECT_EQ(rows(u8("select 商品名称, 计量单位 from 商品信息")), (std::vector<QStringList> {{hostile, u8("'")}}));
    EXPECT_EQ(gridColumn(u8("商品名称")), QStringList {hostile});
}

TEST_P(ItemListTest, EditAndCopyOnTheDemoShop)
{
    useDemoShop();
    open(MasterKind::Items);
    const int items = scalar(u8("select count(*) from 商品信息")).toInt();
    ASSERT_EQ(gridRows(), items);
    const int row = 3;
    const QString key = grid().GetTextByCell2(row, u8("商品编号"));
    const QString name = grid().GetTextByCell2(row, u8("商品名称"));
    grid().SetSelectedSingleRow(row);

    click(list->CmdEdit);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u8("编辑已有商品信息"));
    EXPECT_EQ(editor->cmdAdd->text(), u8("确认编辑"));
    EXPECT_EQ(field(u8("商品名称"))->Text(), name);
    EXPECT_FALSE(editor->cmdAdd->isEnabled());
    type(field(u8("计量单位")), u8("箱"));
    click(editor->cmdAdd);
    EXPECT_EQ(editor->cmdAdd->text(), u8("确认编辑"));
    EXPECT_EQ(scalar(u8("select 计量单位 from 商品信息 where 商品编号=") + key), u8("箱"));
    EXPECT_EQ(scalar(u8("select count(*) from 商品信息")).toInt(), items);
    editor->close();

    grid().SetSelectedSingleRow(row);
    click(list->CmdCopy);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u8("复制并添加为新商品"));
    EXPECT_EQ(field(u8("商品名称"))->Text(), name);
    type(field(u8("商品名称")), name + u8("二号"));
    click(editor->cmdAdd);
    EXPECT_EQ(scalar(u8("select count(*) from 商品信息")).toInt(), items + 1);
    EXPECT_EQ(scalar(u8("select 计量单位 from 商品信息 where 商品名称=?"), {name + u8("二号")}), u8("箱"));
    EXPECT_EQ(gridRows(), items + 1);
}

TEST_P(ItemListTest, DoubleClickOnARowEdits)
{
    addItem("螺丝钉", "盒");
    addItem("螺母", "盒");
    open(MasterKind::Items);
    const RECT cell = grid().GetCellRect(2, 1);
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    QTest::mouseDClick(&grid(), Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->FormProperty, 1);
    EXPECT_EQ(field(u8("商品名称"))->Text(), u8("螺母"));
}

TEST_P(ItemListTest, DeletionAsksAndARecordThatDocumentsUseIsKept)
{
    addItem("螺丝钉", "盒");
    addItem("螺母", "盒");
    addItem("扳手", "把");
    db->execute(u8("INSERT INTO 流水清单 (流水号, 单据编号, 商品编号, 数量) VALUES (1, 'A1', 3, 1)"));
    db->execute(u8("INSERT INTO 流水清单 (流水号, 单据编号, 商品编号, 数量) VALUES (2, 'A1', 3, 2)"));
    db->execute(u8("INSERT INTO 流水清单 (流水号, 单据编号, 商品编号, 数量) VALUES (3, 'A2', 3, 2)"));
    open(MasterKind::Items);

    desktop.answers = {MsgAnswer::No};
    grid().SetSelectedSingleRow(2);
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("确定删除下列商品吗?\r\n商品编号:2\r\n商品名称:螺母")});
    EXPECT_EQ(desktop.messages.front().icon, MsgIcon::Question);
    EXPECT_EQ(desktop.messages.front().buttons, MsgButtons::YesNo);
    EXPECT_EQ(gridRows(), 3);

    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    grid().SetSelectedSingleRow(2);
    click(list->CmdDel);
    EXPECT_EQ(scalar(u8("select count(*) from 商品信息 where 商品编号=2")), u8("0"));
    EXPECT_EQ(gridColumn(u8("商品名称")), (QStringList {u8("螺丝钉"), u8("扳手")}));

    desktop.clearMessages();
    grid().SetSelectedSingleRow(2);
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("该商品已被2张单据使用,不能删除!")});
    EXPECT_EQ(scalar(u8("select count(*) from 商品信息 where 商品编号=3")), u8("1"));
    EXPECT_EQ(gridRows(), 2);
}

TEST_P(ItemListTest, ButtonsWithoutARecordToWorkOn)
{
    open(MasterKind::Items);
    const struct {
        QPushButton *FrmMasterList::*button;
        const char *message;
        MsgIcon icon;
        const char *title;
    } empty[] = {
        {&FrmMasterList::CmdCopy, "没有可复制的项目", MsgIcon::Critical, "错误"},
        {&FrmMasterList::CmdEdit, "没有可编辑的项目", MsgIcon::Critical, ""},
        {&FrmMasterList::CmdDel, "没有项目可删除!", MsgIcon::Exclamation, ""},
    };
    for (const auto &c : empty) {
        desktop.clearMessages();
        click((*list).*c.button);
        ASSERT_EQ(desktop.messageTexts(), QStringList {u8(c.message)});
        EXPECT_EQ(desktop.messages.front().icon, c.icon);
        EXPECT_EQ(desktop.messages.front().title, u8(c.title));
    }
    addItem("螺丝钉", "盒");
    addItem("螺母", "盒");
    list->FilterMC1->RefreshMC();
    grid().SetSelectedSingleRow(0);
    const struct {
        QPushButton *FrmMasterList::*button;
        const char *message;
        const char *title;
    } unselected[] = {
        {&FrmMasterList::CmdCopy, "请先选定要复制的项目", "错误"},
        {&FrmMasterList::CmdEdit, "请先选定要编辑的项目", ""},
        {&FrmMasterList::CmdDel, "请先选定要删除的项目", "错误"},
    };
    for (const auto &c : unselected) {
        desktop.clearMessages();
        click((*list).*c.button);
        ASSERT_EQ(desktop.messageTexts(), QStringList {u8(c.message)});
        EXPECT_EQ(desktop.messages.front().icon, MsgIcon::Critical);
        EXPECT_EQ(desktop.messages.front().title, u8(c.title));
    }
    EXPECT_FALSE(editor);
}

TEST_P(ItemListTest, WithOneRowEachButtonWorksOnItWithoutASelection)
{
    addItem("螺丝钉", "盒");
    open(MasterKind::Items);
    ASSERT_EQ(gridRows(), 1);
    const struct {
        QPushButton *FrmMasterList::*button;
        int formProperty;
    } cases[] = {{&FrmMasterList::CmdEdit, 1}, {&FrmMasterList::CmdCopy, 2}};
    for (const auto &c : cases) {
        grid().SetSelectedSingleRow(0);
        click((*list).*c.button);
        ASSERT_TRUE(editor) << c.formProperty;
        EXPECT_EQ(editor->FormProperty, c.formProperty);
        EXPECT_EQ(field(u8("商品名称"))->Text(), u8("螺丝钉"));
        editor->close();
        delete editor.data();
    }
    grid().SetSelectedSingleRow(0);
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::No};
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("确定删除下列商品吗?\r\n商品编号:1\r\n商品名称:螺丝钉")});
}

TEST_P(ItemListTest, ColumnWidthsAreKeptUnderTheListsKey)
{
    addItem("螺丝钉", "盒");
    open(MasterKind::Items);
    grid().SetColWidth(1, 222);
    list->close();
    list.reset();
    EXPECT_TRUE(ini.GetFile(u8("商品信息"), QStringLiteral("ColWidth")).contains(QStringLiteral("222,")));
    open(MasterKind::Items);
    EXPECT_EQ(grid().GetColWidth(1), 222);
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

// The further fields (商品简称, 条形码) are made after the buttons; the keys still take them first.
TEST_P(ItemListTest, EnterAndTabRunThroughEveryFieldBeforeTheButtons)
{
    open(MasterKind::Items);
    openEditorByAdd();
    QList<QWidget *> fields;
    for (const char *column : {"商品名称", "计量单位", "商品简称", "条形码"}) {
        UTextbox *box = field(u8(column));
        ASSERT_TRUE(box) << column;
        fields << box->TB;
    }
    ASSERT_EQ(editor->focusWidget(), fields[0]);
    typeText(fields[0], u8("扳手"));
    for (int i = 1; i < fields.size(); ++i) {
        QTest::keyClick(editor->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(editor->focusWidget(), fields[i]) << i;
    }
    QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(editor->focusWidget(), editor->cmdAdd);
    QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(editor->focusWidget(), editor->cmdCancel);
}

} // namespace
KOVRA_ON_BOTH_BACKENDS(ItemListTest);

} // namespace kovra::test
