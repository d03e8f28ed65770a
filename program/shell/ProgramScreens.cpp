#include "ProgramScreens.h"

#include "FrmMDI.h"
#include "ProgramState.h"

namespace kovra {

void registerProgramScreens(FrmMDI &window)
{
    const QString *const documentCaptions[]
        = {&menu::PurchaseReceipt, &menu::PurchaseReturn, &menu::SalesIssue, &menu::SalesReturn};
    ProgramState &state = program();
    for (int kind = 1; kind <= 4; ++kind) {
        if (QWidget *screen = state.documentScreens[kind - 1])
            window.setDocumentScreen(*documentCaptions[kind - 1], screen);
    }
}

} // namespace kovra
