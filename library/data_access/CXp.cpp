#include "CXp.h"

namespace kovra {

bool CXp::InitCommonControlsVB()
{
    return true;
}

} // namespace kovra
