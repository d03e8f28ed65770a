#pragma once

// The print settings ("参数设置") without a window: the printer list and the stored default
// printer, the company name through the record binding.

#include "shell/RecordBinding.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

class cIniFile;

inline const QString PrinterSection = QStringLiteral("Printer");
inline const QString DefPrinterNameKey = QStringLiteral("DefPrinterName");
inline const QString CompanyNameColumn = QStringLiteral("公司名称");
inline const QString LoadSettingsSql = QStringLiteral("SELECT * From 参数设置表");
inline const QString SaveSettingsSql = QStringLiteral("select * from 参数设置表 ");

// The sales issue prints on the three-part form or, at a counter, as a receipt on an 80 mm roll:
// Setting.ini [Printer] Template3 names the template file of the PrintTemplate folder.
inline const QString TemplateKeyPrefix = QStringLiteral("Template");
inline const QString ReceiptTemplateFile = QStringLiteral("销售小票.ini");
inline constexpr int ReceiptKind = 3;
inline const QString ThreePartFormCaption = QStringLiteral("三联单(241×140毫米)");
inline const QString ReceiptFormCaption = QStringLiteral("小票(80毫米卷纸)");

// The template a document of `kind` prints on: the chosen file when it is there, else the kind's
// own form.
QString templatePathForDocument(const QString &programFolder, int kind, const cIniFile *settingsFile);
// Whether the sales issue prints as the receipt.
bool receiptChosen(const cIniFile *settingsFile);
void chooseReceipt(cIniFile *settingsFile, bool receipt);

struct PrinterChoice {
    QStringList printers;
    // The stored printer's place in the list, -1 when it is not there.
    int selected = -1;
};

// The system's printers and the place of DefPrinterName among them.
PrinterChoice printerChoice(const QString &DefPrinterName);

// Fills the bound controls (the company name) from the settings table; failures were reported
// by the binding or are of no consequence to the dialog.
void loadPrintSettings(ClsDBFunction &db, const std::vector<BoundControl *> &controls);

// Stores the chosen printer in Setting.ini and in DefPrinterName, then the bound controls in the
// settings table (a row is added when it has none). The company name printed on documents is
// the one read at start-up: it changes with the next start.
void savePrintSettings(ClsDBFunction &db, CPublic &pub, cIniFile *settingsFile, const QString &printer,
    QString &DefPrinterName, const std::vector<BoundControl *> &controls);

} // namespace kovra
