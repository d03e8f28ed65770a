#include "ProgramTestSupport.h"

#include "master_data/FrmMasterList.h"
#include "shell/FrmMDI.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"
#include "users/FrmPassword.h"
#include "users/LoginUser.h"
#include "users/PasswordHash.h"

#include "FilterMC.h"
#include "KovraCell.h"
#include "UTextbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kovra {
namespace {

using test::u;

class PasswordTest : public test::BackendProgramTest {
protected:
    void SetUp() override
    {
        BackendProgramTest::SetUp();
        if (IsSkipped())
            return;
        addUser(2, u("张三"), QStringLiteral("Pass2"), {72, 68});
        addUser(3, u("李四"), QString(), {72});
        ASSERT_TRUE(startProgram());
        desktop.clearMessages();
    }

    // Runs `body` on the password dialog once it is shown modally; whatever stays open is closed.
    void onDialog(std::function<void(FrmPassword &)> body)
    {
        watch.disconnect();
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [this, body] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<FrmPassword *>(window); dialog && dialog->isVisible()) {
                    watch.stop();
                    ++dialogsSeen;
                    body(*dialog);
                    if (dialog->isVisible())
                        dialog->reject();
                    return;
                }
            }
        });
        watch.start();
    }

    static void fill(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

    static void submit(FrmPassword &dialog, const QString &old, const QString &new1, const QString &new2)
    {
        if (dialog.txtOldPassword)
            fill(dialog.txtOldPassword, old);
        fill(dialog.txtNewPassword, new1);
        fill(dialog.txtNewPassword2, new2);
        QTest::mouseClick(dialog.CmdOK, Qt::LeftButton);
    }

    QString storedPassword(int user) const
    {
        return readText(u("select 密码 from 用户信息表 where 用户编号=?"), {user});
    }

    // No typed password may reach a message or the clipboard.
    void expectNowhere(const QStringList &passwords) const
    {
        for (const QString &password : passwords) {
            for (const QString &text : desktop.messageTexts())
                EXPECT_FALSE(text.contains(password)) << text.toStdString();
            EXPECT_FALSE(desktop.clipboard.contains(password));
        }
    }

    int dialogsSeen = 0;
    QTimer watch;
};

TEST_P(PasswordTest, OperatorChangesHisOwnPasswordFromTheMenu)
{
    ASSERT_TRUE(logIn(QStringLiteral("2"), QStringLiteral("Pass2")));
    FrmMDI *main = program().mainWindow;
    QAction *entry = main->menuEntry(u("修改密码"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->isEnabled());
    // A top-level entry, just before "关于".
    const QList<QAction *> bar = main->menuBar()->actions();
    ASSERT_EQ(bar.indexOf(entry) + 1, bar.indexOf(main->menuEntry(u("关于"))));
    EXPECT_EQ(desktop.messages.size(), 0u);

    const QString before = storedPassword(2);
    onDialog([&](FrmPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u("修改密码"));
        struct Refusal {
            const char *old, *new1, *new2, *message;
        };
        const Refusal refusals[] = {
            {"pass2", "Neu-1", "Neu-1", "原密码错误!"},
            {"Pass2", "Neu-1", "Neu-2", "两次输入的新密码不一致!"},
            {"Pass2", "", "", "新密码不能为空!"},
        };
        for (const Refusal &r : refusals) {
            desktop.clearMessages();
            submit(dialog, QString::fromUtf8(r.old), QString::fromUtf8(r.new1), QString::fromUtf8(r.new2));
            EXPECT_EQ(desktop.messageTexts(), QStringList {u(r.message)});
            EXPECT_TRUE(dialog.isVisible()) << r.message;
            EXPECT_EQ(storedPassword(2), before) << r.message;
        }
        desktop.clearMessages();
        submit(dialog, QStringLiteral("Pass2"), QStringLiteral("Neu-1"), QStringLiteral("Neu-1"));
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, u("密码已修改!"));
        EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Information);
        EXPECT_FALSE(dialog.isVisible());
    });
    main->openEntry(u("修改密码"));
    EXPECT_EQ(dialogsSeen, 1);
    const QString stored = storedPassword(2);
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(passwordMatches(QStringLiteral("Neu-1"), stored));
    expectNowhere({QStringLiteral("Neu-1"), QStringLiteral("Pass2")});

    EXPECT_FALSE(logIn(QStringLiteral("2"), QStringLiteral("Pass2")));
    EXPECT_EQ(desktop.messageTexts().last(), u("用户编号或密码错误!"));
    EXPECT_TRUE(logIn(QStringLiteral("2"), QStringLiteral("Neu-1")));
}

// The manager resets a password without knowing it; the user logs in with it and changes it.
TEST_P(PasswordTest, ManagerSetsAUsersPasswordFromTheUserList)
{
    desktop.answers = {MsgAnswer::No};
    ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
    FrmMDI *main = program().mainWindow;
    main->openEntry(u("用户信息"));
    QMdiSubWindow *child = main->childWindow(u("用户信息"));
    ASSERT_TRUE(child);
    auto *list = qobject_cast<FrmMasterList *>(child->widget());
    ASSERT_TRUE(list && list->CmdPassword);
    EXPECT_TRUE(list->CmdPassword->isVisible());
    EXPECT_EQ(list->CmdPassword->text(), u("设置密码"));
    KovraCellModel &grid = list->FilterMC1->MC()->model();
    // The list fills after the filter grid's delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.GetRows() == 3; }, 5000));
    for (int row = 1; row <= grid.GetRows(); ++row) {
        if (grid.GetTextByCell2(row, list->logic().texts().keyColumn) == QStringLiteral("3"))
            grid.SetSelectedSingleRow(row);
    }
    ASSERT_GT(grid.GetSelectedSingleRow(), 0);
    desktop.clearMessages();
    onDialog([&](FrmPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u("设置密码"));
        EXPECT_EQ(dialog.txtOldPassword, nullptr);
        submit(dialog, QString(), QStringLiteral("Reset3"), QStringLiteral("Reset3"));
    });
    QTest::mouseClick(list->CmdPassword, Qt::LeftButton);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("密码已修改!")});
    expectNowhere({QStringLiteral("Reset3")});
    // What the grid shows of the user is never the password or its hash.
    for (int row = 1; row <= grid.GetRows(); ++row) {
        for (int col = 1; col <= grid.GetCols(); ++col)
            EXPECT_FALSE(grid.GetTextByCell(row, col).contains(QStringLiteral("argon2")));
    }

    EXPECT_FALSE(logIn(QStringLiteral("3"), QString()));
    desktop.clearMessages();
    ASSERT_TRUE(logIn(QStringLiteral("3"), QStringLiteral("Reset3")));
    EXPECT_TRUE(desktop.messages.empty()) << "no question for a user with a password";
    onDialog([&](FrmPassword &dialog) {
        submit(dialog, QStringLiteral("Reset3"), QStringLiteral("Own3"), QStringLiteral("Own3"));
    });
    program().mainWindow->openEntry(u("修改密码"));
    EXPECT_FALSE(logIn(QStringLiteral("3"), QStringLiteral("Reset3")));
    EXPECT_TRUE(logIn(QStringLiteral("3"), QStringLiteral("Own3")));
}

TEST_P(PasswordTest, OnlyTheManagerSetsPasswordsInTheUserList)
{
    ASSERT_TRUE(logIn(QStringLiteral("2"), QStringLiteral("Pass2")));
    program().mainWindow->openEntry(u("用户信息"));
    QMdiSubWindow *child = program().mainWindow->childWindow(u("用户信息"));
    ASSERT_TRUE(child);
    auto *list = qobject_cast<FrmMasterList *>(child->widget());
    ASSERT_TRUE(list);
    KovraCellModel &grid = list->FilterMC1->MC()->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.GetRows() == 3; }, 5000));
    grid.SetSelectedSingleRow(3);
    desktop.clearMessages();
    QTest::mouseClick(list->CmdPassword, Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("只有管理员可以设置密码!")});
    EXPECT_EQ(dialogsSeen, 0);
}

TEST_P(PasswordTest, AnOperatorWithoutAPasswordIsAskedAfterEachLogin)
{
    desktop.answers = {MsgAnswer::No};
    ASSERT_TRUE(logIn(QStringLiteral("3"), QString()));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("当前用户尚未设置密码,是否现在设置?"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(passwordMatches(QString(), storedPassword(3)));
    EXPECT_EQ(dialogsSeen, 0);

    // Yes opens "修改密码" over the main window; the current password is the empty one.
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    onDialog([&](FrmPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u("修改密码"));
        EXPECT_EQ(dialog.parentWidget(), program().mainWindow.data());
        submit(dialog, QString(), QStringLiteral("First3"), QStringLiteral("First3"));
    });
    ASSERT_TRUE(logIn(QStringLiteral("3"), QString()));
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(desktop.messageTexts(), QStringList({u("当前用户尚未设置密码,是否现在设置?"), u("密码已修改!")}));
    EXPECT_TRUE(passwordMatches(QStringLiteral("First3"), storedPassword(3)));

    desktop.clearMessages();
    EXPECT_TRUE(logIn(QStringLiteral("3"), QStringLiteral("First3")));
    EXPECT_TRUE(desktop.messages.empty());
}

KOVRA_ON_BOTH_BACKENDS(PasswordTest);

} // namespace
} // namespace kovra
