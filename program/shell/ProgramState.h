#pragma once

// What the start-up builds and the rest of the program reads for its whole life: the one
// connection, the settings file, the database path, the extra-column lists, the printer and the
// company name, and the program's lasting windows.

#include "ExtraColumns.h"
#include "ShopContext.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

namespace kovra {

class cIniFile;
class CPublic;
class ClsDBFunction;

class Connection;
class DatabaseUseLock;
class FrmLogin;
class FrmMDI;

struct ProgramState {
    ProgramState();
    ~ProgramState();

    std::unique_ptr<Connection> connection;
    // This copy of the program's mark on the database file, held for its whole life.
    std::unique_ptr<DatabaseUseLock> useLock;
    std::unique_ptr<cIniFile> settingsFile;
    std::unique_ptr<CPublic> pub;
    std::unique_ptr<ClsDBFunction> db;

    QString SQLPath;
    QString ConnectionText;

    ExtraColumns ItemExtraCols;
    ExtraColumns ItemExtraMnemonicCols;
    ExtraColumns LedgerExtraCols;
    ExtraColumns LedgerExtraMnemonicCols;

    QString DefPrinterName;
    QString CompanyName;

    // Made at each login, for the screens opened after it.
    ShopContext shop;

    // The document screens, one per document kind 1..4 (index kind - 1).
    std::array<QPointer<QWidget>, 4> documentScreens;

    QPointer<FrmLogin> loginScreen;
    QPointer<FrmMDI> mainWindow;
};

// The program-wide state.
ProgramState &program();
// Drops the state and its windows (tests start each case from nothing).
void resetProgram();

// Hands the current connection to the library (after it was opened or reopened).
void shareConnection(ProgramState &state);

// The context of the screens for the operator `user`.
ShopContext shopContextFor(const ProgramState &state, const LoginUserRecord &user);

} // namespace kovra
