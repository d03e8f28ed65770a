#pragma once

// The grid's title-row menu: a form that is never shown, holding the menu McPopMenu and the
// owner-drawn menu control OwnDrawMenu1 that paints its items in a light, flat style.

#include <QIcon>
#include <QVector>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace kovra {

// Draws the menus of the form it is placed on: 180 pixels wide, items 30 and separators 5 pixels
// high, a 16 x 16 icon before each caption.
class OwnDrawMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int ItemWidth = 180;
    static constexpr int ItemHeight = 30;
    static constexpr int SeparatorHeight = 5;
    static constexpr int MaxItems = 101;

    struct Item {
        QMenu *submenu = nullptr;
        QAction *action = nullptr;
        QString caption;
        QString iconPath;
        QIcon icon;
    };

    explicit OwnDrawMenu(QWidget *form);
    ~OwnDrawMenu() override;

    void StartOwnDraw();
    void StopOwnDraw();
    // Every recorded item captioned MenuTit takes IconFilePath + IconFileName; an empty path is the
    // program's folder.
    void SetIcon(const QString &MenuTit, const QString &IconFileName, const QString &IconFilePath = QString());

    bool started() const { return m_started; }
    const QVector<Item> &items() const { return m_items; }

signals:
    void SetIcons();

private:
    // Lists the actions and, depth first, those of their submenus, up to MaxItems in all.
    void walk(const QList<QAction *> &actions);
    void ownDraw(QMenu *menu);

    bool m_started = false;
    QVector<Item> m_items;
    QVector<QMenu *> m_drawn;
    class Style;
    Style *m_style = nullptr;
};

class FrmPopMenu : public QWidget {
    Q_OBJECT

public:
    explicit FrmPopMenu(QWidget *parent = nullptr);
    ~FrmPopMenu() override;

    OwnDrawMenu *const OwnDrawMenu1;
    QMenuBar *const menuBar;
    QMenu *const McPopMenu;
    // The seven items in menu order; the separators are not among them.
    QVector<QAction *> McPopSubMenu;

    // Captions and owner drawing, the first time the menu opens.
    void load();
    bool loaded() const { return m_loaded; }

signals:
    void PopSubMenuClick(int &Index);

private:
    bool m_loaded = false;
};

} // namespace kovra
