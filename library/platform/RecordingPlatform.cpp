#include "RecordingPlatform.h"

#include <QDir>

namespace kovra {

MsgAnswer firstAnswerOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        return MsgAnswer::Ok;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    }
    return MsgAnswer::Ok;
}

namespace {

// Takes the next scripted answer; an empty script or an empty entry means "cancelled".
std::optional<QString> takeFront(std::deque<std::optional<QString>> &script)
{
    if (script.empty())
        return std::nullopt;
    bool given = script.front().has_value();
    QString text = given ? *script.front() : QString();
    script.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

} // namespace

RecordingPlatform::RecordingPlatform()
    : folder(QDir::tempPath())
{
}

RecordingPlatform::~RecordingPlatform() = default;

MsgAnswer RecordingPlatform::messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    MsgAnswer answer = firstAnswerOf(buttons);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    messages.push_back({text, buttons, icon, title, answer});
    return answer;
}

std::optional<QString> RecordingPlatform::saveFileName(const SaveFileRequest &request, int *chosenFilter)
{
    saveRequests.push_back(request);
    const int filter = saveFilterAnswers.empty() ? 0 : saveFilterAnswers.front();
    if (!saveFilterAnswers.empty())
        saveFilterAnswers.pop_front();
    if (chosenFilter)
        *chosenFilter = filter;
    return takeFront(saveAnswers);
}

std::optional<QString> RecordingPlatform::openFileName(const OpenFileRequest &request)
{
    openRequests.push_back(request);
    return takeFront(openAnswers);
}

std::optional<QString> RecordingPlatform::inputBox(
    const QString &prompt, const QString &title, const QString &defaultText)
{
    inputRequests.push_back({prompt, title, defaultText});
    return takeFront(inputAnswers);
}

QStringList RecordingPlatform::messageTexts() const
{
    QStringList texts;
    for (const auto &m : messages)
        texts << m.text;
    return texts;
}

ScopedRecordingPlatform::ScopedRecordingPlatform()
{
    m_saved = hasPlatform() ? &platform() : nullptr;
    setPlatform(this);
}

ScopedRecordingPlatform::~ScopedRecordingPlatform()
{
    setPlatform(m_saved);
}

} // namespace kovra
