#include "ProgramScreens.h"

#include "DailyCompaction.h"
#include "FrmBackup.h"
#include "FrmMDI.h"
#include "ModProjectMain.h"
#include "ProgramState.h"
#include "master_data/FrmMasterList.h"
#include "printing/FrmPrintSetup.h"
#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"
#include "users/UserScreens.h"

#include "Engine.h"

#include <QApplication>
#include <QTimer>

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
    const std::pair<const QString *, MasterKind> masterLists[] = {
        {&menu::Items, MasterKind::Items}, {&menu::Partners, MasterKind::Partners}, {&menu::Users, MasterKind::Users}};
    for (const auto &[caption, kind] : masterLists)
        window.setChildScreen(*caption, [&state, kind = kind] { return makeMasterList(kind, state.shop); });
    window.setChildScreen(menu::Stock, [&state] { return makeStockView(state.shop); });
    window.setChildScreen(menu::Ledger, [&state] { return makeLedgerView(state.shop); });
    registerUserScreens(window, state);
    window.setDialog(menu::Backup, [&state](QWidget *owner) {
        ShopFileAccess access;
        access.path = state.SQLPath;
        access.useLock = state.useLock.get();
        access.reopen = [&state] {
            state.connection = openDatabase(state.SQLPath);
            shareConnection(state);
        };
        access.closeScreens = [&state] { return !state.mainWindow || state.mainWindow->closeChildWindows(); };
        FrmBackup dialog(state.shop, access, owner);
        dialog.exec();
        // The main window that opened the dialog is still on the stack: it goes once this returns.
        if (dialog.restored())
            QTimer::singleShot(0, qApp, &returnToLogin);
    });
    window.setDialog(menu::Settings, [&state](QWidget *owner) {
        FrmPrintSetup dialog(*state.db, *state.pub, state.settingsFile.get(), state.shop.DefPrinterName, owner);
        dialog.exec();
    });
}

} // namespace kovra
