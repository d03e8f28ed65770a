#include "Platform.h"

#include <stdexcept>

namespace kovra {

namespace {
Platform *g_platform = nullptr;
}

Platform &platform()
{
    if (!g_platform)
        throw std::logic_error("no platform installed");
    return *g_platform;
}

namespace {

class SilentProgress : public Progress {
public:
    bool advance(long long) override { return true; }
};

} // namespace

std::unique_ptr<Progress> Platform::startProgress(const QString &, long long)
{
    return std::make_unique<SilentProgress>();
}

void setPlatform(Platform *p)
{
    g_platform = p;
}

bool hasPlatform()
{
    return g_platform != nullptr;
}

void reportApplicationError(const QString &description, const QString &where, int step)
{
    platform().messageBox(description + QStringLiteral("\r\nin ") + where + QStringLiteral(" ")
            + QStringLiteral("at line ") + QString::number(step),
        MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Application Error"));
}

QString describeError(const std::exception &e)
{
    if (const auto *described = dynamic_cast<const DescribedError *>(&e))
        return described->errorDescription();
    return QString::fromUtf8(e.what());
}

std::optional<int> languageIdFromSetting(const QString &value)
{
    const QString text = value.trimmed();
    if (text == QString::number(LangSimplifiedChinese))
        return LangSimplifiedChinese;
    if (text == QString::number(LangTraditionalChinese))
        return LangTraditionalChinese;
    return std::nullopt;
}

} // namespace kovra
