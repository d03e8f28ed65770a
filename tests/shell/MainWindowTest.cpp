#include "shell/FrmAbout.h"
#include "shell/FrmMDI.h"
#include "users/LoginUser.h"

#include "RecordingPlatform.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

#include <gtest/gtest.h>

namespace kovra {
namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A context of an operator alone: the window reads no database.
ShopContext userWith(qint32 number, std::initializer_list<int> powers)
{
    ShopContext shop;
    shop.user.OperatorNo = number;
    shop.user.OperatorName = QStringLiteral("测试员");
    for (int p : powers)
        shop.user.Powers[p] = true;
    return shop;
}

ShopContext manager()
{
    ShopContext shop = userWith(1, {});
    for (int p = 1; p <= 100; ++p)
        shop.user.Powers[p] = true;
    return shop;
}

const QString EveryScreen[]
    = {menu::PurchaseReceipt, menu::PurchaseReturn, menu::SalesIssue, menu::SalesReturn, menu::Stock, menu::Ledger,
        menu::Items, menu::Partners, menu::Users, menu::Permissions, menu::Settings, menu::Backup};

// A main window whose every entry has a screen: plain widgets named after their caption.
class MainWindowTest : public ::testing::Test {
protected:
    // The contexts live as long as the test, as the shell's outlives its windows.
    const ShopContext &keep(ShopContext shop) { return m_contexts.emplace_back(std::move(shop)); }

    std::unique_ptr<FrmMDI> open(ShopContext shop)
    {
        auto window = std::make_unique<FrmMDI>(keep(std::move(shop)));
        for (const QString &name : EveryScreen) {
            if (name == menu::Permissions || name == menu::Settings || name == menu::Backup) {
                window->setDialog(name, [this, name](QWidget *) { dialogsOpened << name; });
            } else {
                window->setChildScreen(name, [this, name] {
                    ++screensMade[name];
                    auto *screen = new QWidget;
                    screen->setObjectName(name);
                    screen->setFocusPolicy(Qt::StrongFocus);
                    return screen;
                });
            }
        }
        return window;
    }

    ScopedRecordingPlatform desktop;
    std::map<QString, int> screensMade;
    QStringList dialogsOpened;
    std::deque<ShopContext> m_contexts;
};

TEST_F(MainWindowTest, ManagerHasEveryEntryEnabled)
{
    auto window = open(manager());
    for (const QString &caption : EveryScreen)
        EXPECT_TRUE(window->menuEntry(caption)->isEnabled()) << caption.toStdString();
    EXPECT_TRUE(window->menuEntry(menu::Trade)->isEnabled());
    EXPECT_TRUE(window->menuEntry(menu::MasterData)->isEnabled());
    EXPECT_TRUE(window->menuEntry(menu::About)->isEnabled());
}

TEST_F(MainWindowTest, EntriesFollowThePermissions)
{
    struct Case {
        const char *name;
        ShopContext shop;
        QStringList enabled;
    };
    const std::vector<Case> cases = {
        {"all permissions but not the manager", userWith(2, {1, 13, 25, 37, 49, 51, 58, 62, 68, 73}),
            {menu::PurchaseReceipt, menu::PurchaseReturn, menu::SalesIssue, menu::SalesReturn, menu::Stock,
                menu::Ledger, menu::Items, menu::Partners, menu::Users, menu::Settings, menu::Trade, menu::MasterData}},
        {"no document permission", userWith(3, {2, 3, 14, 26, 38, 49, 58}),
            {menu::Stock, menu::Items, menu::MasterData}},
        {"one sales permission", userWith(4, {25}), {menu::SalesIssue, menu::Trade}},
        {"only the ledger", userWith(5, {51}), {menu::Ledger}},
        {"granted the backups", userWith(6, {84}), {menu::Backup}},
    };
    QStringList all(std::begin(EveryScreen), std::end(EveryScreen));
    all.push_back(menu::Trade);
    all.push_back(menu::MasterData);
    for (const Case &c : cases) {
        auto window = open(c.shop);
        for (const QString &caption : all) {
            const bool expected = c.enabled.contains(caption);
            EXPECT_EQ(window->menuEntry(caption)->isEnabled(), expected) << c.name << ": " << caption.toStdString();
        }
        EXPECT_TRUE(window->menuEntry(menu::About)->isEnabled()) << c.name;
    }
}

TEST_F(MainWindowTest, EntriesWithoutAScreenAreNotShown)
{
    FrmMDI window(keep(manager()));
    for (const QString &caption : EveryScreen)
        EXPECT_FALSE(window.menuEntry(caption)->isVisible()) << caption.toStdString();
    EXPECT_FALSE(window.menuEntry(menu::Trade)->isVisible());
    EXPECT_FALSE(window.menuEntry(menu::MasterData)->isVisible());
    EXPECT_TRUE(window.menuEntry(menu::About)->isVisible());

    window.setChildScreen(menu::Items, [] { return new QWidget; });
    EXPECT_TRUE(window.menuEntry(menu::Items)->isVisible());
    EXPECT_TRUE(window.menuEntry(menu::MasterData)->isVisible());
    EXPECT_FALSE(window.menuEntry(menu::Trade)->isVisible());
    // Clicking an entry that is not shown opens nothing.
    window.openEntry(menu::Stock);
    EXPECT_TRUE(window.workspace()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ShortcutOpensEachScreenOnceAndFocusesIt)
{
    auto window = open(manager());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_F3);
    QMdiSubWindow *sales = window->childWindow(menu::SalesIssue);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->widget()->objectName(), menu::SalesIssue);

    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(window->workspace()->activeSubWindow(), window->childWindow(menu::PurchaseReceipt));

    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(screensMade[menu::SalesIssue], 1);
    EXPECT_EQ(window->workspace()->subWindowList().size(), 2);
    EXPECT_EQ(window->workspace()->activeSubWindow(), sales);
    EXPECT_EQ(QApplication::focusWidget(), sales->widget());

    // Once closed, the entry makes the screen anew.
    sales->close();
    EXPECT_EQ(window->childWindow(menu::SalesIssue), nullptr);
    window->openEntry(menu::SalesIssue);
    EXPECT_EQ(screensMade[menu::SalesIssue], 2);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(MainWindowTest, DisabledShortcutOpensNothing)
{
    auto window = open(userWith(2, {1}));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F4);
    window->openEntry(menu::Permissions);
    EXPECT_TRUE(window->workspace()->subWindowList().isEmpty());
    EXPECT_TRUE(dialogsOpened.isEmpty());
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, DocumentScreenLastsWhenItsWindowCloses)
{
    FrmMDI window(keep(manager()));
    QWidget document;
    document.setObjectName(QStringLiteral("FrmDeals"));
    window.setDocumentScreen(menu::SalesReturn, &document);
    window.show();
    window.openEntry(menu::SalesReturn);
    QMdiSubWindow *first = window.childWindow(menu::SalesReturn);
    ASSERT_NE(first, nullptr);
    first->close();
    QApplication::processEvents();
    window.openEntry(menu::SalesReturn);
    EXPECT_EQ(window.childWindow(menu::SalesReturn)->widget(), &document);
    EXPECT_TRUE(document.isVisible());
    // The instance belongs to its owner, not to the window.
    window.workspace()->removeSubWindow(&document);
}

TEST_F(MainWindowTest, DialogEntriesOpenTheirDialog)
{
    auto window = open(manager());
    window->openEntry(menu::Permissions);
    window->menuEntry(menu::Settings)->trigger();
    EXPECT_EQ(dialogsOpened, QStringList({menu::Permissions, menu::Settings}));
}

TEST_F(MainWindowTest, ClosingAsksAndNoKeepsEverythingOpen)
{
    auto window = open(manager());
    window->show();
    window->openEntry(menu::Items);
    QWidget hiddenLogin;
    hiddenLogin.setAttribute(Qt::WA_QuitOnClose, false);

    desktop.answers = {MsgAnswer::No};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("确认要退出系统吗?"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);

    desktop.answers = {MsgAnswer::Yes};
    bool loginClosed = false;
    struct CloseSpy : QObject {
        bool *seen;
        explicit CloseSpy(bool *s)
            : seen(s)
        {
        }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close)
                *seen = true;
            return false;
        }
    } spy(&loginClosed);
    hiddenLogin.installEventFilter(&spy);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(loginClosed);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(desktop.messages.size(), 2u);
}

TEST_F(MainWindowTest, HiddenWindowClosesWithoutAsking)
{
    auto window = open(manager());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(MainWindowTest, ChildThatRefusesToCloseKeepsTheProgramOpen)
{
    FrmMDI window(keep(manager()));
    struct Stubborn : QWidget {
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    };
    window.setChildScreen(menu::Stock, [] { return new Stubborn; });
    window.show();
    window.openEntry(menu::Stock);
    desktop.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, BackgroundPictureComesFromTheProgramFolder)
{
    QTemporaryDir folder;
    desktop.folder = folder.path();
    {
        FrmMDI window(keep(manager()));
        EXPECT_TRUE(window.workspace()->picture().isNull());
    }
    ASSERT_TRUE(QFile::copy(
        test::sourcePath(QStringLiteral("data/BackGround2.jpg")), folder.filePath(QStringLiteral("BackGround2.jpg"))));
    FrmMDI window(keep(manager()));
    EXPECT_FALSE(window.workspace()->picture().isNull());

    // An unreadable picture is as good as none, and says nothing.
    QFile broken(folder.filePath(QStringLiteral("BackGround2.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    FrmMDI plain(keep(manager()));
    EXPECT_TRUE(plain.workspace()->picture().isNull());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(MainWindowTest, AboutBoxShowsContactLinesAndClosesOnEsc)
{
    QWidget owner;
    AboutInfo info;
    info.version = QStringLiteral("1.0.0");
    info.shopPath = QStringLiteral("/srv/shop/kovraDB.mdb");
    info.schemaVersion = 3;
    info.backupFolder = QStringLiteral("/srv/shop");
    info.contactLine1 = QStringLiteral("line one");
    info.contactLine2 = QStringLiteral("line two");
    FrmAbout about(info, &owner);
    EXPECT_EQ(about.windowTitle(), u("关于Kovra进销存"));
    EXPECT_EQ(about.LabVersion->text(), u("Kovra进销存  版本 1.0.0"));
    EXPECT_EQ(about.LabShop->text(), u("信息库文件: /srv/shop/kovraDB.mdb  (数据版本 3)"));
    EXPECT_EQ(about.LabBackup->text(), u("每日备份: /srv/shop"));
    EXPECT_EQ(about.LabAsk->text(), u("有问题可以联系我"));
    EXPECT_EQ(about.LabContact1->text(), QStringLiteral("line one"));
    EXPECT_EQ(about.LabContact2->text(), QStringLiteral("line two"));
    EXPECT_EQ(about.CmdOK->text(), u("确认"));
    EXPECT_EQ(about.CmdHelp->text(), u("帮助"));

    about.show();
    ASSERT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());

    about.show();
    QTest::mouseClick(about.CmdOK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// 帮助 opens the user's guide beside the program (a build) or in the package's documentation; a
// guide that is missing or cannot be opened is said.
TEST_F(MainWindowTest, HelpOpensTheUsersGuideOrSaysWhyNot)
{
    const QString folder = desktop.programFolder();
    EXPECT_EQ(userGuidePath(folder + QStringLiteral("/nowhere")), QString());
    AboutInfo info;
    FrmAbout missing(info);
    QTest::mouseClick(missing.CmdHelp, Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("没有找到使用说明:user-guide.html")});
    EXPECT_TRUE(desktop.openedDocuments.isEmpty());

    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("usr/lib/kovra"));
    const QString docs = root.filePath(QStringLiteral("usr/share/doc/kovra"));
    ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(docs));
    QFile beside(program + QStringLiteral("/user-guide.html"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(userGuidePath(program), program + QStringLiteral("/user-guide.html"));
    QFile installed(docs + QStringLiteral("/user-guide.html"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    info.guidePath = userGuidePath(program);
    EXPECT_EQ(info.guidePath, docs + QStringLiteral("/user-guide.html"));

    desktop.clearMessages();
    FrmAbout about(info);
    QTest::mouseClick(about.CmdHelp, Qt::LeftButton);
    EXPECT_EQ(desktop.openedDocuments, QStringList {info.guidePath});
    EXPECT_TRUE(desktop.messages.empty());
    desktop.openSucceeds = false;
    QTest::mouseClick(about.CmdHelp, Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("无法打开使用说明:") + info.guidePath});
}

// The guide that ships with the program speaks of every step of a shop's first day.
TEST(UsersGuide, CoversTheFirstDay)
{
    const QString guide = test::sourcePath(QStringLiteral("docs/user-guide.html"));
    ASSERT_TRUE(QFileInfo(guide).isFile());
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char *topic :
        {"密码", "公司名称", "打印机", "商品信息", "购进入库单", "销售出库单", "库存情况", "经营流水", "备份"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

TEST_F(MainWindowTest, AboutEntryOpensTheModalBox)
{
    auto window = open(userWith(9, {}));
    QString seenTitle;
    QTimer::singleShot(0, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            seenTitle = box->windowTitle();
            box->close();
        }
    });
    window->openEntry(menu::About);
    EXPECT_EQ(seenTitle, u("关于Kovra进销存"));
}

// Access keys in the Chinese style, none used twice on one level; F10 opens the bar; Ctrl+F4 and
// an Esc that no control uses close the child in front; a combo box leaves F4 to the menu.
TEST_F(MainWindowTest, TheMenusAndChildWindowsAnswerTheKeyboard)
{
    auto window = open(manager());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    auto keysOf = [](const QList<QAction *> &actions) {
        QStringList keys;
        for (const QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QStringLiteral("(&"));
            EXPECT_TRUE(amp > 0 && text.endsWith(u')')) << text.toStdString();
            keys << text.mid(amp + 2, 1).toUpper();
        }
        return keys;
    };
    const QList<QAction *> top = window->menuBar()->actions();
    EXPECT_EQ(top.first()->text(), QStringLiteral("进销管理(&J)"));
    for (const QList<QAction *> &level : {top, window->menuEntry(menu::Trade)->menu()->actions(),
             window->menuEntry(menu::MasterData)->menu()->actions()}) {
        const QStringList keys = keysOf(level);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(u',').toStdString();
    }

    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt" : "F10");
        if (alt) {
            QTest::keyPress(window.get(), Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(window.get(), Qt::Key_Alt);
        } else {
            QTest::keyClick(window.get(), Qt::Key_F10);
        }
        EXPECT_EQ(window->menuBar()->activeAction(), top.first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(window->menuBar()->activeAction(), nullptr);
    }

    QTest::keyClick(window.get(), Qt::Key_F3);
    ASSERT_TRUE(window->childWindow(menu::SalesIssue));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(window->childWindow(menu::SalesIssue));

    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_TRUE(window->childWindow(menu::PurchaseReceipt));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->childWindow(menu::PurchaseReceipt));

    // A drop-down list on a screen: F4 still opens 销售退回单.
    QTest::keyClick(window.get(), Qt::Key_F3);
    QWidget *screen = window->childWindow(menu::SalesIssue)->widget();
    auto *list = new QComboBox(screen);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    list->show();
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_F4);
    EXPECT_TRUE(window->childWindow(menu::SalesReturn));
    EXPECT_FALSE(list->view()->isVisible());
}

} // namespace
} // namespace kovra
