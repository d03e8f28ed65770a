#pragma once

#include "Platform.h"

#include <memory>

class QTranslator;

namespace kovra {

// The real desktop: Qt message boxes, clipboard, clock, locale, CUPS printers and file dialogs.
class QtPlatform : public Platform {
public:
    // Loads Qt's own translations for the language, so that its dialogs speak Chinese too.
    QtPlatform();
    ~QtPlatform() override;

    MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    QDateTime now() override;
    int systemLanguageId() override;
    void overrideLanguage(int languageId) override;
    QStringList printerNames() override;
    QString defaultPrinterName() override;
    std::optional<QString> saveFileName(const SaveFileRequest &request, int *chosenFilter = nullptr) override;
    std::optional<QString> openFileName(const OpenFileRequest &request) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString programFolder() override;
    void beep() override;
    bool openDocument(const QString &path) override;

    // The title of message boxes and input boxes that name none: the program's, "Kovra进销存"
    // for the shop program, not its executable's name.
    QString programTitle = QStringLiteral("Kovra进销存");

    // Qt's translations of its own texts (standard buttons, dialogs, edit menus) for the language;
    // false when there are none for it or they are not installed.
    bool installQtTranslations(int languageId);

private:
    std::unique_ptr<QTranslator> m_qtTranslator;
};

// The language id a locale stands for: 2052 for every locale. The program's texts are simplified
// Chinese only, so the library's follow them whatever the desktop's language (an English or a
// language-less desktop must not lose its captions, a zh_TW one must not mix two scripts).
int languageIdForLocale(const QLocale &locale);

// The text of a message box's standard button; Chinese whatever Qt's translations hold.
QString messageButtonText(MsgAnswer button, int languageId);

} // namespace kovra
