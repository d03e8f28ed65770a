#pragma once

// The permission editor: the manager ticks the permissions of "权限名称表", grouped under their
// parents in a scrolling list, for one user at a time and stores them with "确定".

#include "PowerSetLogic.h"

#include "shell/ShopContext.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kovra {

class FrmPowerSet : public QDialog {
    Q_OBJECT
public:
    explicit FrmPowerSet(const ShopContext &shop, QWidget *owner = nullptr);
    FrmPowerSet(ShopContext &&shop, QWidget *owner = nullptr) = delete; // the context must outlive it
    ~FrmPowerSet() override;

    PowerSetLogic &logic() { return m_logic; }

    // Chooses the user in ComUsers as a click would; a user not listed changes nothing.
    void SelectUser(long user);
    void CmdSave_Click();
    void CmdSaveTemplatePower_Click();
    void CmdLoadTemplatePower_Click();

    // The template chosen in frmTemplatePower; empty when none was chosen.
    QString m_StrSelectedTemplateName;

    // The chosen user's number; 0 before one is chosen.
    long chosenUser() const { return m_user; }
    // The user numbers of ComUsers' entries, in list order.
    const std::vector<long> &userNumbers() const { return m_userNumbers; }
    // The boxes that carry a permission number: every parent and child.
    std::vector<QCheckBox *> taggedBoxes() const;
    // The group of a box (1-based frame index), or 0.
    int groupOf(QCheckBox *box) const;

    QLabel *LabUser = nullptr;
    QComboBox *ComUsers = nullptr;
    QFrame *P2 = nullptr;
    QFrame *P1 = nullptr;
    QScrollBar *VS = nullptr;
    // Indexed from 1 as the frames are numbered; entry 0 is null.
    std::vector<QFrame *> FraX;
    std::vector<QCheckBox *> chkF;
    std::vector<QCheckBox *> chkSub;
    QPushButton *CmdLoadTemplatePower = nullptr;
    QPushButton *CmdSaveTemplatePower = nullptr;
    QPushButton *CmdSave = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void chooseUser(int index);
    void parentToggled(int group);
    void applyGroup(int group);
    void stackFrames();
    void watch(QWidget *widget);
    std::vector<std::pair<QString, bool>> boxValues() const;
    void runTemplateDialog(const QString &title, bool canAdd);

    const ShopContext &m_shop;
    PowerSetLogic m_logic;
    std::vector<long> m_userNumbers;
    // The children of each frame, indexed as FraX.
    std::vector<std::vector<QCheckBox *>> m_children;
    long m_user = 0;
    bool m_loading = false;
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_dragStartTop = 0;
};

} // namespace kovra
