#pragma once

// The about box: who to ask when something goes wrong.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kovra {

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    // The two contact lines come from the shop's settings; see aboutContactLines().
    FrmAbout(const QString &contactLine1, const QString &contactLine2, QWidget *owner = nullptr);

    QLabel *LabAsk = nullptr;
    QLabel *LabContact1 = nullptr;
    QLabel *LabContact2 = nullptr;
    QPushButton *CmdOK = nullptr;
};

inline const QString AboutTitle = QStringLiteral("关于Kovra进销存");
inline const QString AboutAskLine = QStringLiteral("有问题可以联系我");

// Section and keys of Setting.ini holding the supplier's contact lines, with neutral defaults.
inline const QString AboutSection = QStringLiteral("About");
inline const QString AboutContactKey1 = QStringLiteral("Contact1");
inline const QString AboutContactKey2 = QStringLiteral("Contact2");
inline const QString AboutContactDefault1 = QStringLiteral("技术支持: 请联系您的软件供应商");
inline const QString AboutContactDefault2 = QStringLiteral("电子邮件: support@example.com");

} // namespace kovra
