#include "FrmLogin.h"

#include "LoginProcedure.h"

#include "AccessibleNames.h"
#include "CPublic.h"
#include "InputCodes.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace kovra {

namespace {

using input::KeyReturn;

template <typename W> W *placed(W *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

QString versionLabelText()
{
    return QStringLiteral("Ver%1.%2.%3").arg(KOVRA_VERSION_MAJOR).arg(KOVRA_VERSION_MINOR).arg(KOVRA_VERSION_PATCH);
}

FrmLogin::FrmLogin(ClsDBFunction &db, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_db(db)
    , m_throttle(librarySettingsFile())
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(LoginTitle);
    setFixedSize(twipsToPixels(LoginWidthTwips), twipsToPixels(LoginHeightTwips));

    LabUserNum
        = placed(new QLabel(QStringLiteral("用户编号:"), this), QStringLiteral("LabUserNum"), {150, 150, 76, 24});
    LabPassword
        = placed(new QLabel(QStringLiteral("密        码:"), this), QStringLiteral("LabPassword"), {150, 188, 76, 24});
    for (QLabel *caption : {LabUserNum, LabPassword})
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    txtUserNum = placed(new UTextbox(this), QStringLiteral("txtUserNum"), {234, 150, 190, 24});
    txtPassword = placed(new UTextbox(this), QStringLiteral("txtPassword"), {234, 188, 190, 24});
    txtPassword->setPasswordChar(QStringLiteral("*"));
    nameAfterLabel(txtUserNum, LabUserNum);
    nameAfterLabel(txtPassword, LabPassword);
    onEnterIn(txtUserNum, [this] { txtPassword->setFocus(); });
    onEnterIn(txtPassword, [this] { logIn(); });

    cmd_ok = placed(new QPushButton(QStringLiteral("登入"), this), QStringLiteral("cmd_ok"), {234, 234, 86, 28});
    cmd_Cancel
        = placed(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("cmd_Cancel"), {338, 234, 86, 28});
    // Enter on a button presses it; neither is the dialog's default, so Enter in a box stays the box's.
    for (QPushButton *button : {cmd_ok, cmd_Cancel}) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }
    connect(cmd_ok, &QPushButton::clicked, this, &FrmLogin::logIn);
    connect(cmd_Cancel, &QPushButton::clicked, this, &FrmLogin::leaveProgram);

    LabVersion = new QLabel(versionLabelText(), this);
    LabVersion->setObjectName(QStringLiteral("LabVersion"));
    LabVersion->setGeometry(width() - 110, height() - 26, 100, 20);
    LabVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(txtUserNum, txtPassword);
    setTabOrder(txtPassword, cmd_ok);
    setTabOrder(cmd_ok, cmd_Cancel);

    // A missing picture leaves the plain background.
    if (hasPlatform())
        m_background.load(platform().programFolder() + QStringLiteral("/") + LoginBackgroundFile);
    // Dark navy, as the picture's own title: it reads on the picture's light and darker blues and
    // on the plain background alike.
    const QString colour = QStringLiteral("color: #0f2747;");
    LabUserNum->setStyleSheet(colour + QStringLiteral("font-weight: bold;"));
    LabPassword->setStyleSheet(colour + QStringLiteral("font-weight: bold;"));
    LabVersion->setStyleSheet(colour);
}

FrmLogin::~FrmLogin() = default;

void FrmLogin::showCentred()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    txtUserNum->setFocus();
}

void FrmLogin::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_background);
}

// Enter in the box does `action` and reaches the box neither as a key nor as a character.
void FrmLogin::onEnterIn(UTextbox *box, std::function<void()> action)
{
    connect(
        box, &UTextbox::Events, this,
        [action = std::move(action)](
            QString &EventName, short &KeyCode, short &KeyAscii, short &, short &, float &, float &) {
            if (EventName == input::EvKeyDown && KeyCode == KeyReturn) {
                KeyCode = 0;
                action();
            } else if (EventName == input::EvKeyPress && KeyAscii == KeyReturn) {
                KeyAscii = 0;
            }
        },
        Qt::DirectConnection);
}

void FrmLogin::refuse(const QString &message)
{
    platform().messageBox(message, MsgButtons::Ok, MsgIcon::Critical);
    txtUserNum->setFocus();
}

void FrmLogin::logIn()
{
    if (m_beforeLogin)
        m_beforeLogin();
    const QString number = txtUserNum->Text().trimmed();
    txtUserNum->setText(number);

    // After three wrong passwords in a row a try waits its delay: guessing goes no faster than that,
    // whether the user numbers tried exist or not.
    const QDateTime now = platform().now();
    if (const int wait = m_throttle.secondsToWait(now); wait > 0) {
        refuse(loginWaitText(wait));
        return;
    }
    LoginUserRecord user;
    switch (checkLogin(m_db, number, txtPassword->Text(), user)) {
    case LoginResult::BadUserNumber:
        refuse(BadUserNumberText);
        return;
    case LoginResult::Refused:
        m_throttle.recordFailure(now);
        refuse(BadLoginText);
        return;
    case LoginResult::Success:
        m_throttle.recordSuccess();
        break;
    }
    txtUserNum->setText(QString());
    txtPassword->setText(QString());
    hide();
    emit loggedIn(user);
}

void FrmLogin::leaveProgram()
{
    close();
}

// Esc answers cmd_Cancel.
void FrmLogin::reject()
{
    cmd_Cancel->click();
}

void FrmLogin::closeEvent(QCloseEvent *event)
{
    if (m_leaving) {
        event->accept();
        return;
    }
    // Every other window closes first; one that refuses keeps the program running.
    m_leaving = true;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isWindow() && !window->close()) {
            m_leaving = false;
            event->ignore();
            return;
        }
    }
    m_leaving = false;
    event->accept();
}

} // namespace kovra
