#include "UserScreens.h"

#include "FrmPassword.h"
#include "FrmPowerSet.h"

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
        list->setPermissionEditor([&state](long user, QWidget *owner) {
            if (!state.shop.user.isManager())
                return;
            FrmPowerSet editor(state.shop, owner);
            editor.SelectUser(user);
            editor.exec();
        });
        return list;
    });
    // The menu enables "用户权限" for the manager only.
    window.setDialog(menu::Permissions, [&state](QWidget *owner) {
        FrmPowerSet editor(state.shop, owner);
        editor.exec();
    });
    window.setDialog(menu::ChangePassword, [&state](QWidget *owner) {
        FrmPassword dialog(*state.shop.db, state.shop.user.OperatorNo, FrmPassword::Mode::Own, owner);
        dialog.exec();
    });
}

} // namespace kovra
