#pragma once

// The library's texts that programs may use, in the system language's set.

#include "LibStrings.h"

namespace kovra {

// The 36 texts (StrUnNamed … StrDonotFill) are the public members of PublicStringSet.
class ClsPublicStrings : public kovra::PublicStringSet {
public:
    ClsPublicStrings();

    // Fills the texts by the system language: 1028 traditional, any other simplified.
    void LoadStrs();
};

} // namespace kovra
