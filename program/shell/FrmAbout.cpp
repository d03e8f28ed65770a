#include "FrmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {

FrmAbout::FrmAbout(const QString &contactLine1, const QString &contactLine2, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(AboutTitle);
    setModal(true);

    LabAsk = new QLabel(AboutAskLine, this);
    LabAsk->setObjectName(QStringLiteral("LabAsk"));
    LabContact1 = new QLabel(contactLine1, this);
    LabContact1->setObjectName(QStringLiteral("LabContact1"));
    LabContact2 = new QLabel(contactLine2, this);
    LabContact2->setObjectName(QStringLiteral("LabContact2"));
    for (QLabel *contact : {LabContact1, LabContact2})
        contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CmdOK = new QPushButton(QStringLiteral("确认"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(8);
    layout->addWidget(LabAsk);
    layout->addWidget(LabContact1);
    layout->addWidget(LabContact2);
    layout->addSpacing(8);
    layout->addWidget(CmdOK, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kovra
