#include "FrmPopMenu.h"

#include "LibStrings.h"
#include "Platform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace kovra {

namespace {

QColor rgbOf(int code)
{
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

// Colours with red in the low byte.
constexpr int SelectedPen = 16240558;
constexpr int SelectedBrush = 16183788;
constexpr int NormalPenAndBrush = 15790320;
constexpr int EdgeNormal1 = 14935010;
constexpr int EdgeNormal2 = 16777215;
constexpr int EdgeSelected1 = 15657960;
constexpr int EdgeSelected2 = 16776441;
constexpr int Separator1 = 14737632;
constexpr int Separator2 = 16776441;

constexpr int IconColumnEdge = 26;
constexpr int SeparatorStart = 28;
constexpr int CaptionIndent = 32;
constexpr int IconLeft = 5;
constexpr int IconTop = 6;
constexpr int IconSize = 16;
constexpr int ControlSizeTwips = 400;

struct MenuItemSpec {
    QString design;
    QString LibStringTable::*caption;
    QString icon;
};

const MenuItemSpec MenuItems[] = {
    {QStringLiteral("up"), &LibStringTable::StrSortAsc, QStringLiteral("2.ico")},
    {QStringLiteral("down"), &LibStringTable::StrSortDesc, QStringLiteral("4.ico")},
    {QStringLiteral("copycol"), &LibStringTable::StrCopyCol, QStringLiteral("6.ico")},
    {QStringLiteral("copyall"), &LibStringTable::StrCopyAll, QStringLiteral("6.ico")},
    {QStringLiteral("autocilwidth"), &LibStringTable::StrAutoWidthTight, QStringLiteral("9.ico")},
    {QStringLiteral("autocilwidth2"), &LibStringTable::StrAutoWidthLoose, QStringLiteral("10.ico")},
    {QStringLiteral("exportfile"), &LibStringTable::StrExportToFile, QStringLiteral("11.ico")},
};
// Separators follow these items.
constexpr int SeparatorAfter[] = {1, 3, 5};

} // namespace

// The owner drawing itself: sizes and paints the items of the menus it is set on.
class OwnDrawMenu::Style : public QProxyStyle {
public:
    Style() { setObjectName(QStringLiteral("OwnDrawMenuStyle")); }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override
    {
        if (type != CT_MenuItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const bool separator = item && item->menuItemType == QStyleOptionMenuItem::Separator;
        return QSize(ItemWidth, separator ? SeparatorHeight : ItemHeight);
    }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element == PE_FrameMenu || element == PE_PanelMenu)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element == CE_MenuEmptyArea)
            return;
        if (element != CE_MenuItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!item)
            return;
        const QRect r = item->rect;
        const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
        const bool selected = (item->state & State_Selected) && item->menuItemType != QStyleOptionMenuItem::Separator;
        painter->save();
        painter->setPen(rgbOf(selected ? SelectedPen : NormalPenAndBrush));
        painter->setBrush(rgbOf(selected ? SelectedBrush : NormalPenAndBrush));
        painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        const int edgeTop = selected ? top + 1 : top;
        const int edgeBottom = selected ? bottom - 1 : bottom;
        painter->setPen(rgbOf(selected ? EdgeSelected1 : EdgeNormal1));
        painter->drawLine(left + IconColumnEdge, edgeTop, left + IconColumnEdge, edgeBottom - 1);
        painter->setPen(rgbOf(selected ? EdgeSelected2 : EdgeNormal2));
        painter->drawLine(left + IconColumnEdge + 1, edgeTop, left + IconColumnEdge + 1, edgeBottom - 1);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->setPen(rgbOf(Separator1));
            painter->drawLine(left + SeparatorStart, top + 2, right - 1, top + 2);
            painter->setPen(rgbOf(Separator2));
            painter->drawLine(left + SeparatorStart, top + 3, right - 1, top + 3);
        } else {
            painter->setPen(item->palette.color(QPalette::Text));
            painter->drawText(QRect(left + CaptionIndent, top, right - left - CaptionIndent, bottom - top),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, item->text);
            if (!item->icon.isNull())
                item->icon.paint(painter, QRect(left + IconLeft, top + IconTop, IconSize, IconSize));
        }
        painter->restore();
    }
};

OwnDrawMenu::OwnDrawMenu(QWidget *form)
    : QWidget(form)
{
    setObjectName(QStringLiteral("OwnDrawMenu1"));
    const int side = twipsToPixels(ControlSizeTwips);
    setFixedSize(side, side);
}

OwnDrawMenu::~OwnDrawMenu()
{
    StopOwnDraw();
}

void OwnDrawMenu::walk(const QList<QAction *> &actions)
{
    for (QAction *action : actions) {
        if (m_items.size() >= MaxItems)
            return;
        Item item;
        item.action = action;
        item.submenu = action->menu();
        item.caption = action->text().left(255);
        m_items.push_back(item);
        if (item.submenu)
            walk(item.submenu->actions());
    }
}

void OwnDrawMenu::ownDraw(QMenu *menu)
{
    if (!m_style) {
        m_style = new Style;
        m_style->setParent(this);
    }
    menu->setStyle(m_style);
    m_drawn.push_back(menu);
    for (QAction *action : menu->actions())
        if (action->menu())
            ownDraw(action->menu());
}

void OwnDrawMenu::StartOwnDraw()
{
    if (m_started)
        return;
    QWidget *form = parentWidget();
    QMenuBar *bar = form ? form->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return;
    m_items.clear();
    walk(bar->actions());
    emit SetIcons();
    for (Item &item : m_items) {
        if (item.iconPath.isEmpty())
            continue;
        // A missing file leaves the item without an icon.
        item.icon = QIcon(item.iconPath);
        if (item.icon.availableSizes().isEmpty())
            item.icon = QIcon();
        if (item.action && !item.submenu)
            item.action->setIcon(item.icon);
    }
    for (const Item &item : m_items)
        if (item.submenu)
            ownDraw(item.submenu);
    m_started = true;
}

void OwnDrawMenu::StopOwnDraw()
{
    if (!m_started)
        return;
    for (QMenu *menu : m_drawn)
        menu->setStyle(nullptr);
    m_drawn.clear();
    for (Item &item : m_items) {
        if (item.action && !item.submenu)
            item.action->setIcon(QIcon());
        item.icon = QIcon();
    }
    delete m_style;
    m_style = nullptr;
    m_started = false;
}

void OwnDrawMenu::SetIcon(const QString &MenuTit, const QString &IconFileName, const QString &IconFilePath)
{
    const QString folder = IconFilePath.isEmpty() ? platform().programFolder() + QLatin1Char('/') : IconFilePath;
    for (Item &item : m_items)
        if (item.caption == MenuTit)
            item.iconPath = folder + IconFileName;
}

FrmPopMenu::FrmPopMenu(QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , OwnDrawMenu1(new OwnDrawMenu(this))
    , menuBar(new QMenuBar(this))
    , McPopMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("FrmPopMenu"));
    menuBar->setObjectName(QStringLiteral("MenuBar"));
    McPopMenu->setObjectName(QStringLiteral("McPopMenu"));
    McPopMenu->setTitle(QStringLiteral("McPopMenu"));
    menuBar->addMenu(McPopMenu);
    for (int i = 0; i < int(std::size(MenuItems)); ++i) {
        QAction *action = McPopMenu->addAction(MenuItems[i].design);
        action->setObjectName(QStringLiteral("McPopSubMenu_%1").arg(i));
        McPopSubMenu.push_back(action);
        connect(action, &QAction::triggered, this, [this, i] {
            int index = i;
            emit PopSubMenuClick(index);
        });
        for (int after : SeparatorAfter)
            if (after == i)
                McPopMenu->addSeparator();
    }
    connect(OwnDrawMenu1, &OwnDrawMenu::SetIcons, this, [this] {
        const QString folder = platform().programFolder() + QStringLiteral("/Resources/");
        for (int i = 0; i < McPopSubMenu.size(); ++i)
            OwnDrawMenu1->SetIcon(McPopSubMenu[i]->text(), MenuItems[i].icon, folder);
    });
}

FrmPopMenu::~FrmPopMenu()
{
    OwnDrawMenu1->StopOwnDraw();
}

void FrmPopMenu::load()
{
    if (m_loaded)
        return;
    const LibStringTable &strings = LibStrings();
    for (int i = 0; i < McPopSubMenu.size(); ++i)
        McPopSubMenu[i]->setText(strings.*(MenuItems[i].caption));
    OwnDrawMenu1->StartOwnDraw();
    m_loaded = true;
}

} // namespace kovra
