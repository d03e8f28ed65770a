// "备份与恢复" in the running program: the menu entry, the dialog as the owner sees it, a backup to a
// stick and the restore of it, after which the program is back at the login on the restored shop.
#include "ProgramTestSupport.h"

#include "shell/BackupLogic.h"
#include "shell/DailyCompaction.h"
#include "shell/FrmBackup.h"
#include "shell/FrmMDI.h"
#include "shell/ProgramState.h"
#include "shop_file/SchemaVersion.h"
#include "users/FrmLogin.h"

#include "ClsDBFunction.h"
#include "UTextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kovra {
namespace {

using test::u;

class BackupScreenTest : public test::ProgramTest {
protected:
    void addDocument(const QString &number)
    {
        openShop()->execute(u("INSERT INTO 流水清单 (流水号, 单据编号, 日期, 单据属性, 商品编号, 数量, 制单人) "
                              "VALUES (1, ?, '2024-03-15 09:00:00', 1, 1, 1, 1)"),
            {number});
    }
    QString documents() { return readText(u("select count(*) from (select distinct 单据编号 from 流水清单)")); }

    // Opens the entry from the menu and works the dialog once it is up (filling its list may let
    // events through before it shows).
    void withTheDialog(const std::function<void(FrmBackup &)> &work)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<FrmBackup *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            seen = true;
            work(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        program().mainWindow->menuEntry(menu::Backup)->trigger();
        EXPECT_TRUE(seen);
    }
};

TEST_F(BackupScreenTest, TheOwnerBacksUpToAStickAndRestoresItFromTheProgram)
{
    addDocument(u("购进2024-03-14-0001"));
    ASSERT_TRUE(startProgram());
    desktop.answers = {MsgAnswer::No};
    ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
    FrmMDI *main = program().mainWindow;

    // A top-level entry just before "修改密码", for the holder of permission 84.
    const QList<QAction *> bar = main->menuBar()->actions();
    const qsizetype at = bar.indexOf(main->menuEntry(menu::Backup));
    ASSERT_GE(at, 0);
    EXPECT_EQ(bar.value(at + 1), main->menuEntry(menu::ChangePassword));
    EXPECT_TRUE(main->menuEntry(menu::Backup)->isEnabled());

    // The day's copy of the start-up, a damaged one, and one kept before an earlier restore.
    {
        QFile broken(compactionBackupPath(databasePath(), QDate(2024, 3, 14)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(QFile::copy(compactionBackupPath(databasePath(), QDate(2024, 3, 15)),
        beforeRestorePath(databasePath(), QDateTime(QDate(2024, 3, 13), QTime(17, 45, 0)))));

    const QString stick = programFolder() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    const QString backup = stick + u("/kovraDB-备份-2024-03-15.mdb");
    withTheDialog([&](FrmBackup &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u("备份与恢复"));
        EXPECT_TRUE(dialog.LabShopFile->text().startsWith(u("信息库文件:") + databasePath()));
        EXPECT_TRUE(dialog.LabShopFile->text().endsWith(u("版本:") + QString::number(shop_file::CurrentSchemaVersion)));
        QTableWidget *list = dialog.LstCopies;
        ASSERT_EQ(list->rowCount(), 3);
        const QStringList expected[]
            = {{"2024-03-15", "已校验", ""}, {"2024-03-14", "校验失败", ""}, {"2024-03-13", "已校验", "恢复前"}};
        // The checks fill in once the dialog is up.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int row = 0; row < 3; ++row) {
                    if (list->item(row, 3)->text() != expected[row][1])
                        return false;
                }
                return true;
            },
            10000));
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list->item(row, 0)->text(), expected[row][0]) << row;
            EXPECT_EQ(list->item(row, 3)->text(), expected[row][1]) << row;
            EXPECT_EQ(list->item(row, 4)->text(), expected[row][2]) << row;
            EXPECT_FALSE(list->item(row, 2)->text().isEmpty());
        }
        EXPECT_FALSE(dialog.CmdRestore->isEnabled());
        dialog.resize(680, 360);
        QApplication::processEvents();
        test::saveScreenshotIfAsked(dialog.grab().toImage(), QStringLiteral("backup-dialog.png"));

        // While it works, a busy pointer over the screen and its bar; both gone once it is done.
        bool busySeen = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            busySeen |= dialog.cursor().shape() == Qt::WaitCursor
                && dialog.findChild<QProgressDialog *>(QStringLiteral("PrgWork"));
        });
        watch.start();
        desktop.saveAnswers = {backup};
        QTest::mouseClick(dialog.CmdBackup, Qt::LeftButton);
        watch.stop();
        EXPECT_EQ(desktop.messageTexts().last(), u("备份完成,已通过校验:\r\n") + backup);
        EXPECT_TRUE(busySeen);
        EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(dialog.findChild<QProgressDialog *>(QStringLiteral("PrgWork")));
    });
    ASSERT_TRUE(databaseFileIsSound(backup));

    addDocument(u("销售2024-03-15-0001"));
    ASSERT_EQ(documents(), QStringLiteral("2"));
    desktop.openAnswers = {backup};
    desktop.answers = {MsgAnswer::Yes};
    bool restored = false;
    withTheDialog([&](FrmBackup &dialog) {
        QTest::mouseClick(dialog.CmdRestoreFile, Qt::LeftButton);
        restored = dialog.restored();
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(restored) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(desktop.openRequests.size(), 1u);
    EXPECT_EQ(desktop.messageTexts().last(), u("恢复完成,请重新登录!"));

    // Back at the login, on the restored shop, which this copy still marks as in use.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(program().mainWindow);
    ASSERT_TRUE(program().loginScreen && program().loginScreen->isVisible());
    EXPECT_FALSE(LoginUser().isManager());
    EXPECT_EQ(documents(), QStringLiteral("1"));
    DatabaseUseLock another(databasePath());
    EXPECT_FALSE(another.tryExclusive());

    desktop.answers = {MsgAnswer::No};
    FrmLogin *login = program().loginScreen;
    QApplication::setActiveWindow(login);
    for (auto [box, text] : {std::pair {login->txtUserNum, QStringLiteral("1")}, {login->txtPassword, QString()}}) {
        box->TB->setFocus();
        QTest::keyClicks(box->TB, text);
        QTest::keyClick(box->TB, Qt::Key_Return);
    }
    ASSERT_TRUE(program().mainWindow && program().mainWindow->isVisible());
    QString count;
    program().db->GetDBByOpenstr(u("select count(*) from 流水清单"), count);
    EXPECT_EQ(count, QStringLiteral("1"));
}

TEST_F(BackupScreenTest, ASelectedDailyCopyIsRestored)
{
    addDocument(u("购进2024-03-14-0001"));
    ASSERT_TRUE(startProgram());
    desktop.answers = {MsgAnswer::No};
    ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
    // The start-up's copy of the day holds the one document.
    addDocument(u("销售2024-03-15-0001"));
    ASSERT_EQ(documents(), QStringLiteral("2"));

    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    bool restored = false;
    withTheDialog([&](FrmBackup &dialog) {
        ASSERT_EQ(dialog.LstCopies->rowCount(), 1);
        EXPECT_FALSE(dialog.CmdRestore->isEnabled());
        dialog.LstCopies->selectRow(0);
        ASSERT_TRUE(dialog.CmdRestore->isEnabled());
        QTest::mouseClick(dialog.CmdRestore, Qt::LeftButton);
        restored = dialog.restored();
    });
    ASSERT_TRUE(restored) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(desktop.messageTexts().first().startsWith(u("确认要用所选备份恢复信息库吗?")));
    EXPECT_TRUE(desktop.openRequests.empty());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(program().loginScreen && program().loginScreen->isVisible());
    EXPECT_EQ(documents(), QStringLiteral("1"));
}

} // namespace
} // namespace kovra
