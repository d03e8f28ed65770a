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
