#pragma once

// The small template dialog of the permission editor: choose a saved permission template, name a
// new one or delete one. What was chosen goes to the opener's m_StrSelectedTemplateName.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kovra {

class PowerSetLogic;

class frmTemplatePower : public QDialog {
    Q_OBJECT
public:
    // `selected` is emptied now and set by "确定"; "新建模板" is shown when `canAdd`.
    frmTemplatePower(PowerSetLogic &logic, QString &selected, const QString &title, bool canAdd, QWidget *owner);

    void CmdNew_Click();
    void CmdDelete_Click();
    void CmdOK_Click();

    QComboBox *CmbQuickPower = nullptr;
    QPushButton *CmdNew = nullptr;
    QPushButton *CmdDelete = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr; // outside the visible area: only Esc reaches it

private:
    void fill();

    PowerSetLogic &m_logic;
    QString &m_selected;
};

} // namespace kovra
