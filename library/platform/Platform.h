#pragma once

// The seam between the system and the desktop: everything a test must observe or script.
// The program installs QtPlatform; tests install RecordingPlatform.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kovra {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Numbered as the classic message-box answers, so code that compares numbers reads naturally.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// System language ids the library distinguishes.
inline constexpr int LangSimplifiedChinese = 2052;
inline constexpr int LangTraditionalChinese = 1028;

struct SaveFileRequest {
    QString title;
    // Pairs of (description, pattern), e.g. {"XML files", "*.xml"}.
    std::vector<std::pair<QString, QString>> filters;
    QString initialName;
    QString defaultExtension; // without the dot; appended when the chosen name has none
};

struct OpenFileRequest {
    QString title;
    // Pairs of (description, pattern), as in SaveFileRequest.
    std::vector<std::pair<QString, QString>> filters;
    QString initialFolder;
};

// The progress of a long operation that the operator may cancel.
class Progress {
public:
    virtual ~Progress() = default;
    // done steps of the total; false once the operator asked to cancel.
    virtual bool advance(long long done) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // An empty title means the program's own title.
    virtual MsgAnswer messageBox(const QString &text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
        const QString &title = QString())
        = 0;

    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;

    virtual QDateTime now() = 0;
    QDate today() { return now().date(); }

    // The language the library's texts follow: Setting.ini's choice when one was made, else the system's.
    virtual int systemLanguageId() = 0;
    // Setting.ini's [Main] Language, which takes the place of the system's language from now on.
    virtual void overrideLanguage(int languageId) { m_languageOverride = languageId; }

    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;

    // The chosen path, or nothing when the user cancelled.
    // `chosenFilter`, when given, receives the index of the filter the user left chosen.
    virtual std::optional<QString> saveFileName(const SaveFileRequest &request, int *chosenFilter = nullptr) = 0;

    // An existing file the user chose, or nothing when he cancelled.
    virtual std::optional<QString> openFileName(const OpenFileRequest &request) = 0;

    // The typed text, or nothing when the user cancelled.
    virtual std::optional<QString> inputBox(
        const QString &prompt, const QString &title, const QString &defaultText = QString())
        = 0;

    // The folder the program runs from, without a trailing separator.
    virtual QString programFolder() = 0;

    // The short warning sound of a refused key or scan.
    virtual void beep() = 0;
    // Opens a file of ours (the user's guide) with the desktop's program for it; false when none
    // could be started.
    virtual bool openDocument(const QString &path) = 0;

    // The busy cursor, nested: shown from the first begin to the last end.
    virtual void beginBusy() { ++m_busyDepth; }
    virtual void endBusy() { m_busyDepth = m_busyDepth > 0 ? m_busyDepth - 1 : 0; }
    bool busy() const { return m_busyDepth > 0; }
    // A progress display with a cancel button, shown for as long as the returned object lives
    // (a desktop shows it only once the operation has lasted a moment). A total of 0 or less
    // shows work whose end is not known.
    virtual std::unique_ptr<Progress> startProgress(const QString &label, long long total);

protected:
    std::optional<int> m_languageOverride;
    int m_busyDepth = 0;
};

// The language a value of Setting.ini's [Main] Language chooses: 2052 or 1028; nothing for any
// other value, which leaves the system's language in force.
std::optional<int> languageIdFromSetting(const QString &value);

// The installed platform. Installing does not transfer ownership.
Platform &platform();
void setPlatform(Platform *p);
bool hasPlatform();

// Shows the busy cursor for its lifetime, for an operation of the window's thread that may take
// long enough to be read as a hang; the cursor comes back however the operation ends.
class BusyCursor {
public:
    BusyCursor()
        : m_platform(hasPlatform() ? &platform() : nullptr)
    {
        if (m_platform)
            m_platform->beginBusy();
    }
    ~BusyCursor()
    {
        if (m_platform)
            m_platform->endBusy();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    Platform *m_platform;
};

// The error convention of the program and the library: warning icon, title "Application Error",
// the description, a line break, "in " + where + " ", "at line " + step.
void reportApplicationError(const QString &description, const QString &where, int step);

// An error whose report shows a description of its own: what() may carry more (a code) than the
// user is shown.
class DescribedError : public std::exception {
public:
    virtual QString errorDescription() const = 0;
};

// The description a report of `e` shows.
QString describeError(const std::exception &e);

// Runs one numbered step of the procedure `where`. A failure is reported with the step's number and
// the procedure goes on; the result says whether the step ran through.
template <typename Body> bool runStep(const QString &where, int step, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception &e) {
        reportApplicationError(describeError(e), where, step);
        return false;
    }
}

inline constexpr int TwipsPerPixel = 15;
constexpr int twipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}
constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace kovra
