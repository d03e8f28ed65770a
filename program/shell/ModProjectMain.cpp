#include "ModProjectMain.h"

#include "FrmMDI.h"
#include "ModMain.h"
#include "ProgramScreens.h"
#include "documents/FrmDeals.h"
#include "users/FrmLogin.h"
#include "users/PasswordChange.h"

#include "ClsDBFunction.h"
#include "Engine.h"
#include "Platform.h"
#include "cIniFile.h"

#include <utility>

namespace kovra {

namespace {

DocumentScreenFactory &documentScreenFactory()
{
    // The screens read the shop once the login has filled it, when they are first shown.
    static DocumentScreenFactory factory = [](int kind) -> QWidget * { return new FrmDeals(kind, program().shop); };
    return factory;
}

// The steps a failure message names.
constexpr int StepDocumentScreens[] = {100, 102, 104, 106};
constexpr int StepItemTitles = 108;
constexpr int StepItemExtraCols = 110;
constexpr int StepItemMnemonicCols = 120;
constexpr int StepLedgerTitles = 130;
constexpr int StepLedgerExtraCols = 132;
constexpr int StepLedgerMnemonicCols = 142;
constexpr int StepPrinter = 150;
constexpr int StepCompanyName = 150;
constexpr int StepLoginScreen = 152;

template <typename F> void runStep(int step, F &&body)
{
    kovra::runStep(ProjectStartWhere, step, std::forward<F>(body));
}

// Both lists of one table; when its titles cannot be read (the helper has said so) they stay empty.
void readExtraColumns(ProgramState &state, const QString &table, int firstExtra, int titleStep, int ordinaryStep,
    int mnemonicStep, ExtraColumns &ordinary, ExtraColumns &mnemonic)
{
    ordinary = {};
    mnemonic = {};
    QStringList titles;
    bool readable = false;
    runStep(titleStep, [&] { readable = state.db->GetDBColTitByOpenstr(columnsQuery(table), titles) >= 0; });
    if (!readable)
        return;
    runStep(ordinaryStep, [&] { ordinary = ExtraColumns::of(extraColumns(titles, firstExtra, false)); });
    runStep(mnemonicStep, [&] { mnemonic = ExtraColumns::of(extraColumns(titles, firstExtra, true)); });
}

} // namespace

void setDocumentScreenFactory(DocumentScreenFactory factory)
{
    documentScreenFactory() = std::move(factory);
}

void ProjectStart()
{
    ProgramState &state = program();

    if (const DocumentScreenFactory &factory = documentScreenFactory()) {
        for (int kind = 1; kind <= 4; ++kind) {
            runStep(StepDocumentScreens[kind - 1], [&] { state.documentScreens[kind - 1] = factory(kind); });
        }
    }

    readExtraColumns(state, ItemTableName, ItemFixedColumnCount, StepItemTitles, StepItemExtraCols,
        StepItemMnemonicCols, state.shop.ItemExtraCols, state.shop.ItemExtraMnemonicCols);
    readExtraColumns(state, LedgerTableName, LedgerFixedColumnCount, StepLedgerTitles, StepLedgerExtraCols,
        StepLedgerMnemonicCols, state.shop.LedgerExtraCols, state.shop.LedgerExtraMnemonicCols);

    runStep(StepPrinter, [&] {
        state.shop.DefPrinterName = state.settingsFile
            ? state.settingsFile->GetFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName"), QString())
                  .trimmed()
            : QString();
    });
    runStep(StepCompanyName,
        [&] { state.db->GetDBByOpenstr(QStringLiteral("select 公司名称 from 参数设置表"), state.shop.CompanyName); });

    runStep(StepLoginScreen, [&] {
        if (!state.loginScreen) {
            state.loginScreen = new FrmLogin(*state.db);
            QObject::connect(state.loginScreen, &FrmLogin::loggedIn, state.loginScreen, &openMainWindow);
            // A login may store the operator's password hash: the compacted file must be in place first.
            state.loginScreen->setBeforeLogin(&waitForTheDaysCompaction);
        }
        state.loginScreen->showCentred();
    });
}

void returnToLogin()
{
    ProgramState &state = program();
    LoginUser() = {};
    state.shop.user = {};
    // The login screen shows first: without a visible window the program would end.
    FrmMDI *window = state.mainWindow;
    state.mainWindow = nullptr;
    std::array<QPointer<QWidget>, 4> screens = state.documentScreens;
    state.documentScreens = {};
    ProjectStart();
    for (QPointer<QWidget> &screen : screens) {
        if (screen)
            screen->deleteLater();
    }
    if (window) {
        window->hide();
        window->deleteLater();
    }
}

void openMainWindow(const LoginUserRecord &user)
{
    ProgramState &state = program();
    // What the operator does from here on writes to the file the compaction is about to replace.
    waitForTheDaysCompaction();
    LoginUser() = user;
    state.shop.user = user;
    if (!state.mainWindow) {
        state.mainWindow = new FrmMDI(state.shop);
        registerProgramScreens(*state.mainWindow);
    }
    state.mainWindow->setWindowTitle(OperatorTitlePrefix + user.OperatorName);
    state.mainWindow->showMaximized();
    if (!state.missedBackup.isEmpty()) {
        platform().messageBox(MissedBackupText + state.missedBackup, MsgButtons::Ok, MsgIcon::Exclamation);
        state.missedBackup.clear();
    }
    // The login itself accepts an empty password; the operator is offered to set one each time.
    if (PasswordChange(*state.db, user.OperatorNo).hasNoPassword()
        && platform().messageBox(NoPasswordYetText, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        state.mainWindow->openEntry(menu::ChangePassword);
}

} // namespace kovra
