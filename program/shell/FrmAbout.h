#pragma once

// The about box: the program's version, where its shop and the shop's copies are, whom to ask, and
// the user's guide.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kovra {

struct ShopContext;

// What the about box shows; aboutInfo() gathers it for the shop open now.
struct AboutInfo {
    QString version; // "1.0.0"
    QString shopPath; // the shop file
    int schemaVersion = 0; // the version of its tables; 0 when it could not be read
    QString backupFolder; // where the daily copies are kept
    QString contactLine1;
    QString contactLine2;
    QString guidePath; // the user's guide, empty when none is installed
};

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(const AboutInfo &info, QWidget *owner = nullptr);

    QLabel *LabVersion = nullptr;
    QLabel *LabShop = nullptr;
    QLabel *LabBackup = nullptr;
    QLabel *LabAsk = nullptr;
    QLabel *LabContact1 = nullptr;
    QLabel *LabContact2 = nullptr;
    QPushButton *CmdHelp = nullptr;
    QPushButton *CmdOK = nullptr;

    // The click of CmdHelp: opens the user's guide, or says that it is missing.
    void openGuide();

private:
    QString m_guidePath;
};

inline const QString AboutTitle = QStringLiteral("关于Kovra进销存");
inline const QString AboutAskLine = QStringLiteral("有问题可以联系我");
inline const QString HelpCaption = QStringLiteral("帮助");
inline const QString GuideMissingText = QStringLiteral("没有找到使用说明:");
inline const QString GuideNotOpenedText = QStringLiteral("无法打开使用说明:");

// Section and keys of Setting.ini holding the supplier's contact lines, and what stands in their
// place while the supplier has given none.
inline const QString AboutSection = QStringLiteral("About");
inline const QString AboutContactKey1 = QStringLiteral("Contact1");
inline const QString AboutContactKey2 = QStringLiteral("Contact2");
inline const QString AboutContactDefault1 = QStringLiteral("技术支持: 请联系为您安装本程序的供应商");
inline const QString AboutContactDefault2 = QStringLiteral("使用说明: 点击下面的\"帮助\"按钮");

// The user's guide's file name, in the package's documentation folder (/usr/share/doc/kovra) and
// beside a program run from its build folder.
inline const QString GuideFileName = QStringLiteral("user-guide.html");

// The guide for the program in `programFolder`: the installed documentation first, then the copy
// beside the program; empty when there is neither.
QString userGuidePath(const QString &programFolder);

// The about box's facts for the shop open in `shop`; the contact lines from its settings file.
AboutInfo aboutInfo(const ShopContext &shop, const QString &programFolder);

} // namespace kovra
