// The program's first two screens as an operator sees them, drawn offscreen from the real
// start-up. With KOVRA_SCREENSHOT_DIR set, the pictures are also saved there (docs/screenshots).
#include "ProgramTestSupport.h"

#include "shell/FrmMDI.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"
#include "users/FrmPowerSet.h"

#include "TestSupport.h"
#include "UTextbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kovra {
namespace {

using test::u;

class ScreenshotTest : public test::ProgramTest { };

TEST_F(ScreenshotTest, LoginScreenAndMainWindowShowTheirPictures)
{
    for (const char *picture : {"BackGround1.jpg", "BackGround2.jpg"})
        ASSERT_TRUE(QFile::copy(test::sourcePath(QStringLiteral("data/") + QString::fromLatin1(picture)),
            programFolder() + QStringLiteral("/") + QString::fromLatin1(picture)));
    ASSERT_TRUE(startProgram());
    FrmLogin *login = program().loginScreen;
    ASSERT_TRUE(login);
    ASSERT_FALSE(login->background().isNull());

    QApplication::setActiveWindow(login);
    login->txtUserNum->TB->setFocus();
    QTest::keyClicks(login->txtUserNum->TB, QStringLiteral("1"));
    const QImage loginImage = login->grab().toImage();
    EXPECT_EQ(loginImage.size(), QSize(576, 319) * loginImage.devicePixelRatio());
    // The picture fills the screen: its light sky at the top, not the plain dialog colour.
    EXPECT_NE(loginImage.pixelColor(5, 5), login->palette().color(QPalette::Window));
    test::saveScreenshotIfAsked(loginImage, QStringLiteral("login.png"));

    QTest::keyClick(login->txtUserNum->TB, Qt::Key_Return);
    desktop.answers = {MsgAnswer::No};
    QTest::keyClick(login->txtPassword->TB, Qt::Key_Return);
    FrmMDI *main = program().mainWindow;
    ASSERT_TRUE(main && main->isVisible()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->windowTitle(), u("Kovra进销存   当前操作员:管理员"));
    main->showNormal();
    main->resize(1280, 760);
    QApplication::processEvents();
    EXPECT_FALSE(main->workspace()->picture().isNull());
    test::saveScreenshotIfAsked(main->grab().toImage(), QStringLiteral("main-window.png"));

    QImage aboutImage;
    QTimer::singleShot(0, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            aboutImage = box->grab().toImage();
            box->close();
        }
    });
    main->openEntry(menu::About);
    ASSERT_FALSE(aboutImage.isNull());
    test::saveScreenshotIfAsked(aboutImage, QStringLiteral("about.png"));
}

// The permission editor for a clerk who may open every list but not "销售出库单": that group collapsed.
TEST_F(ScreenshotTest, PermissionEditorWithOneGroupCollapsed)
{
    for (const QString &statement : test::scriptStatements(QStringLiteral("data/code_tables.sql"))) {
        if (statement.contains(u("权限名称表")))
            shop->execute(statement);
    }
    addUser(2, u("张三"), QStringLiteral("pw2"), {72, 74, 1, 2, 3, 75, 13, 77, 78, 49, 79, 80, 58, 81, 82, 83});
    shop->execute(u("UPDATE 用户信息表 SET 职位='店员' WHERE 用户编号=2"));
    ASSERT_TRUE(startProgram());
    ShopContext &shop = program().shop;
    shop.user.OperatorNo = ManagerUserNo;
    FrmPowerSet editor(shop);
    editor.SelectUser(2);
    editor.show();
    QApplication::processEvents();
    ASSERT_EQ(editor.chkF[3]->text(), u("销售出库单"));
    EXPECT_FALSE(editor.chkF[3]->isChecked());
    EXPECT_EQ(pixelsToTwips(editor.FraX[3]->height()), 255);
    const QImage image = editor.grab().toImage();
    EXPECT_EQ(image.size(), QSize(468, 870) * image.devicePixelRatio());
    test::saveScreenshotIfAsked(image, QStringLiteral("permission-editor.png"));
}

} // namespace
} // namespace kovra
