#include "ProgramState.h"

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

ShopContext shopContextFor(const ProgramState &state, const LoginUserRecord &user)
{
    ShopContext shop;
    shop.connection = state.connection.get();
    shop.db = state.db.get();
    shop.pub = state.pub.get();
    shop.settingsFile = state.settingsFile.get();
    shop.user = user;
    shop.ItemExtraCols = state.ItemExtraCols;
    shop.ItemExtraMnemonicCols = state.ItemExtraMnemonicCols;
    shop.LedgerExtraCols = state.LedgerExtraCols;
    shop.LedgerExtraMnemonicCols = state.LedgerExtraMnemonicCols;
    shop.CompanyName = state.CompanyName;
    shop.DefPrinterName = state.DefPrinterName;
    return shop;
}

} // namespace kovra
