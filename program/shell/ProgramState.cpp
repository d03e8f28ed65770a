#include "ProgramState.h"

#include "BackgroundCompaction.h"
#include "BackupCheck.h"
#include "DailyCompaction.h"
#include "FrmMDI.h"
#include "users/FrmLogin.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "cIniFile.h"

namespace kovra {

namespace {
std::unique_ptr<ProgramState> g_state;
}

ProgramState::ProgramState()
    : pub(std::make_unique<CPublic>())
    , db(std::make_unique<ClsDBFunction>())
{
    shop.db = db.get();
    shop.pub = pub.get();
}

ProgramState::~ProgramState()
{
    delete mainWindow.data();
    delete loginScreen.data();
    for (auto &screen : documentScreens)
        delete screen.data();
    if (pub) {
        pub->setCdb(nullptr);
        pub->setCmyIniFile(nullptr);
    }
}

ProgramState &program()
{
    if (!g_state)
        g_state = std::make_unique<ProgramState>();
    return *g_state;
}

void resetProgram()
{
    g_state.reset();
}

void shareConnection(ProgramState &state)
{
    state.pub->setCdb(state.connection.get());
}

} // namespace kovra
