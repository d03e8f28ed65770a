#pragma once

// The main menu's screens for users' access: "修改密码" for every operator, the manager's permission
// editor, and the user list with the manager's "设置密码" and "设置权限".

namespace kovra {

class FrmMDI;
struct ProgramState;

void registerUserScreens(FrmMDI &window, ProgramState &state);

} // namespace kovra
