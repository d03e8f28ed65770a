#pragma once

// The start-up's question for the database server's password, when libpq's own files hold none
// that the server takes: the server and database, the reason after a refused password, the box.

#include "ServerShop.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kovra {

class FrmServerPassword : public QDialog {
    Q_OBJECT
public:
    explicit FrmServerPassword(ServerPasswordLogic &logic, QWidget *owner = nullptr);

    // "确定": closes with the password; an empty box keeps the dialog open.
    void CmdOK_Click();

    // Shows the dialog for `logic` until it is answered: the typed password, or nothing.
    static std::optional<QString> ask(ServerPasswordLogic &logic);

    QLabel *LabPrompt = nullptr;
    QLabel *LabProblem = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    ServerPasswordLogic &m_logic;
};

} // namespace kovra
