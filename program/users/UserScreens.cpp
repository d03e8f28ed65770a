#include "UserScreens.h"

#include "FrmPassword.h"

#include "master_data/FrmMasterList.h"
#include "shell/FrmMDI.h"
#include "shell/ProgramState.h"

namespace kovra {

void registerUserScreens(FrmMDI &window, ProgramState &state)
{
    window.setChildScreen(menu::Users, [&state] {
        auto *list = new FrmMasterList(MasterKind::Users, state.shop);
        list->setPasswordEditor([&state](long user, QWidget *owner) {
            FrmPassword dialog(*state.shop.db, qint32(user), FrmPassword::Mode::SetForUser, owner);
            dialog.exec();
        });
        return list;
    });
    window.setDialog(menu::ChangePassword, [&state](QWidget *owner) {
        FrmPassword dialog(*state.shop.db, state.shop.user.OperatorNo, FrmPassword::Mode::Own, owner);
        dialog.exec();
    });
}

} // namespace kovra
