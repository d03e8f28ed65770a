#pragma once

namespace kovra {

// Switches on the platform's visual styles at start-up.

class CXp {
public:
    // True when the platform raised no error. Qt gives every widget the platform's native style
    // by itself once the application object exists, so there is nothing to switch on and nothing
    // that can fail; start-up keeps the call as its first step.
    bool InitCommonControlsVB();
};

} // namespace kovra
