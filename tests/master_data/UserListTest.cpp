// The user list and the user editor, the permission refusals of the three lists and their menu
// entries, through the real screens.

#include "MasterDataFixture.h"

#include "DTPicker.h"
#include "shell/FrmMDI.h"
#include "shell/ProgramScreens.h"
#include "shell/ProgramState.h"

#include <QComboBox>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class UserListTest : public MasterDataTest { };

TEST_F(UserListTest, ThePasswordIsNeitherShownNorSearchable)
{
    open(MasterKind::Users);
    EXPECT_EQ(grid().GetColNumByCap(u8("密码")), -1);
    EXPECT_GE(grid().GetColNumByCap(u8("职位")), 0);
    EXPECT_EQ(gridColumn(u8("用户姓名")), (QStringList {u8("管理员"), u8("张三"), u8("李四")}));
    for (int i = 0; i < list->FilterMC1->fastFilterCount(); ++i)
        EXPECT_FALSE(fastFilterTag(list->FilterMC1->FastFilter(i)).contains(u8("密码")));
}

TEST_F(UserListTest, TheManagerTheOperatorAndAMakerOfDocumentsAreKept)
{
    db->execute(u8("INSERT INTO 流水清单 (流水号, 单据编号, 制单人, 商品编号, 数量) VALUES (1, 'A1', 3, 1, 1)"));
    db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名) VALUES (4, '王五')"));
    open(MasterKind::Users, operatorWithout(2));
    const QString before = masterData();
    const struct {
        const char *name;
        const char *message;
    } kept[] = {
        {"管理员", "不能删除管理员!"},
        {"张三", "不能删除当前登录的用户!"},
        {"李四", "该用户已制作1张单据,不能删除!"},
    };
    for (const auto &c : kept) {
        desktop.clearMessages();
        grid().SetSelectedSingleRow(rowOf(u8("用户姓名"), u8(c.name)));
        click(list->CmdDel);
        EXPECT_EQ(desktop.messageTexts(), QStringList {u8(c.message)});
    }
    EXPECT_EQ(masterData(), before);

    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    grid().SetSelectedSingleRow(rowOf(u8("用户姓名"), u8("王五")));
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("确定删除下列用户吗?\r\n用户编号:4\r\n用户姓名:王五")});
    EXPECT_EQ(gridRows(), 3);
}

TEST_F(UserListTest, ADeletedUsersPermissionsGoWithHimOrHeStays)
{
    db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名) VALUES (4, '王五')"));
    for (int power : {72, 25, 26})
        db->execute(u8("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (4, ?, -1)"), {power});
    db->execute(u8("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (3, 72, -1)"));
    const QString powers = u8("select 用户编号, 权限编号 from 用户权限设置表 order by 用户编号, 权限编号");
    open(MasterKind::Users);
    auto deleteWangWu = [&] {
        desktop.clearMessages();
        desktop.answers = {MsgAnswer::Yes};
        grid().SetSelectedSingleRow(rowOf(u8("用户姓名"), u8("王五")));
        click(list->CmdDel);
    };

    // The database refuses his permission rows: the user stays, with every right, and says why.
    db->execute(u8("CREATE TRIGGER 不删 BEFORE DELETE ON 用户权限设置表 BEGIN SELECT RAISE(ABORT, '不删'); END"));
    const auto before = rows(powers);
    deleteWangWu();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[1].text.startsWith(u8("DelDBByOpenstr"))) << desktop.messages[1].text.toStdString();
    EXPECT_EQ(scalar(u8("select count(*) from 用户信息表 where 用户编号=4")), u8("1"));
    EXPECT_EQ(rows(powers), before);
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(db->transactionDepth(), 0);

    db->execute(u8("DROP TRIGGER 不删"));
    deleteWangWu();
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("确定删除下列用户吗?\r\n用户编号:4\r\n用户姓名:王五")});
    EXPECT_EQ(scalar(u8("select count(*) from 用户信息表 where 用户编号=4")), u8("0"));
    EXPECT_EQ(rows(powers), (std::vector<QStringList> {{u8("3"), u8("72")}}));
    EXPECT_EQ(gridRows(), 3);
}

TEST_F(UserListTest, PermissionsButtonRefusesTheManager)
{
    open(MasterKind::Users);
    EXPECT_FALSE(list->CmdPower->isVisible());
    QList<long> handed;
    list->setPermissionEditor([&](long user, QWidget *) { handed << user; });
    EXPECT_TRUE(list->CmdPower->isVisible());
    grid().SetSelectedSingleRow(1);
    click(list->CmdPower);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("不能对管理员设置权限!")});
    grid().SetSelectedSingleRow(2);
    click(list->CmdPower);
    EXPECT_EQ(handed, QList<long> {2});
    // A list of one row needs no selection.
    grid().SetRows(1);
    grid().SetTextByCell2(u8("3"), 1, u8("用户编号"));
    grid().SetSelectedSingleRow(0);
    click(list->CmdPower);
    EXPECT_EQ(handed, (QList<long> {2, 3}));
}

TEST_F(UserListTest, EditorWritesItsElevenColumnsAndNeverThePassword)
{
    open(MasterKind::Users);
    click(list->CmdAddNew);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u8("添加用户"));
    QStringList sexes;
    for (int i = 0; i < editor->CmbSex->count(); ++i)
        sexes << editor->CmbSex->itemText(i);
    EXPECT_EQ(sexes, (QStringList {QString(), u8("男"), u8("女")}));
    ASSERT_EQ(editor->DTPickers.size(), 2u);
    EXPECT_EQ(editor->DTPickers[3]->property("Tag").toString(), u8("出身日期"));
    EXPECT_EQ(editor->DTPickers[5]->property("Tag").toString(), u8("入职日期"));
    EXPECT_TRUE(editor->DTPickers[3]->CanBeEmpty());
    EXPECT_FALSE(field(u8("用户名助记码")));

    click(editor->cmdAdd);
    type(field(u8("用户姓名")), u8("  "));
    click(editor->cmdAdd);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("必须填写用户姓名!")});

    type(field(u8("用户姓名")), u8("赵六"));
    editor->CmbSex->setCurrentIndex(2);
    type(field(u8("职位")), u8("会计"));
    editor->DTPickers[5]->setSelDate(u8("2020-03-01"));
    desktop.clearMessages();
    click(editor->cmdAdd);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(rows(u8("select 用户编号, 用户姓名, 性别, 出身日期, 入职日期, 职位, 用户名助记码, 职位助记码, 密码 "
                      "from 用户信息表 where 用户姓名=?"),
                  {u8("赵六")}),
        (std::vector<QStringList> {{u8("4"), u8("赵六"), u8("女"), QString(), u8("2020-03-01"), u8("会计"),
            u8("赵六|zn"), u8("会计|hj"), QString()}}));
    editor->close();

    grid().SetSelectedSingleRow(rowOf(u8("用户姓名"), u8("张三")));
    click(list->CmdEdit);
    ASSERT_TRUE(editor);
    EXPECT_EQ(field(u8("职位"))->Text(), u8("店员"));
    type(field(u8("用户姓名")), u8("张三丰"));
    click(editor->cmdAdd);
    EXPECT_EQ(rows(u8("select 用户姓名, 职位, 密码 from 用户信息表 where 用户编号=2")),
        (std::vector<QStringList> {{u8("张三丰"), u8("店员"), u8("secret2")}}));
}

// Every list refuses a missing permission with its message, shows no editor and changes nothing.
TEST_F(UserListTest, MissingPermissionsAreRefusedInEveryList)
{
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('螺母', '盒')"));
    db->execute(u8("INSERT INTO 往来单位信息 (往来单位名称, 作为供货商) VALUES ('华东', -1)"));
    const struct {
        MasterKind kind;
        int add, edit, del;
    } lists[] = {{MasterKind::Items, 59, 60, 61}, {MasterKind::Partners, 65, 66, 67}, {MasterKind::Users, 69, 70, 71}};
    const QString before = masterData();
    for (const auto &l : lists) {
        const struct {
            int power;
            QPushButton *FrmMasterList::*button;
            const char *message;
        } buttons[] = {
            {l.add, &FrmMasterList::CmdAddNew, "无权限进行复制或新增操作!"},
            {l.add, &FrmMasterList::CmdCopy, "无权限进行复制或新增操作!"},
            {l.edit, &FrmMasterList::CmdEdit, "无权限进行编辑操作!"},
            {l.del, &FrmMasterList::CmdDel, "无权限进行删除操作!"},
        };
        for (const auto &b : buttons) {
            open(l.kind, operatorWithout(2, {b.power}));
            grid().SetSelectedSingleRow(gridRows());
            desktop.answers = {MsgAnswer::Yes};
            click((*list).*b.button);
            EXPECT_EQ(desktop.messageTexts(), QStringList {u8(b.message)}) << b.power;
            EXPECT_EQ(desktop.messages.front().icon, MsgIcon::None);
            EXPECT_FALSE(editor);
        }
    }
    EXPECT_EQ(masterData(), before);
}

TEST_F(UserListTest, MenuEntriesFollowPermissionsAndOpenEachListOnce)
{
    ProgramState &state = program();
    state.shop = operatorWithout(2, {58, 68});
    FrmMDI window(state.shop);
    registerProgramScreens(window);
    EXPECT_FALSE(window.menuEntry(u8("商品信息"))->isEnabled());
    EXPECT_TRUE(window.menuEntry(u8("往来单位信息"))->isEnabled());
    EXPECT_FALSE(window.menuEntry(u8("用户信息"))->isEnabled());
    window.show();
    window.openEntry(u8("往来单位信息"));
    window.openEntry(u8("往来单位信息"));
    ASSERT_TRUE(window.childWindow(u8("往来单位信息")));
    EXPECT_EQ(window.workspace()->subWindowList().size(), 1);
    EXPECT_EQ(window.childWindow(u8("往来单位信息"))->widget()->objectName(), u8("FrmUnits"));
    EXPECT_TRUE(window.childWindow(u8("往来单位信息"))->isMaximized());
    window.childWindow(u8("往来单位信息"))->close();
    resetProgram();
}

} // namespace
} // namespace kovra::test
