#include "FrmAbout.h"

#include "ShopContext.h"
#include "shop_file/SchemaVersion.h"

#include "Engine.h"
#include "Platform.h"
#include "StartupPaths.h"
#include "cIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {

FrmAbout::FrmAbout(const AboutInfo &info, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_guidePath(info.guidePath)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(AboutTitle);
    setModal(true);

    const auto label = [this](const QString &text, const QString &name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    LabVersion = label(QStringLiteral("Kovra进销存  版本 ") + info.version, QStringLiteral("LabVersion"));
    const QString schema = info.schemaVersion > 0 ? QString::number(info.schemaVersion) : QStringLiteral("-");
    LabShop = label(QStringLiteral("信息库文件: ") + QDir::toNativeSeparators(info.shopPath)
            + QStringLiteral("  (数据版本 ") + schema + QStringLiteral(")"),
        QStringLiteral("LabShop"));
    LabBackup = label(
        QStringLiteral("每日备份: ") + QDir::toNativeSeparators(info.backupFolder), QStringLiteral("LabBackup"));
    LabAsk = label(AboutAskLine, QStringLiteral("LabAsk"));
    LabContact1 = label(info.contactLine1, QStringLiteral("LabContact1"));
    LabContact2 = label(info.contactLine2, QStringLiteral("LabContact2"));

    CmdHelp = new QPushButton(HelpCaption, this);
    CmdHelp->setObjectName(QStringLiteral("CmdHelp"));
    CmdHelp->setAutoDefault(false);
    connect(CmdHelp, &QPushButton::clicked, this, &FrmAbout::openGuide);
    CmdOK = new QPushButton(QStringLiteral("确认"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(8);
    layout->addWidget(LabVersion);
    layout->addWidget(LabShop);
    layout->addWidget(LabBackup);
    layout->addSpacing(8);
    layout->addWidget(LabAsk);
    layout->addWidget(LabContact1);
    layout->addWidget(LabContact2);
    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdHelp);
    buttons->addWidget(CmdOK);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmAbout::openGuide()
{
    if (m_guidePath.isEmpty() || !QFileInfo(m_guidePath).isFile()) {
        platform().messageBox(GuideMissingText + GuideFileName, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (!platform().openDocument(m_guidePath))
        platform().messageBox(GuideNotOpenedText + m_guidePath, MsgButtons::Ok, MsgIcon::Exclamation);
}

QString userGuidePath(const QString &programFolder)
{
    // The package: /usr/lib/kovra beside /usr/share/doc/kovra.
    const QString installed
        = QDir::cleanPath(programFolder + QStringLiteral("/../../share/doc/kovra/") + GuideFileName);
    for (const QString &candidate : {installed, programFolder + QStringLiteral("/") + GuideFileName}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

AboutInfo aboutInfo(const ShopContext &shop, const QString &programFolder)
{
    AboutInfo info;
    info.version
        = QStringLiteral("%1.%2.%3").arg(KOVRA_VERSION_MAJOR).arg(KOVRA_VERSION_MINOR).arg(KOVRA_VERSION_PATCH);
    if (shop.hasConnection()) {
        info.shopPath = shop.connection().path();
        try {
            info.schemaVersion = shop_file::schemaVersion(shop.connection());
        } catch (const EngineError &) {
            info.schemaVersion = 0;
        }
    }
    // The daily copies lie beside the shop file; a server's daily dumps in the user's data folder.
    if (shop.hasConnection() && shop.connection().onServer())
        info.backupFolder = userDataFolder();
    else
        info.backupFolder = info.shopPath.isEmpty() ? QString() : QFileInfo(info.shopPath).absolutePath();
    info.contactLine1 = AboutContactDefault1;
    info.contactLine2 = AboutContactDefault2;
    if (cIniFile *settings = shop.settingsFile) {
        info.contactLine1 = settings->GetFile(AboutSection, AboutContactKey1, info.contactLine1);
        info.contactLine2 = settings->GetFile(AboutSection, AboutContactKey2, info.contactLine2);
    }
    info.guidePath = userGuidePath(programFolder);
    return info;
}

} // namespace kovra
