#pragma once

// "参数设置": the company name printed on documents and the printer the print preview prints on.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kovra {

class CPublic;
class ClsDBFunction;
class cIniFile;

inline const QString PrintSetupTitle = QStringLiteral("参数设置");

class FrmPrintSetup : public QDialog {
    Q_OBJECT
public:
    // DefPrinterName is the program's: "确定" replaces it.
    FrmPrintSetup(
        ClsDBFunction &db, CPublic &pub, cIniFile *settingsFile, QString &DefPrinterName, QWidget *parent = nullptr);

    QLineEdit *TxtCompanyName = nullptr;
    QComboBox *Combo1 = nullptr;
    // The sales issue's paper: the three-part form (the default) or the 80 mm receipt.
    QComboBox *CmbSalesForm = nullptr;

    void CmdOK_Click();

private:
    ClsDBFunction &m_db;
    CPublic &m_pub;
    cIniFile *m_settingsFile;
    QString &m_DefPrinterName;
};

} // namespace kovra
