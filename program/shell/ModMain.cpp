#include "ModMain.h"

#include "BackgroundCompaction.h"
#include "BackupCheck.h"
#include "DailyCompaction.h"
#include "FrmServerPassword.h"
#include "ModProjectMain.h"
#include "ProgramState.h"
#include "ServerShop.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"

#include "users/FrmLogin.h"
#include "users/LoginProcedure.h"

#include "BoundedFile.h"
#include "CPublic.h"
#include "CXp.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "LibStrings.h"
#include "Platform.h"
#include "cIniFile.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace kovra {

namespace {

// Device and inode of the file a path names: a compaction puts another file in its place.
std::pair<dev_t, ino_t> fileIdentity(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

constexpr quint32 GenericFailure = 0x80004005;

// How often a login waiting for the day's compaction looks whether it ended.
constexpr std::chrono::milliseconds WaitTick {20};

void reportOpeningFailure(quint32 code, const QString &description, const QString &path)
{
    QString message;
    if (code == GenericFailure)
        message = databaseNotOpenedText(path);
    else
        message = QString::number(static_cast<qint32>(code)) + QStringLiteral("\r\n") + description;
    platform().messageBox(message, MsgButtons::Ok, MsgIcon::Critical);
}

// Step 9: the compaction and its record. Every part is tried once and its failure does not stop
// the start-up; a failed compaction leaves the live file as it was. A day without its backup is
// not recorded, so that the next start tries again, and the operator is told after the login.
void afterCompaction(ProgramState &state, const QDate &today, const CompactionReport &report)
{
    if (report.backupKept)
        state.backupCheck
            = std::make_unique<BackupCheck>(compactionBackupPath(state.SQLPath, today), showBackupCheckFailure);
    if (report.failedStep)
        qWarning().noquote() << "daily compaction stopped at step" << static_cast<int>(*report.failedStep) << ":"
                             << report.failure;
    if (!state.connection->isOpen()) {
        try {
            state.connection = openDatabase(state.SQLPath);
            shareConnection(state);
        } catch (const EngineError &e) {
            qWarning().noquote() << "the database could not be reopened after the compaction:" << e.description;
        }
    }
    state.missedBackup = missedBackupReason(report);
    if (state.missedBackup.isEmpty())
        state.db->SetDBByOpenstr(LastCompactionQuery, QDateTime(today, QTime(0, 0)), true);
}

void compactOncePerDay(ProgramState &state, const QDate &today)
{
    afterCompaction(state, today, compactDatabase(*state.connection, state.SQLPath, today, state.useLock.get()));
}

// Before the compaction, whose copy is kept for days: no password may reach it in the clear.
void hashPlainPasswords(ProgramState &state)
{
    try {
        hashStoredPlainPasswords(*state.connection);
    } catch (const std::exception &e) {
        qWarning().noquote() << "stored passwords stay as they are:" << describeError(e);
    }
}

// Setting.ini's language stands in for the system's before any text of the library is shown.
void applyLanguageSetting(const cIniFile &settings)
{
    if (const auto language = languageIdFromSetting(settings.GetFile(MainSection, LanguageKey))) {
        platform().overrideLanguage(*language);
        reloadLibStrings();
    }
}

// An installed program's first start for this user: his own new shop. It is made under another name
// and renamed when complete, so that a start that is cut short never leaves a half-made database.
void makeNewShop(const QString &path)
{
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    try {
        shop_file::createShopDatabase(partial);
    } catch (const std::exception &e) {
        qWarning().noquote() << "no new shop database could be made at" << path << ":" << describeError(e);
        QFile::remove(partial);
        return;
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return;
    }
    platform().messageBox(NewShopDatabaseText + path, MsgButtons::Ok, MsgIcon::Information);
}

void pruneBackups(ProgramState &state)
{
    const int keep = backupsToKeep(state.settingsFile->GetFile(BackupSection, BackupKeepKey));
    if (state.serverConnection.isEmpty())
        pruneDatedBackups(state.SQLPath, keep);
    else
        pruneDatedBackups(serverBackupBase(userDataFolder(), state.serverConnection), keep);
}

// The server form of step 9: nothing is compacted or replaced; the statistics are brought up to
// date beside the other counters' work and the day's pg_dump is kept in the user's data folder. A
// counter that finds another doing it goes on without.
void maintainServerOncePerDay(ProgramState &state, const QDate &today)
{
    const ServerMaintenanceReport report
        = maintainServerShop(*state.connection, state.serverConnection, state.serverPassword, userDataFolder(), today);
    if (report.skipped)
        return;
    if (!report.done) {
        qWarning().noquote() << "the day's maintenance of the server shop failed:" << report.failure;
        state.missedBackup = report.failure;
        return;
    }
    state.missedBackup.clear();
    state.db->SetDBByOpenstr(LastCompactionQuery, QDateTime(today, QTime(0, 0)), true);
}

void dailyMaintenance(ProgramState &state, const QDate &today)
{
    if (state.serverConnection.isEmpty())
        compactOncePerDay(state, today);
    else
        maintainServerOncePerDay(state, today);
}

// Steps 4 to 6 for a shop on a server: the setting checked, the password from libpq's files or
// asked for, and this counter's share of the in-use lock. False when the start-up ends (its
// message was shown, or the operator cancelled the password).
bool openServerShopForStart(ProgramState &state)
{
    if (const auto refusal = serverSettingRefusal(state.serverConnection)) {
        platform().messageBox(*refusal, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    const PasswordAsker ask
        = state.askServerPassword ? state.askServerPassword : PasswordAsker(&FrmServerPassword::ask);
    try {
        state.connection = connectServerShop(state.serverConnection, ask, state.serverPassword);
        if (!state.connection)
            return false;
        state.SQLPath = state.connection->path();
        state.ConnectionText = state.SQLPath;
        if (!tryServerLock(*state.connection, ServerInUseLock, true))
            qWarning() << "the shop is held alone by other work on the server; going on";
    } catch (const EngineError &e) {
        platform().messageBox(MsgServerUnreachable + e.description, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    shareConnection(state);
    return true;
}

// Once the thread's part is done: the compacted file put in place on this thread, which owns the
// connection it closes. Nothing while the thread works or when no compaction runs.
void finishTheDaysCompaction(ProgramState &state)
{
    if (!state.compaction || !state.compaction->prepared())
        return;
    const std::unique_ptr<BackgroundCompaction> compaction = std::move(state.compaction);
    const CompactionReport report = compaction->finish(*state.connection);
    afterCompaction(state, compaction->day(), report);
    pruneBackups(state);
}

// The first start of a day shows the login window at once; the compaction, seconds on a large
// shop, runs on a thread of its own meanwhile, the window in use. A login before it ends waits
// for it (waitForTheDaysCompaction); ending the program stops it, the live file as it was.
void compactBehindTheLogin(ProgramState &state, const QDate &today)
{
    // A server's maintenance replaces nothing: it runs on this thread as soon as the window is
    // drawn, under a busy cursor, before a login is handled.
    if (!state.serverConnection.isEmpty()) {
        QObject *context = state.loginScreen ? static_cast<QObject *>(state.loginScreen.data()) : qApp;
        QTimer::singleShot(0, context, [today] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const BusyCursor busy;
            ProgramState &current = program();
            maintainServerOncePerDay(current, today);
            pruneBackups(current);
        });
        return;
    }
    CompactionFaultHook fault;
    if (state.compactionFault)
        fault = [hook = state.compactionFault](CompactionStep step) { hook(static_cast<int>(step)); };
    state.compaction = std::make_unique<BackgroundCompaction>(
        state.SQLPath, today, state.useLock.get(), [] { finishTheDaysCompaction(program()); }, fault);
}

// A part of steps 2 to 6: a failure ends the start-up with its message. False when it failed or
// stopped (having said why).
bool openingStep(ProgramState &state, const std::function<bool()> &step)
{
    try {
        return step();
    } catch (const EngineError &e) {
        reportOpeningFailure(e.code, e.description, state.SQLPath);
    } catch (const std::exception &e) {
        reportOpeningFailure(0, QString::fromLocal8Bit(e.what()), state.SQLPath);
    }
    return false;
}

// Steps 4 to 6 for a shop file.
bool openShopFileForStart(ProgramState &state, bool &mayWrite, shop_file::SchemaCheck &schema)
{
    const QString programFolder = platform().programFolder();
    const QString folder = dataFolder(programFolder);
    return openingStep(state, [&] {
        state.SQLPath = databasePathFromSettings(folder);
        if (folder != programFolder && !settingsNameADatabase() && !QFileInfo::exists(state.SQLPath))
            makeNewShop(state.SQLPath);
        state.ConnectionText = connectionTextFor(state.SQLPath);
        state.connection = shop_file::openShopFile(state.SQLPath);
        // Only beside a file that opened as a database. Taking the lock waits out another copy's
        // compaction, which may have replaced the file meanwhile: then the new file is opened.
        const QFileInfo opened(state.SQLPath);
        if (!state.useLock && opened.isFile()) {
            const auto identity = fileIdentity(state.SQLPath);
            state.useLock = std::make_unique<DatabaseUseLock>(state.SQLPath);
            if (fileIdentity(state.SQLPath) != identity)
                state.connection = shop_file::openShopFile(state.SQLPath);
        }
        shareConnection(state);
        // Before anything is written, so that a file this program must not open stays as it was.
        mayWrite = processMayWrite(state.SQLPath);
        schema = shop_file::checkSchemaVersion(*state.connection, mayWrite, shop_file::upgradeSteps());
        return true;
    });
}

bool startAfterOpening(ProgramState &state, bool mayWrite, shop_file::SchemaCheck schema)
{
    if (schema == shop_file::SchemaCheck::Newer || schema == shop_file::SchemaCheck::OlderReadOnly)
        return false;
    // Saving would fail later, one document at a time: the operator learns it now.
    if (!mayWrite)
        platform().messageBox(
            QString::fromUtf8(DatabaseReadOnlyText) + state.SQLPath, MsgButtons::Ok, MsgIcon::Information);

    if (mayWrite)
        hashPlainPasswords(state);

    QString lastCompaction;
    state.db->GetDBByOpenstr(LastCompactionQuery, lastCompaction);
    const QDate today = platform().today();
    const bool due = mayWrite && compactionDue(lastCompaction, today).value_or(false);
    // An upgrade needs the day's copy of the file as it was: the compaction then comes first.
    const bool behindLogin = due && state.compactionBehindLogin && schema != shop_file::SchemaCheck::Older;
    if (due && !behindLogin)
        dailyMaintenance(state, today);
    // After the compaction, whose copy of the day then holds the file as it was.
    if (schema == shop_file::SchemaCheck::Older
        && !(state.serverConnection.isEmpty()
                ? shop_file::upgradeShopFile(*state.connection, state.SQLPath, today, shop_file::upgradeSteps())
                : upgradeServerShopAtStart(
                    *state.connection, state.serverConnection, state.serverPassword, userDataFolder(), today)))
        return false;
    if (mayWrite && !behindLogin)
        pruneBackups(state);

    ProjectStart();
    if (behindLogin)
        compactBehindTheLogin(state, today);
    return true;
}

} // namespace

QString connectionTextFor(const QString &path)
{
    return QStringLiteral("provider =Microsoft.jet.OLEDB.4.0;data source=") + path
        + QStringLiteral(";;Persist Security Info=False;Jet OLEDB");
}

void waitForTheDaysCompaction()
{
    ProgramState &state = program();
    if (!state.compaction)
        return;
    const std::unique_ptr<Progress> progress = platform().startProgress(FinishingBackupText, state.compaction->total());
    // The display's own events run the event loop, whose notice of the end may finish it first.
    while (state.compaction && !state.compaction->prepared()) {
        if (!progress->advance(state.compaction->done()))
            state.compaction->stop();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(WaitTick);
    }
    finishTheDaysCompaction(state);
}

bool Main()
{
    CXp xp;
    xp.InitCommonControlsVB();

    ProgramState &state = program();
    bool mayWrite = false;
    auto schema = shop_file::SchemaCheck::Current;
    const bool opened = openingStep(state, [&] {
        state.settingsFile = std::make_unique<cIniFile>();
        state.shop.settingsFile = state.settingsFile.get();
        state.pub->setCmyIniFile(state.settingsFile.get());
        const QString programFolder = platform().programFolder();
        const QString folder = dataFolder(programFolder);
        state.settingsFile->INIFile = settingsFilePath(folder);
        if (state.settingsFile->fileTooLarge()) {
            reportOpeningFailure(FileTooLargeNumber, fileTooLargeText(state.settingsFile->INIFile), QString());
            return false;
        }
        applyLanguageSetting(*state.settingsFile);

        state.serverConnection = serverSetting(*state.settingsFile);
        if (!state.serverConnection.isEmpty()) {
            if (!openServerShopForStart(state))
                return false;
            // The server keeps who may write; a refusal shows with the first write.
            mayWrite = true;
            schema = shop_file::checkSchemaVersion(*state.connection, mayWrite, shop_file::upgradeSteps());
        }
        return true;
    });
    if (!opened)
        return false;
    if (state.serverConnection.isEmpty() && !openShopFileForStart(state, mayWrite, schema))
        return false;
    return startAfterOpening(state, mayWrite, schema);
}

} // namespace kovra
