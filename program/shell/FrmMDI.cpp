#include "FrmMDI.h"

#include "BackupLogic.h"
#include "FrmAbout.h"
#include "Platform.h"
#include "cIniFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace kovra {

MdiWorkspace::MdiWorkspace(QWidget *parent)
    : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MdiWorkspace"));
}

void MdiWorkspace::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    viewport()->update();
}

void MdiWorkspace::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);
    if (m_picture.isNull())
        return;
    // Cover the workspace, keeping the picture's proportions; what does not fit is cut at the
    // top and the left, so that the name in the lower right corner stays in view.
    QPainter painter(viewport());
    const QSize area = viewport()->size();
    const QSize scaled = m_picture.size().scaled(area, Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint(area.width() - scaled.width(), area.height() - scaled.height()), scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture);
}

namespace {

// The document permissions that enable the four entries of "进销管理", and the others.
constexpr int PowerPurchaseReceipt = 1;
constexpr int PowerPurchaseReturn = 13;
constexpr int PowerSalesIssue = 25;
constexpr int PowerSalesReturn = 37;
constexpr int PowerStock = 49;
constexpr int PowerLedger = 51;
constexpr int PowerItems = 58;
constexpr int PowerPartners = 62;
constexpr int PowerUsers = 68;
constexpr int PowerSettings = 73;

} // namespace

FrmMDI::FrmMDI(const ShopContext &shop, QWidget *parent)
    : QMainWindow(parent)
    , m_shop(shop)
{
    setObjectName(QStringLiteral("FrmMDI"));
    setWindowTitle(MainWindowTitle);
    m_workspace = new MdiWorkspace(this);
    m_workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_workspace);

    QMenuBar *bar = menuBar();
    m_tradeMenu = bar->addMenu(menuText(menu::Trade));
    m_tradeMenu->setObjectName(QStringLiteral("mnuMain0"));
    addEntry(m_tradeMenu, menu::PurchaseReceipt, "mnuSub0", QKeySequence(Qt::Key_F1));
    addEntry(m_tradeMenu, menu::PurchaseReturn, "mnuSub1", QKeySequence(Qt::Key_F2));
    m_tradeSeparator = m_tradeMenu->addSeparator();
    m_tradeSeparator->setObjectName(QStringLiteral("mnuSub2"));
    addEntry(m_tradeMenu, menu::SalesIssue, "mnuSub3", QKeySequence(Qt::Key_F3));
    addEntry(m_tradeMenu, menu::SalesReturn, "mnuSub4", QKeySequence(Qt::Key_F4));
    addEntry(nullptr, menu::Stock, "mnuMain1");
    addEntry(nullptr, menu::Ledger, "mnuMain2");
    m_masterMenu = bar->addMenu(menuText(menu::MasterData));
    m_masterMenu->setObjectName(QStringLiteral("mnuMain3"));
    addEntry(m_masterMenu, menu::Items, "mnuSub5");
    addEntry(m_masterMenu, menu::Partners, "mnuSub6");
    addEntry(m_masterMenu, menu::Users, "mnuSub7");
    addEntry(m_masterMenu, menu::Permissions, "mnuSub8");
    addEntry(nullptr, menu::Settings, "mnuMain4");
    addEntry(nullptr, menu::Backup, "mnuMain18");
    addEntry(nullptr, menu::ChangePassword, "mnuMain19");
    addEntry(nullptr, menu::About, "mnuMain20");
    setDialog(menu::About, [this](QWidget *) { openAbout(); });

    applyPermissions(m_shop.user);
    updateEntryVisibility();

    // The keys of a desktop program: F10 opens the menus (a child window closes on Ctrl+F4 by
    // itself); the document keys F1-F4 reach the menu from every control (a drop-down list takes F4
    // otherwise).
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &FrmMDI::activateMenuBar);
    for (QAction *action : m_tradeMenu->actions())
        action->setShortcutContext(Qt::ApplicationShortcut);
    qApp->installEventFilter(this);

    // A missing or unreadable picture leaves the plain workspace.
    QPixmap picture;
    if (hasPlatform() && picture.load(platform().programFolder() + QStringLiteral("/") + MainBackgroundFile))
        m_workspace->setPicture(picture);
}

FrmMDI::~FrmMDI() = default;

QString FrmMDI::menuText(const QString &caption)
{
    // One key a menu level, none used twice there.
    static const std::map<QString, QString> keys = {
        {menu::Trade, QStringLiteral("J")},
        {menu::Stock, QStringLiteral("K")},
        {menu::Ledger, QStringLiteral("L")},
        {menu::MasterData, QStringLiteral("I")},
        {menu::Settings, QStringLiteral("S")},
        {menu::Backup, QStringLiteral("B")},
        {menu::ChangePassword, QStringLiteral("M")},
        {menu::About, QStringLiteral("A")},
        {menu::PurchaseReceipt, QStringLiteral("R")},
        {menu::PurchaseReturn, QStringLiteral("T")},
        {menu::SalesIssue, QStringLiteral("X")},
        {menu::SalesReturn, QStringLiteral("H")},
        {menu::Items, QStringLiteral("G")},
        {menu::Partners, QStringLiteral("W")},
        {menu::Users, QStringLiteral("Y")},
        {menu::Permissions, QStringLiteral("Q")},
    };
    const auto it = keys.find(caption);
    return it == keys.end() ? caption : caption + QStringLiteral("(&") + it->second + QStringLiteral(")");
}

void FrmMDI::activateMenuBar()
{
    for (QAction *action : menuBar()->actions()) {
        if (action->isVisible() && action->isEnabled()) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(action);
            return;
        }
    }
}

bool FrmMDI::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    auto *button = qobject_cast<QPushButton *>(watched);
    // Enter presses the focused button, as Space does.
    if (enter && key->modifiers() == Qt::NoModifier && button && button->isEnabled() && !button->menu()
        && button->window() == window()) {
        button->click();
        return true;
    }
    // Esc that no control of a child window used closes that child.
    auto *child = qobject_cast<QMdiSubWindow *>(watched);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && child
        && m_workspace->subWindowList().contains(child)) {
        child->close();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction *FrmMDI::addEntry(QMenu *menu, const QString &caption, const char *objectName, QKeySequence shortcut)
{
    auto *action = new QAction(menuText(caption), this);
    action->setObjectName(QString::fromLatin1(objectName));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (menu)
        menu->addAction(action);
    else
        menuBar()->addAction(action);
    connect(action, &QAction::triggered, this, [this, caption] { openEntry(caption); });
    m_entries[caption].action = action;
    return action;
}

void FrmMDI::applyPermissions(const LoginUserRecord &user)
{
    const std::pair<const QString &, int> byPower[] = {
        {menu::PurchaseReceipt, PowerPurchaseReceipt},
        {menu::PurchaseReturn, PowerPurchaseReturn},
        {menu::SalesIssue, PowerSalesIssue},
        {menu::SalesReturn, PowerSalesReturn},
        {menu::Items, PowerItems},
        {menu::Partners, PowerPartners},
        {menu::Users, PowerUsers},
        {menu::Stock, PowerStock},
        {menu::Ledger, PowerLedger},
        {menu::Settings, PowerSettings},
        {menu::Backup, BackupPermission},
    };
    for (const auto &[caption, power] : byPower)
        m_entries[caption].permitted = user.hasPower(power);
    m_entries[menu::Permissions].permitted = user.isManager();
    m_entries[menu::ChangePassword].permitted = true;
    m_entries[menu::About].permitted = true;

    auto anyPermitted = [this](std::initializer_list<QString> captions) {
        for (const QString &caption : captions) {
            if (m_entries[caption].permitted)
                return true;
        }
        return false;
    };
    m_tradePermitted = anyPermitted({menu::PurchaseReceipt, menu::PurchaseReturn, menu::SalesIssue, menu::SalesReturn});
    m_masterPermitted = anyPermitted({menu::Items, menu::Partners, menu::Users, menu::Permissions});
}

// Qt disables what it hides, so the enabled state is set again after every change of visibility.
void FrmMDI::updateEntryVisibility()
{
    for (auto &[caption, entry] : m_entries) {
        entry.action->setVisible(entry.factory || entry.instance || entry.dialog);
        entry.action->setEnabled(entry.permitted);
    }
    auto shown = [this](const QString &caption) { return m_entries[caption].action->isVisible(); };
    const bool purchases = shown(menu::PurchaseReceipt) || shown(menu::PurchaseReturn);
    const bool sales = shown(menu::SalesIssue) || shown(menu::SalesReturn);
    m_tradeSeparator->setVisible(purchases && sales);
    m_tradeMenu->menuAction()->setVisible(purchases || sales);
    m_tradeMenu->menuAction()->setEnabled(m_tradePermitted);
    m_masterMenu->menuAction()->setVisible(
        shown(menu::Items) || shown(menu::Partners) || shown(menu::Users) || shown(menu::Permissions));
    m_masterMenu->menuAction()->setEnabled(m_masterPermitted);
}

void FrmMDI::changeEntry(const QString &caption, const std::function<void(Entry &)> &change)
{
    auto it = m_entries.find(caption);
    if (it == m_entries.end())
        return;
    change(it->second);
    updateEntryVisibility();
}

void FrmMDI::setChildScreen(const QString &caption, ScreenFactory factory)
{
    changeEntry(caption, [&](Entry &entry) { entry.factory = std::move(factory); });
}

void FrmMDI::setDocumentScreen(const QString &caption, QWidget *instance)
{
    changeEntry(caption, [&](Entry &entry) { entry.instance = instance; });
}

void FrmMDI::setDialog(const QString &caption, DialogOpener open)
{
    changeEntry(caption, [&](Entry &entry) { entry.dialog = std::move(open); });
}

QAction *FrmMDI::menuEntry(const QString &caption) const
{
    if (caption == menu::Trade)
        return m_tradeMenu->menuAction();
    if (caption == menu::MasterData)
        return m_masterMenu->menuAction();
    auto it = m_entries.find(caption);
    return it == m_entries.end() ? nullptr : it->second.action;
}

QMdiSubWindow *FrmMDI::childWindow(const QString &caption) const
{
    auto it = m_entries.find(caption);
    if (it == m_entries.end() || !m_workspace->subWindowList().contains(it->second.window.data()))
        return nullptr;
    return it->second.window.data();
}

void FrmMDI::openEntry(const QString &caption)
{
    auto it = m_entries.find(caption);
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    if (!entry.permitted || !entry.action->isVisible())
        return;
    if (entry.dialog)
        entry.dialog(this);
    else
        showChild(entry);
}

void FrmMDI::showChild(Entry &entry)
{
    // A closed list window leaves the workspace at once but is deleted only later.
    if (entry.window && !m_workspace->subWindowList().contains(entry.window.data()))
        entry.window = nullptr;
    if (!entry.window) {
        QWidget *screen = entry.instance ? entry.instance.data() : entry.factory ? entry.factory() : nullptr;
        if (!screen)
            return;
        QMdiSubWindow *window = m_workspace->addSubWindow(screen);
        // A document screen lasts for the whole program: closing its window only hides it.
        window->setAttribute(Qt::WA_DeleteOnClose, !entry.instance);
        entry.window = window;
    }
    entry.window->widget()->show();
    entry.window->show();
    m_workspace->setActiveSubWindow(entry.window);
    entry.window->widget()->setFocus();
}

void FrmMDI::openAbout()
{
    FrmAbout about(aboutInfo(m_shop, platform().programFolder()), this);
    about.exec();
}

bool FrmMDI::closeChildWindows()
{
    for (QMdiSubWindow *child : m_workspace->subWindowList()) {
        if (!child->close())
            return false;
    }
    return true;
}

bool FrmMDI::closeOtherWindows()
{
    if (!closeChildWindows())
        return false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isWindow() && !window->close())
            return false;
    }
    return true;
}

void FrmMDI::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (isVisible() && platform().messageBox(ConfirmExitText, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    m_closing = true;
    const bool othersClosed = closeOtherWindows();
    m_closing = othersClosed;
    if (othersClosed)
        event->accept();
    else
        event->ignore();
}

} // namespace kovra
