#include "FrmPassword.h"

#include "Platform.h"
#include "shell/PlacedInTwips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kovra {

namespace {

const QString OldCaption = QStringLiteral("原密码:");
const QString NewCaption = QStringLiteral("新密码:");
const QString RepeatCaption = QStringLiteral("确认新密码:");
const QString OkCaption = QStringLiteral("确定");
const QString CancelCaption = QStringLiteral("取消");

} // namespace

FrmPassword::FrmPassword(ClsDBFunction &db, qint32 user, Mode mode, QWidget *owner)
    : QDialog(owner)
    , m_logic(db, user)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("FrmPassword"));
    setWindowTitle(mode == Mode::Own ? ChangePasswordTitle : SetPasswordTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const bool own = mode == Mode::Own;
    int top = 240;
    auto row = [&](const QString &caption, const QString &name) {
        placedInTwips(new QLabel(caption, this), QStringLiteral("Lab") + name.mid(3), 240, top + 45, 1300, 300);
        auto *box = placedInTwips(new QLineEdit(this), name, 1560, top, 2400, 330);
        // Password echo also keeps the text out of the clipboard: Qt refuses to copy or cut it.
        box->setEchoMode(QLineEdit::Password);
        top += 480;
        return box;
    };
    if (own)
        txtOldPassword = row(OldCaption, QStringLiteral("txtOldPassword"));
    txtNewPassword = row(NewCaption, QStringLiteral("txtNewPassword"));
    txtNewPassword2 = row(RepeatCaption, QStringLiteral("txtNewPassword2"));
    CmdOK = placedInTwips(new QPushButton(OkCaption, this), QStringLiteral("CmdOK"), 1560, top + 60, 1100, 420);
    CmdCancel
        = placedInTwips(new QPushButton(CancelCaption, this), QStringLiteral("CmdCancel"), 2860, top + 60, 1100, 420);
    CmdOK->setDefault(true);
    setFixedSize(twipsToPixels(4260), twipsToPixels(top + 720));
    connect(CmdOK, &QPushButton::clicked, this, &FrmPassword::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmPassword::CmdOK_Click()
{
    const int result = m_mode == Mode::Own
        ? m_logic.changeOwn(txtOldPassword->text(), txtNewPassword->text(), txtNewPassword2->text())
        : m_logic.setNew(txtNewPassword->text(), txtNewPassword2->text());
    if (result == 0)
        accept();
}

} // namespace kovra
