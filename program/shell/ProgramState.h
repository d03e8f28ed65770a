#pragma once

// What the start-up builds and the rest of the program reads for its whole life: the objects behind
// the one shop context (the connection, the settings file, the query helpers), the database path,
// the context itself, and the program's lasting windows.

#include "ServerShop.h"
#include "ShopContext.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace kovra {

class BackgroundCompaction;
class BackupCheck;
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

    // The library's connection points at it (shareConnection); the screens reach it through the
    // shop context.
    std::unique_ptr<Connection> connection;
    // This copy of the program's mark on the database file, held for its whole life.
    std::unique_ptr<DatabaseUseLock> useLock;
    // The full check of the day's backup, running while the program is used; it reports a problem
    // itself.
    std::unique_ptr<BackupCheck> backupCheck;
    // The day's compaction while it runs behind the login window.
    std::unique_ptr<BackgroundCompaction> compaction;
    std::unique_ptr<cIniFile> settingsFile;
    std::unique_ptr<CPublic> pub;
    std::unique_ptr<ClsDBFunction> db;

    // Whether the day's compaction runs once the login window is up (the program) or before it
    // (tests that look at its result as Main returns).
    bool compactionBehindLogin = false;
    // Called before each step of the compaction behind the login window, on its thread (tests).
    std::function<void(int step)> compactionFault;

    QString SQLPath;
    QString ConnectionText;
    // [Main] Server: the shop on a database server, empty for a shop file; and the password typed
    // for it at the start, kept in memory only, for the day's backup.
    QString serverConnection;
    QString serverPassword;
    // Asks for the server's password; the dialog when empty (tests answer it themselves).
    PasswordAsker askServerPassword;
    // Why the start-up kept no backup of the day, told to the next operator who logs in; empty
    // when there is nothing to tell.
    QString missedBackup;

    // The one context of every screen: the start-up fills it, each login sets its operator.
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

} // namespace kovra
