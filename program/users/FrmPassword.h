#pragma once

// The password dialog: "修改密码" for the operator's own password (current one, new one twice) and
// "设置密码" for the manager setting a user's password without the old one.

#include "PasswordChange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kovra {

class FrmPassword : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Own, SetForUser };

    FrmPassword(ClsDBFunction &db, qint32 user, Mode mode, QWidget *owner = nullptr);

    PasswordChange &logic() { return m_logic; }

    // "确定": stores the new password and closes; after a refusal the dialog stays open.
    void CmdOK_Click();

    QLineEdit *txtOldPassword = nullptr; // hidden when the manager sets a password
    QLineEdit *txtNewPassword = nullptr;
    QLineEdit *txtNewPassword2 = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    PasswordChange m_logic;
    Mode m_mode;
};

} // namespace kovra
