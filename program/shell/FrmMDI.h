#pragma once

// The main window: a frame holding the program's child windows, whose menu opens every screen
// and follows the operator's permissions.

#include "ShopContext.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <map>

class QMdiSubWindow;
class QMenu;

namespace kovra {

// The workspace of the main window: the application-workspace colour with the background picture.
class MdiWorkspace : public QMdiArea {
    Q_OBJECT
public:
    explicit MdiWorkspace(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

inline const QString MainWindowTitle = QStringLiteral("Kovra进销存");
inline const QString OperatorTitlePrefix = QStringLiteral("Kovra进销存   当前操作员:");
inline const QString ConfirmExitText = QStringLiteral("确认要退出系统吗?");
inline const QString MainBackgroundFile = QStringLiteral("BackGround2.jpg");

// Menu captions; a menu click is dispatched by them.
namespace menu {
inline const QString Trade = QStringLiteral("进销管理");
inline const QString PurchaseReceipt = QStringLiteral("购进入库单");
inline const QString PurchaseReturn = QStringLiteral("购进退出单");
inline const QString SalesIssue = QStringLiteral("销售出库单");
inline const QString SalesReturn = QStringLiteral("销售退回单");
inline const QString Stock = QStringLiteral("库存情况");
inline const QString Ledger = QStringLiteral("经营流水");
inline const QString MasterData = QStringLiteral("基本信息");
inline const QString Items = QStringLiteral("商品信息");
inline const QString Partners = QStringLiteral("往来单位信息");
inline const QString Users = QStringLiteral("用户信息");
inline const QString Permissions = QStringLiteral("用户权限");
inline const QString Settings = QStringLiteral("参数设置");
inline const QString Backup = QStringLiteral("备份与恢复");
inline const QString ChangePassword = QStringLiteral("修改密码");
inline const QString About = QStringLiteral("关于");
} // namespace menu

class FrmMDI : public QMainWindow {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget *()>;
    using DialogOpener = std::function<void(QWidget *owner)>;

    // Loads the window for the operator of `shop`: entries enabled by his permissions, background.
    explicit FrmMDI(const ShopContext &shop, QWidget *parent = nullptr);
    FrmMDI(ShopContext &&shop, QWidget *parent = nullptr) = delete; // the context must outlive it
    ~FrmMDI() override;

    // Screens behind the entries. An entry without a screen is not shown.
    // A list or view screen: made by the factory on first use, at most one at a time.
    void setChildScreen(const QString &caption, ScreenFactory factory);
    // A document screen: one lasting instance, shown again after it was closed.
    void setDocumentScreen(const QString &caption, QWidget *instance);
    // A modal dialog.
    void setDialog(const QString &caption, DialogOpener open);

    // The entry with this caption (also the two sub-menus' entries), or null.
    QAction *menuEntry(const QString &caption) const;
    // What a click on the entry does: show its screen and give it the focus.
    void openEntry(const QString &caption);

    MdiWorkspace *workspace() const { return m_workspace; }
    // The child window of a screen opened from the menu, or null when it is not open.
    QMdiSubWindow *childWindow(const QString &caption) const;
    // Closes every child window, each asking its own question; false when one stays open.
    bool closeChildWindows();

    // The caption as the menu shows it, with its access key in the Chinese style: 进销管理(&J).
    static QString menuText(const QString &caption);
    // Opens the menu bar for the keyboard, at its first entry that can be used (F10).
    void activateMenuBar();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QAction *action = nullptr;
        bool permitted = false;
        ScreenFactory factory;
        QPointer<QWidget> instance;
        DialogOpener dialog;
        QPointer<QMdiSubWindow> window;
    };

    QAction *addEntry(QMenu *menu, const QString &caption, const char *objectName, QKeySequence shortcut = {});
    void applyPermissions(const LoginUserRecord &user);
    void updateEntryVisibility();
    // Changes the entry of that caption, if there is one, and shows the entries anew.
    void changeEntry(const QString &caption, const std::function<void(Entry &)> &change);
    void showChild(Entry &entry);
    void openAbout();
    bool closeOtherWindows();

    const ShopContext &m_shop;
    MdiWorkspace *m_workspace = nullptr;
    QMenu *m_tradeMenu = nullptr;
    QMenu *m_masterMenu = nullptr;
    QAction *m_tradeSeparator = nullptr;
    std::map<QString, Entry> m_entries;
    bool m_tradePermitted = false;
    bool m_masterPermitted = false;
    bool m_closing = false;
};

} // namespace kovra
