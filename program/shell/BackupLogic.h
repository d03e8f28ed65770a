#pragma once

// "备份与恢复" without its widgets: the dated copies beside the shop and the shop file itself, a
// backup of the open shop to a file the owner chooses, and the restore of a copy in the shop's
// place. Every refusal and failure is said through the platform's message box.

#include "ShopContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;

namespace kovra {

class DatabaseUseLock;

// The permission of the menu entry; the manager holds it, as every permission.
inline constexpr int BackupPermission = 84;

inline const QString BackupTitle = QStringLiteral("备份与恢复");
inline const QString BackupSaveTitle = QStringLiteral("立即备份");
inline const QString RestoreOpenTitle = QStringLiteral("选择要恢复的备份文件");
inline const QString ShopFileFilter = QStringLiteral("信息库文件");
inline const QString AllFilesFilter = QStringLiteral("所有文件");

inline const QString BackupDoneText = QStringLiteral("备份完成,已通过校验:");
inline const QString BackupFailedText = QStringLiteral("备份失败:");
inline const QString BackupOntoShopText = QStringLiteral("不能备份到当前打开的信息库文件!");

inline const QString RestoreSameFileText = QStringLiteral("所选文件就是当前打开的信息库,不能恢复!");
inline const QString RestoreInUseText = QStringLiteral("另一个程序正在使用信息库,请先关闭它再恢复!");
inline const QString RestoreUnreadableText = QStringLiteral("无法读取所选文件,未进行恢复!");
inline const QString RestoreNotAShopText = QStringLiteral("所选文件不是信息库文件,未进行恢复!");
inline const QString RestoreUnsoundText = QStringLiteral("所选文件未通过校验,文件已损坏,未进行恢复!");
inline const QString RestoreNewerText = QStringLiteral("所选文件的版本比程序新,请升级程序!");
inline const QString RestoreUpgradeFailedText = QStringLiteral("所选文件升级失败,未进行恢复!");
inline const QString RestoreConfirmText = QStringLiteral("确认要用所选备份恢复信息库吗?");
inline const QString RestoreScreensOpenText = QStringLiteral("请先关闭其他窗口再恢复!");
inline const QString RestoreKeepFailedText = QStringLiteral("无法保存恢复前的副本,未进行恢复!");
inline const QString RestoreFailedText = QStringLiteral("恢复失败,信息库保持原样!");
inline const QString RestoreJournalText = QStringLiteral("信息库还有未完成的修改!");
inline const QString RestoreDoneText = QStringLiteral("恢复完成,请重新登录!");

// What a long operation is doing, for its progress bar.
inline const QString BackingUpText = QStringLiteral("正在备份...");
inline const QString CheckingText = QStringLiteral("正在校验...");
inline const QString ReadingChosenText = QStringLiteral("正在读取所选文件...");
inline const QString KeepingCurrentText = QStringLiteral("正在保存恢复前的副本...");
inline const QString ReplacingText = QStringLiteral("正在恢复...");

// How a long operation shows that it works: what it does, and how far it is (total 0: no measure).
using WorkProgress = std::function<void(const QString &what, qint64 done, qint64 total)>;

// The full check of a file: empty when sound, otherwise what it found; it ends early, with
// something found, once *stop is set.
using FileCheck = std::function<QString(const QString &path, const std::atomic<bool> *stop)>;

// What the screen may do to the program's shop file, from the shell that owns it.
struct ShopFileAccess {
    QString path; // the open shop's file
    DatabaseUseLock *useLock = nullptr; // this copy's in-use lock; null: no other copy is looked for
    // Opens the shop's connection (the library's, which the context's query helpers use) anew, on
    // the file at `path`: after a restore replaced it, or failed once the connection was closed.
    std::function<void()> reopen;
    // Closes the screens that show the shop (a document screen may ask whether to save); false
    // when one stays open. Empty: there are none.
    std::function<bool()> closeScreens;
    // The check of a listed copy; empty: the engine's full check (checkDatabaseFile).
    FileCheck checkCopy;
};

// How far the full check of a listed copy is. Listing a copy checks nothing: each full check takes
// seconds on a large shop.
enum class CopyCheck { Unchecked, Checking, Sound, Unsound };

struct BackupCopy {
    QString path;
    QDate day;
    bool beforeRestore = false; // kept by a restore ("恢复前")
    QDateTime made; // when it was written
    qint64 size = 0;
    CopyCheck check = CopyCheck::Unchecked; // as far as this program already knows
};

struct ShopFileFacts {
    QString path;
    qint64 size = 0;
    int schemaVersion = 0;
};

// What the confirmation of a restore says of a shop file.
struct ShopSummary {
    qint64 documents = 0;
    QDate latestDocument; // invalid: no document
};

class BackupLogic {
public:
    BackupLogic(const ShopContext &shop, ShopFileAccess access);
    BackupLogic(ShopContext &&shop, ShopFileAccess access) = delete; // the context must outlive it

    // The dated copies beside the shop, newest first, with the result of a full check this program
    // already made of a copy that is unchanged since; the others are Unchecked.
    std::vector<BackupCopy> copies() const;
    // The full check of a copy, recorded for the next listing: Sound or Unsound, or Unchecked when
    // *stop ended it early. Safe on another thread.
    CopyCheck checkCopy(const QString &path, const std::atomic<bool> *stop = nullptr) const;
    ShopFileFacts shopFile() const;
    // The name the save dialog offers: kovraDB-备份-YYYY-MM-DD.mdb of today.
    static QString defaultBackupName(const QDate &today);

    // "立即备份...": the save dialog, then backUpTo. 0 when written, -1 when cancelled or refused.
    int backUp(const WorkProgress &progress = {});
    // A checked copy of the open shop at `target` with mode 0600, written beside it and renamed only
    // once checked; a failure leaves `target` as it was. Says how it went; 0 when written.
    int backUpTo(const QString &target, const WorkProgress &progress = {});

    // "从文件恢复...": the open dialog, then restoreFrom.
    int restoreChosenFile(const WorkProgress &progress = {});
    // "恢复..." of a listed copy, and of a chosen file: the file is checked on a copy beside the shop
    // (an older one is upgraded there), confirmed by the operator, the screens of the shop closed,
    // the shop kept as a copy "恢复前", and then replaced by the copy in one rename;
    // the connection is reopened on the new file. 0 when restored (the program then returns to the
    // login), -1 when refused, failed or cancelled: the shop is then as it was.
    int restoreFrom(const QString &source, const WorkProgress &progress = {});

    static ShopSummary summaryOf(Connection &db);

private:
    // The failure of the shell's reopening, empty when the shop is open again.
    QString reopen();

    const ShopContext &m_shop;
    ShopFileAccess m_access;
};

// The full checks of listed copies, one after another on a thread of its own, so that the list is
// up at once and fills in its results as they come.
class CopyChecks {
public:
    // `told` hears of each copy as its check begins (Checking) and ends (Sound or Unsound), on the
    // thread that runs the program's event loop.
    using Told = std::function<void(const QString &path, CopyCheck check)>;
    CopyChecks(const BackupLogic &logic, Told told);
    // Stops.
    ~CopyChecks();
    CopyChecks(const CopyChecks &) = delete;
    CopyChecks &operator=(const CopyChecks &) = delete;

    // Checks `paths` in their order, after stopping the checks under way.
    void start(std::vector<QString> paths);
    // Ends the check under way early and waits for its thread; nothing more is told, not even what
    // was found before and not yet delivered.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    const BackupLogic &m_logic;
    Told m_told;
    std::unique_ptr<QObject> m_receiver;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace kovra
