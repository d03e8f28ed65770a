#include "PrintSettings.h"

#include "Platform.h"
#include "PrintTemplate.h"
#include "cIniFile.h"

#include <QDir>
#include <QFileInfo>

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

QString templatePathForDocument(const QString &programFolder, int kind, const cIniFile *settingsFile)
{
    const QString form = templatePathForKind(programFolder, kind);
    if (form.isEmpty() || !settingsFile)
        return form;
    const QString chosen = settingsFile->GetFile(PrinterSection, TemplateKeyPrefix + QString::number(kind)).trimmed();
    // Only a plain file name of the template folder; a missing file prints on the form.
    if (chosen.isEmpty() || chosen.contains(u'/') || chosen.contains(u'\\'))
        return form;
    const QString path = QFileInfo(form).dir().filePath(chosen);
    return QFileInfo::exists(path) ? path : form;
}

bool receiptChosen(const cIniFile *settingsFile)
{
    return settingsFile
        && settingsFile->GetFile(PrinterSection, TemplateKeyPrefix + QString::number(ReceiptKind)).trimmed()
        == ReceiptTemplateFile;
}

void chooseReceipt(cIniFile *settingsFile, bool receipt)
{
    if (settingsFile)
        settingsFile->WriteFile(PrinterSection, TemplateKeyPrefix + QString::number(ReceiptKind),
            receipt ? ReceiptTemplateFile : QString());
}

} // namespace kovra
