#include "frmTemplatePower.h"

#include "PowerSetLogic.h"

#include "Platform.h"

#include <QComboBox>
#include <QPushButton>

namespace kovra {

namespace {

const QString NewCaption = QStringLiteral("新建模板");
const QString DeleteCaption = QStringLiteral("删除模板");
const QString OkCaption = QStringLiteral("确定");
const QString CancelCaption = QStringLiteral("取消");

void placeTwips(QWidget *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

frmTemplatePower::frmTemplatePower(
    PowerSetLogic &logic, QString &selected, const QString &title, bool canAdd, QWidget *owner)
    : QDialog(owner)
    , m_logic(logic)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("frmTemplatePower"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(twipsToPixels(4275), twipsToPixels(1500));
    CmbQuickPower = new QComboBox(this);
    placeTwips(CmbQuickPower, QStringLiteral("CmbQuickPower"), 120, 120, 4035, 330);
    CmdNew = new QPushButton(NewCaption, this);
    placeTwips(CmdNew, QStringLiteral("CmdNew"), 120, 720, 1245, 495);
    CmdDelete = new QPushButton(DeleteCaption, this);
    placeTwips(CmdDelete, QStringLiteral("CmdDelete"), 1515, 720, 1245, 495);
    CmdOK = new QPushButton(OkCaption, this);
    placeTwips(CmdOK, QStringLiteral("CmdOK"), 2910, 720, 1245, 495);
    CmdCancel = new QPushButton(CancelCaption, this);
    placeTwips(CmdCancel, QStringLiteral("CmdCancel"), 6000, 720, 1245, 495);
    CmdNew->setVisible(canAdd);
    connect(CmdNew, &QPushButton::clicked, this, &frmTemplatePower::CmdNew_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &frmTemplatePower::CmdDelete_Click);
    connect(CmdOK, &QPushButton::clicked, this, &frmTemplatePower::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_selected.clear();
    fill();
}

void frmTemplatePower::fill()
{
    CmbQuickPower->clear();
    CmbQuickPower->addItems(m_logic.templateNames());
    CmbQuickPower->setCurrentIndex(-1);
}

// Nothing is stored yet: the opener saves the boxes under the name once it is chosen.
void frmTemplatePower::CmdNew_Click()
{
    const std::optional<QString> typed = platform().inputBox(NewTemplatePrompt, windowTitle());
    const QString name = typed ? typed->trimmed() : QString();
    if (name.isEmpty())
        return;
    CmbQuickPower->addItem(name);
    CmbQuickPower->setCurrentIndex(CmbQuickPower->count() - 1);
}

void frmTemplatePower::CmdDelete_Click()
{
    if (CmbQuickPower->currentIndex() < 0)
        return;
    const QString name = CmbQuickPower->currentText();
    if (platform().messageBox(DeleteTemplateHead + name + DeleteTemplateTail, MsgButtons::YesNo, MsgIcon::Question)
        != MsgAnswer::Yes)
        return;
    m_logic.deleteTemplate(name);
    fill();
}

void frmTemplatePower::CmdOK_Click()
{
    m_selected = CmbQuickPower->currentIndex() < 0 ? QString() : CmbQuickPower->currentText();
    accept();
}

} // namespace kovra
