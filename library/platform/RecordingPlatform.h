#pragma once

// Test double of the platform: records every message and answers questions from a script.

#include "Platform.h"

#include <deque>

namespace kovra {

struct RecordedMessage {
    QString text;
    MsgButtons buttons;
    MsgIcon icon;
    QString title;
    MsgAnswer answer;
};

class RecordingPlatform : public Platform {
public:
    RecordingPlatform();
    ~RecordingPlatform() override;

    MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    QDateTime now() override { return fixedNow; }
    int systemLanguageId() override { return m_languageOverride.value_or(languageId); }
    QStringList printerNames() override { return printers; }
    QString defaultPrinterName() override { return defaultPrinter; }
    std::optional<QString> saveFileName(const SaveFileRequest &request, int *chosenFilter = nullptr) override;
    std::optional<QString> openFileName(const OpenFileRequest &request) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString programFolder() override { return folder; }
    void beep() override { ++beeps; }
    bool openDocument(const QString &path) override
    {
        openedDocuments << path;
        return openSucceeds;
    }

    // The texts of all recorded messages, in order.
    QStringList messageTexts() const;
    void clearMessages() { messages.clear(); }

    std::vector<RecordedMessage> messages;
    // Answers given to message boxes in order; when empty, the first button's answer.
    std::deque<MsgAnswer> answers;

    QString clipboard;
    QDateTime fixedNow {QDate(2024, 3, 15), QTime(10, 30, 0)};
    int languageId = LangSimplifiedChinese;
    QStringList printers {QStringLiteral("TestPrinter")};
    QString defaultPrinter {QStringLiteral("TestPrinter")};

    std::vector<SaveFileRequest> saveRequests;
    std::deque<std::optional<QString>> saveAnswers; // when empty: cancelled
    std::deque<int> saveFilterAnswers; // the filter left chosen; when empty: the first

    std::vector<OpenFileRequest> openRequests;
    std::deque<std::optional<QString>> openAnswers; // when empty: cancelled

    struct InputRequest {
        QString prompt, title, defaultText;
    };
    std::vector<InputRequest> inputRequests;
    std::deque<std::optional<QString>> inputAnswers; // when empty: cancelled

    QString folder;
    int beeps = 0;

    QStringList openedDocuments;
    bool openSucceeds = true;
};

// Installs a RecordingPlatform for the lifetime of the object and restores the previous one.
class ScopedRecordingPlatform : public RecordingPlatform {
public:
    ScopedRecordingPlatform();
    ~ScopedRecordingPlatform() override;

private:
    Platform *m_saved = nullptr;
};

MsgAnswer firstAnswerOf(MsgButtons buttons);

} // namespace kovra
