#include "ProgramTestSupport.h"

#include "master_data/FrmMasterList.h"
#include "shell/FrmMDI.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"
#include "users/FrmPowerSet.h"
#include "users/LoginUser.h"
#include "users/frmTemplatePower.h"

#include "FilterMC.h"
#include "KovraCell.h"
#include "UTextbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kovra {
namespace {

using test::u;

constexpr int PermissionCount = 84; // the shop's "权限名称表": 10 groups and their 74 permissions

class PowerSetTest : public test::BackendProgramTest {
protected:
    void SetUp() override
    {
        BackendProgramTest::SetUp();
        if (IsSkipped())
            return;
        for (const QString &statement : test::scriptStatements(QStringLiteral("data/code_tables.sql"))) {
            if (statement.contains(u("权限名称表")))
                shop->execute(statement);
        }
        addUser(2, u("张三"), QStringLiteral("pw2"), {72});
        shop->execute(u("UPDATE 用户信息表 SET 职位='店员' WHERE 用户编号=2"));
        addUser(3, u("李四"), QStringLiteral("pw3"));
        setPower(3, 72, false);
        ASSERT_TRUE(startProgram());
        desktop.clearMessages();
    }

    // The editor over the program's shop, for the manager, shown without waiting.
    std::unique_ptr<FrmPowerSet> openEditor()
    {
        desktop.answers = {MsgAnswer::No};
        EXPECT_TRUE(logIn(QStringLiteral("1"), QString()));
        desktop.clearMessages();
        auto editor = std::make_unique<FrmPowerSet>(program().shop);
        editor->show();
        return editor;
    }

    QCheckBox *box(FrmPowerSet &editor, const QString &tag)
    {
        for (QCheckBox *b : editor.taggedBoxes()) {
            if (b->property("Tag").toString() == tag)
                return b;
        }
        ADD_FAILURE() << "no box " << tag.toStdString();
        return nullptr;
    }

    int rowsOf(int user) { return readText(u("select count(*) from 用户权限设置表 where 用户编号=?"), {user}).toInt(); }

    // Rows written as another program would, while the program holds the shop.
    void grant(int user, std::initializer_list<int> powers)
    {
        auto db = openShop();
        for (int power : powers)
            db->execute(u("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (?, ?, -1)"), {user, power});
    }

    static int twips(int pixels) { return pixelsToTwips(pixels); }

    // Runs `body` on the template dialog once it is shown modally, then clicks "确定" (when it is
    // still open) or closes it with Esc.
    void withTemplates(std::function<void(frmTemplatePower &)> body, bool ok = true)
    {
        watch.disconnect();
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [this, body, ok] {
            auto *dialog = qobject_cast<frmTemplatePower *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            body(*dialog);
            if (!dialog->isVisible())
                return;
            if (ok)
                QTest::mouseClick(dialog->CmdOK, Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        watch.start();
    }

    static QStringList listed(frmTemplatePower &dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.CmbQuickPower->count(); ++i)
            names << dialog.CmbQuickPower->itemText(i);
        return names;
    }

    static void choose(frmTemplatePower &dialog, const QString &name)
    {
        dialog.CmbQuickPower->setCurrentIndex(dialog.CmbQuickPower->findText(name));
    }

    int templateRows(const QString &name)
    {
        return readText(u("select count(*) from 权限模板表 where 模板名称=?"), {name}).toInt();
    }

    QTimer watch;
};

TEST_P(PowerSetTest, ListsUsersAndGroupsAndWaitsForAUser)
{
    auto editor = openEditor();
    EXPECT_EQ(editor->windowTitle(), u("用户权限"));
    EXPECT_EQ(editor->size(), QSize(468, 870));
    ASSERT_EQ(editor->ComUsers->count(), 2);
    EXPECT_EQ(editor->ComUsers->itemText(0), u("2------张三------店员"));
    EXPECT_EQ(editor->ComUsers->itemText(1), u("3------李四"));
    EXPECT_EQ(editor->userNumbers(), (std::vector<long> {2, 3}));

    ASSERT_EQ(editor->FraX.size(), 11u);
    EXPECT_EQ(editor->chkSub.size(), 74u);
    EXPECT_EQ(editor->taggedBoxes().size(), std::size_t(PermissionCount));
    EXPECT_EQ(editor->chkF[1]->text(), u("购进入库单"));
    EXPECT_EQ(editor->chkF[1]->property("Tag").toString(), QStringLiteral("74"));
    EXPECT_EQ(editor->chkF[10]->text(), u("系统"));
    // The first group's children in their order, 300 twips apart below the parent.
    EXPECT_EQ(editor->chkSub[0]->text(), u("打开购进入库单"));
    EXPECT_EQ(editor->chkSub[0]->parentWidget(), editor->FraX[1]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(twips(editor->chkSub[i]->x()), 390) << i; // 400 twips, whole pixels
        EXPECT_EQ(twips(editor->chkSub[i]->y()), 300 * i + 300) << i;
    }
    EXPECT_EQ(twips(editor->FraX[1]->y()), 45);
    for (QWidget *w : std::initializer_list<QWidget *> {editor->CmdSave, editor->CmdLoadTemplatePower,
             editor->CmdSaveTemplatePower, editor->FraX[1], editor->FraX[10]})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Every group collapsed fits; opened, the list is taller than its window and the scroll bar
    // covers the rest, one pixel a step.
    EXPECT_EQ(editor->VS->maximum(), 0);
    EXPECT_EQ(editor->VS->singleStep(), 1);
    grant(2, {74, 75, 76, 77, 78, 79, 80, 81, 82, 83});
    editor->SelectUser(2);
    EXPECT_EQ(editor->VS->maximum(), editor->P1->height() - editor->P2->height());
    EXPECT_GT(editor->VS->maximum(), 0);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_P(PowerSetTest, AUserWithoutRowsGetsOneRowPerPermission)
{
    grant(3, {49});
    auto editor = openEditor();
    EXPECT_EQ(rowsOf(2), 1);
    editor->SelectUser(2);
    EXPECT_EQ(editor->ComUsers->currentIndex(), 0);
    EXPECT_TRUE(editor->CmdSave->isEnabled());
    EXPECT_TRUE(editor->FraX[1]->isEnabled());
    // His one row grants the login (72); every other box is cleared.
    for (QCheckBox *b : editor->taggedBoxes())
        EXPECT_EQ(b->isChecked(), b->property("Tag").toString() == QStringLiteral("72")) << b->text().toStdString();

    QTest::mouseClick(box(*editor, QStringLiteral("80")), Qt::LeftButton);
    QTest::mouseClick(box(*editor, QStringLiteral("58")), Qt::LeftButton);
    QTest::mouseClick(editor->CmdSave, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("注意:用户下次会以新的权限登陆"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(rowsOf(2), PermissionCount);
    EXPECT_EQ(readText(u("select count(*) from 用户权限设置表 where 用户编号=2 and 权限值<>0")), QStringLiteral("3"));
    EXPECT_EQ(
        readText(u("select 权限值 from 用户权限设置表 where 用户编号=2 and 权限编号=58")), QStringLiteral("True"));

    // Storing again changes the rows, adds none; another user's values are loaded as stored.
    QTest::mouseClick(box(*editor, QStringLiteral("58")), Qt::LeftButton);
    QTest::mouseClick(editor->CmdSave, Qt::LeftButton);
    EXPECT_EQ(rowsOf(2), PermissionCount);
    EXPECT_EQ(
        readText(u("select 权限值 from 用户权限设置表 where 用户编号=2 and 权限编号=58")), QStringLiteral("False"));
    editor->SelectUser(3);
    EXPECT_TRUE(box(*editor, QStringLiteral("49"))->isChecked());
    EXPECT_FALSE(box(*editor, QStringLiteral("80"))->isChecked());
}

TEST_P(PowerSetTest, ClearingAParentCollapsesItsFrameAndTickingRestoresIt)
{
    grant(2, {74, 1, 75});
    auto editor = openEditor();
    editor->SelectUser(2);
    QFrame *first = editor->FraX[1];
    QFrame *second = editor->FraX[2];
    const int openHeight = first->height();
    const int secondTop = second->y();
    const int listHeight = editor->P1->height();
    EXPECT_EQ(twips(openHeight), 300 * 11 + 300 + 255 + 90) << "the lowest of 12 children and the margin";
    EXPECT_TRUE(editor->chkSub[0]->isEnabled());

    QTest::mouseClick(editor->chkF[1], Qt::LeftButton);
    EXPECT_EQ(twips(first->height()), 255);
    EXPECT_EQ(second->y(), secondTop - (openHeight - first->height()));
    EXPECT_EQ(editor->P1->height(), listHeight - (openHeight - first->height()));
    EXPECT_EQ(editor->VS->maximum(), std::max(0, editor->P1->height() - editor->P2->height()));
    EXPECT_FALSE(editor->chkSub[0]->isEnabled());
    EXPECT_TRUE(editor->chkSub[0]->isChecked());

    QTest::mouseClick(editor->chkF[1], Qt::LeftButton);
    EXPECT_EQ(first->height(), openHeight);
    EXPECT_EQ(second->y(), secondTop);
    EXPECT_TRUE(editor->chkSub[0]->isEnabled());
    EXPECT_TRUE(editor->chkSub[0]->isChecked());
    EXPECT_FALSE(editor->chkSub[1]->isChecked());

    // A group whose parent is not granted is shown collapsed when the user is loaded.
    EXPECT_EQ(twips(editor->FraX[3]->height()), 255);
}

TEST_P(PowerSetTest, DraggingTheListMovesItWithinItsWindow)
{
    grant(2, {74, 75, 76, 77, 78, 79, 80, 81, 82, 83});
    auto editor = openEditor();
    editor->SelectUser(2);
    QWidget *list = editor->P1;
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseMove(list, QPoint(200, 200));
    EXPECT_EQ(list->y(), -100);
    EXPECT_EQ(editor->VS->value(), 100);
    // Not below the top of the window, not above its bottom.
    QTest::mouseMove(list, QPoint(200, 2000));
    EXPECT_EQ(list->y(), 0);
    QTest::mouseMove(list, QPoint(200, -5000));
    EXPECT_EQ(list->y(), editor->P2->height() - list->height());
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(200, -5000));
    QTest::mouseMove(list, QPoint(200, 300));
    EXPECT_EQ(list->y(), editor->P2->height() - list->height());

    editor->VS->setValue(40);
    EXPECT_EQ(list->y(), -40);
}

// All rows or none: a refused row leaves the user's rows as they were, and no notice follows.
TEST_P(PowerSetTest, AFailingRowStoresNothing)
{
    test::refuseRowsWith(*openShop(), u("用户权限设置表"), u("权限编号"), 50);
    auto editor = openEditor();
    editor->SelectUser(2);
    QTest::mouseClick(box(*editor, QStringLiteral("74")), Qt::LeftButton);
    QTest::mouseClick(editor->CmdSave, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 1u) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QStringLiteral("SetDBByOpenstr3")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(rowsOf(2), 1);
}

// A permission the manager stores takes effect at the user's next login.
TEST_P(PowerSetTest, StoredPermissionsRuleTheUsersNextLogin)
{
    desktop.answers = {MsgAnswer::No};
    ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
    FrmMDI *main = program().mainWindow;
    EXPECT_TRUE(main->menuEntry(u("用户权限"))->isVisible());
    EXPECT_TRUE(main->menuEntry(u("用户权限"))->isEnabled());
    main->openEntry(u("用户信息"));
    auto *list = qobject_cast<FrmMasterList *>(main->childWindow(u("用户信息"))->widget());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->CmdPower->isVisible());
    KovraCellModel &grid = list->FilterMC1->MC()->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.GetRows() == 3; }, 5000));
    grid.SetSelectedSingleRow(2); // user 2

    auto store = [&](bool granted) {
        QTimer::singleShot(0, [&, granted] {
            auto *editor = qobject_cast<FrmPowerSet *>(QApplication::activeModalWidget());
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->chosenUser(), 2);
            EXPECT_EQ(editor->ComUsers->currentText(), u("2------张三------店员"));
            box(*editor, QStringLiteral("80"))->setChecked(granted);
            box(*editor, QStringLiteral("58"))->setChecked(granted);
            QTest::mouseClick(editor->CmdSave, Qt::LeftButton);
            editor->reject();
        });
        QTest::mouseClick(list->CmdPower, Qt::LeftButton);
    };
    store(true);
    EXPECT_EQ(desktop.messageTexts().last(), u("注意:用户下次会以新的权限登陆"));
    // The manager's own session is not changed, and neither is the user's until he logs in.
    ASSERT_TRUE(logIn(QStringLiteral("2"), QStringLiteral("pw2")));
    EXPECT_TRUE(program().mainWindow->menuEntry(u("商品信息"))->isEnabled());
    EXPECT_FALSE(program().mainWindow->menuEntry(u("用户权限"))->isEnabled());
}

// A template saved under a name with an apostrophe, listed once, applied to another user without
// storing anything until "确定", and deleted.
TEST_P(PowerSetTest, TemplatesAreSavedAppliedAndDeleted)
{
    const QString boss = u("老板's 模板");
    auto editor = openEditor();
    editor->SelectUser(2);
    QTest::mouseClick(box(*editor, QStringLiteral("80")), Qt::LeftButton);
    QTest::mouseClick(box(*editor, QStringLiteral("58")), Qt::LeftButton);

    for (const QString &typed : {QStringLiteral("  ") + boss + QStringLiteral(" "), QStringLiteral("B")}) {
        desktop.inputAnswers = {typed};
        withTemplates([&](frmTemplatePower &dialog) {
            EXPECT_EQ(dialog.windowTitle(), u("保存权限模板"));
            EXPECT_TRUE(dialog.CmdNew->isVisible());
            QTest::mouseClick(dialog.CmdNew, Qt::LeftButton);
            EXPECT_EQ(dialog.CmbQuickPower->currentText(), typed.trimmed());
        });
        QTest::mouseClick(editor->CmdSaveTemplatePower, Qt::LeftButton);
        EXPECT_EQ(editor->m_StrSelectedTemplateName, typed.trimmed());
    }
    ASSERT_EQ(desktop.inputRequests.size(), 2u);
    EXPECT_EQ(desktop.inputRequests[0].prompt, u("请输入新建权限模板的名称"));
    EXPECT_EQ(templateRows(boss), PermissionCount);
    EXPECT_EQ(readText(u("select 权限值 from 权限模板表 where 模板名称=? and 权限编号=58"), {boss}), u("True"));

    // Applied to a user who has none of it: the boxes only.
    editor->SelectUser(3);
    EXPECT_FALSE(box(*editor, QStringLiteral("58"))->isChecked());
    auto apply = [&](const QString &name) {
        withTemplates([&](frmTemplatePower &dialog) {
            EXPECT_EQ(dialog.windowTitle(), u("套用权限模板"));
            EXPECT_FALSE(dialog.CmdNew->isVisible());
            QStringList names = listed(dialog);
            names.sort();
            EXPECT_EQ(names, QStringList({QStringLiteral("B"), boss}));
            choose(dialog, name);
        });
        QTest::mouseClick(editor->CmdLoadTemplatePower, Qt::LeftButton);
    };
    apply(boss);
    EXPECT_TRUE(box(*editor, QStringLiteral("80"))->isChecked());
    EXPECT_TRUE(box(*editor, QStringLiteral("58"))->isChecked());
    EXPECT_TRUE(box(*editor, QStringLiteral("58"))->isEnabled()) << "its parent was ticked by the template";
    EXPECT_EQ(rowsOf(3), 1);
    // Another user discards what was applied.
    editor->SelectUser(2);
    editor->SelectUser(3);
    EXPECT_FALSE(box(*editor, QStringLiteral("58"))->isChecked());
    apply(boss);
    QTest::mouseClick(editor->CmdSave, Qt::LeftButton);
    EXPECT_EQ(readText(u("select 权限值 from 用户权限设置表 where 用户编号=3 and 权限编号=58")), u("True"));

    // Esc leaves the name empty and the boxes as they are.
    QTest::mouseClick(box(*editor, QStringLiteral("58")), Qt::LeftButton);
    withTemplates([&](frmTemplatePower &dialog) { choose(dialog, boss); }, false);
    QTest::mouseClick(editor->CmdLoadTemplatePower, Qt::LeftButton);
    EXPECT_TRUE(editor->m_StrSelectedTemplateName.isEmpty());
    EXPECT_FALSE(box(*editor, QStringLiteral("58"))->isChecked());

    desktop.clearMessages();
    desktop.answers = {MsgAnswer::No, MsgAnswer::Yes};
    withTemplates(
        [&](frmTemplatePower &dialog) {
            choose(dialog, boss);
            QTest::mouseClick(dialog.CmdDelete, Qt::LeftButton);
            EXPECT_EQ(listed(dialog).size(), 2);
            QTest::mouseClick(dialog.CmdDelete, Qt::LeftButton);
            EXPECT_EQ(listed(dialog), QStringList {QStringLiteral("B")});
        },
        false);
    QTest::mouseClick(editor->CmdLoadTemplatePower, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, u("确认要删除权限模板老板's 模板吗?"));
    EXPECT_EQ(desktop.messages[1].icon, MsgIcon::Question);
    EXPECT_EQ(desktop.messages[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(templateRows(boss), 0);
    EXPECT_EQ(templateRows(QStringLiteral("B")), PermissionCount);
}

KOVRA_ON_BOTH_BACKENDS(PowerSetTest);

} // namespace
} // namespace kovra
