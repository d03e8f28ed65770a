#pragma once

// The login screen: the only window after start-up. A successful login hands the operator to
// whoever opens the main window (loggedIn); leaving the screen ends the program.

#include "LoginThrottle.h"
#include "LoginUser.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class QLabel;
class QPushButton;

namespace kovra {

class ClsDBFunction;
class UTextbox;

inline const QString LoginTitle = QStringLiteral("Kovra进销存");
inline const QString LoginBackgroundFile = QStringLiteral("BackGround1.jpg");
inline constexpr int LoginWidthTwips = 8640;
inline constexpr int LoginHeightTwips = 4785;

class FrmLogin : public QDialog {
    Q_OBJECT
public:
    // The user table is read through `db`; wrong passwords are counted in the library's settings file.
    explicit FrmLogin(ClsDBFunction &db, QWidget *parent = nullptr);
    ~FrmLogin() override;

    // Shows the screen, not modal, in the middle of the screen.
    void showCentred();

    UTextbox *txtUserNum = nullptr;
    UTextbox *txtPassword = nullptr;
    QPushButton *cmd_ok = nullptr;
    QPushButton *cmd_Cancel = nullptr;
    QLabel *LabUserNum = nullptr;
    QLabel *LabPassword = nullptr;
    QLabel *LabVersion = nullptr;

    // The click of cmd_ok.
    void logIn();
    // The click of cmd_Cancel: closes every other window, then this one.
    void leaveProgram();

    const QPixmap &background() const { return m_background; }

    // Called as a login begins, before the user table is read or written: the start-up's work
    // that must end before anything is written waits there.
    void setBeforeLogin(std::function<void()> beforeLogin) { m_beforeLogin = std::move(beforeLogin); }

signals:
    // After the boxes were emptied and the screen hidden.
    void loggedIn(const kovra::LoginUserRecord &user);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void onEnterIn(UTextbox *box, std::function<void()> action);
    void refuse(const QString &message);

    ClsDBFunction &m_db;
    std::function<void()> m_beforeLogin;
    LoginThrottle m_throttle;
    QPixmap m_background;
    bool m_leaving = false;
};

// "Ver" and the program's version, major.minor.revision.
QString versionLabelText();

} // namespace kovra
