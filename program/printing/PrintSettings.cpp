#include "PrintSettings.h"

#include "Platform.h"
#include "cIniFile.h"

namespace kovra {

PrinterChoice printerChoice(const QString &DefPrinterName)
{
    PrinterChoice choice;
    choice.printers = platform().printerNames();
    choice.selected = DefPrinterName.isEmpty() ? -1 : int(choice.printers.indexOf(DefPrinterName));
    return choice;
}

void loadPrintSettings(ClsDBFunction &db, const std::vector<BoundControl *> &controls)
{
    LoadInfoFromDBToForm(db, LoadSettingsSql, controls);
}

void savePrintSettings(ClsDBFunction &db, CPublic &pub, cIniFile *settingsFile, const QString &printer,
    QString &DefPrinterName, const std::vector<BoundControl *> &controls)
{
    if (settingsFile)
        settingsFile->WriteFile(PrinterSection, DefPrinterNameKey, printer);
    DefPrinterName = printer;
    SaveInfoFromDBToForm(db, pub, SaveSettingsSql, controls, true);
}

} // namespace kovra
