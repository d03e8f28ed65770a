#include "FrmServerPassword.h"

#include "PlacedInTwips.h"
#include "Platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kovra {

namespace {

const QString OkCaption = QStringLiteral("确定");
const QString CancelCaption = QStringLiteral("取消");

} // namespace

FrmServerPassword::FrmServerPassword(ServerPasswordLogic &logic, QWidget *owner)
    : QDialog(owner)
    , m_logic(logic)
{
    setObjectName(QStringLiteral("FrmServerPassword"));
    setWindowTitle(ServerPasswordTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LabPrompt = placedInTwips(new QLabel(logic.prompt(), this), QStringLiteral("LabPrompt"), 240, 180, 4800, 600);
    LabPrompt->setWordWrap(true);
    LabPrompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabProblem = placedInTwips(new QLabel(logic.problem(), this), QStringLiteral("LabProblem"), 240, 840, 4800, 300);
    LabProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    txtPassword = placedInTwips(new QLineEdit(this), QStringLiteral("txtPassword"), 240, 1200, 4800, 330);
    // Password echo also keeps the text out of the clipboard: Qt refuses to copy or cut it.
    txtPassword->setEchoMode(QLineEdit::Password);
    CmdOK = placedInTwips(new QPushButton(OkCaption, this), QStringLiteral("CmdOK"), 2640, 1740, 1100, 420);
    CmdCancel = placedInTwips(new QPushButton(CancelCaption, this), QStringLiteral("CmdCancel"), 3940, 1740, 1100, 420);
    CmdOK->setDefault(true);
    setFixedSize(twipsToPixels(5280), twipsToPixels(2400));
    connect(CmdOK, &QPushButton::clicked, this, &FrmServerPassword::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmServerPassword::CmdOK_Click()
{
    if (m_logic.accept(txtPassword->text()))
        accept();
}

std::optional<QString> FrmServerPassword::ask(ServerPasswordLogic &logic)
{
    FrmServerPassword dialog(logic);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return logic.password();
}

} // namespace kovra
