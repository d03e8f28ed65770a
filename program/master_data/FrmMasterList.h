#pragma once

// The three master-data lists, child windows of the main window: the item list (FrmGoods), the
// partner list (FrmUnits) and the user list (FrmUsers). Each shows its table in a filter grid with
// the four buttons that open the editor or delete the selected record.

#include "MasterListLogic.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kovra {

class FilterMC;
class FrmImportPreview;
class FrmMasterEdit;

class FrmMasterList : public QWidget {
    Q_OBJECT
public:
    FrmMasterList(MasterKind kind, const ShopContext &shop, QWidget *parent = nullptr);
    FrmMasterList(MasterKind kind, ShopContext &&shop, QWidget *parent = nullptr)
        = delete; // the context must outlive it
    ~FrmMasterList() override;

    MasterListLogic &logic() { return m_logic; }

    // How an editor is shown; by default modally. Tests show it without waiting.
    std::function<void(FrmMasterEdit *)> runEditor;
    // The file "导入..." reads: by default the file dialog; nothing when cancelled.
    std::function<std::optional<QString>(QWidget *owner)> chooseImportFile;
    // How the import preview is shown; by default modally. Tests show it without waiting.
    std::function<void(FrmImportPreview *)> runImportPreview;
    // How "设置权限" hands a user number to the permission editor; unset: the button is hidden.
    std::function<void(long user, QWidget *owner)> openPermissions;
    void setPermissionEditor(std::function<void(long user, QWidget *owner)> open);
    // How "设置密码" lets the manager set the chosen user's password; unset: the button is hidden.
    std::function<void(long user, QWidget *owner)> openPasswordEditor;
    void setPasswordEditor(std::function<void(long user, QWidget *owner)> open);

    void CmdAdd_Click();
    void CmdCopy_Click();
    void CmdEdit_Click();
    void CmdDel_Click();
    void CmdPower_Click();
    void CmdPassword_Click();
    void Command1_Click();
    void CmdImport_Click();
    void CmdTemplate_Click();

    // The partner kinds ticked now.
    PartnerKinds ticked() const;

    QLabel *LabTit = nullptr;
    FilterMC *FilterMC1 = nullptr;
    QFrame *P = nullptr;
    QPushButton *CmdCopy = nullptr;
    QPushButton *CmdAddNew = nullptr;
    QPushButton *CmdEdit = nullptr;
    QPushButton *CmdDel = nullptr;
    QPushButton *CmdPower = nullptr;
    QPushButton *CmdPassword = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *CmdImport = nullptr;
    QPushButton *CmdTemplate = nullptr;
    QGroupBox *FraStyle = nullptr;
    QCheckBox *ChkStyle[2] = {nullptr, nullptr};

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openEditor(int formProperty, long key);
    void layOut();
    void onRefresh(QString &Openstr);
    void onEvent(const QString &EventName, short Button, int Row);
    void markPartnerKinds();
    void saveWidths();

    MasterListLogic m_logic;
    bool m_widthsSaved = false;
    bool m_fitWidths = false;
    bool m_focused = false;
};

// The factory the main menu uses.
QWidget *makeMasterList(MasterKind kind, const ShopContext &shop);

} // namespace kovra
