#include "ClsPublicStrings.h"

#include "Platform.h"

namespace kovra {

ClsPublicStrings::ClsPublicStrings()
{
    LoadStrs();
}

void ClsPublicStrings::LoadStrs()
{
    const int language = kovra::hasPlatform() ? kovra::platform().systemLanguageId() : 0;
    static_cast<kovra::PublicStringSet &>(*this) = kovra::libStringsFor(language);
}

} // namespace kovra
