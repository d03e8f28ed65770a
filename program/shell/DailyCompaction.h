#pragma once

// The daily compaction with its dated backup, in a form that never puts the live database at
// risk: the engine writes the compacted copy to the dated file, the copy is checked, and only a
// checked copy replaces the live file, by an atomic rename of a synced file in the same folder.

#include <QDate>
#include <QString>
#include <QStringList>

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovra {

class Connection;

// The backup beside the database: the path followed at once by MM-dd-yyyy.
QString compactionBackupPath(const QString &databasePath, const QDate &day);

// Whether the compaction is due, from the text of "上次压缩日期": yes when empty or at least a
// day before today; nothing when the text is not a date (the compaction is then skipped).
std::optional<bool> compactionDue(const QString &lastCompaction, const QDate &today);

// Whether this process may write the database: the file and its folder (the compaction replaces
// the file there), each with a write bit. A database the user may only read is left as it is.
bool processMayWrite(const QString &databasePath);

// How many dated copies are kept when Setting.ini's [Backup] Keep says nothing usable.
inline constexpr int DefaultBackupsKept = 30;
// [Backup] Keep: a whole number of 0 or more (0 keeps every copy); the default otherwise.
int backupsToKeep(const QString &setting);

// Deletes the dated copies of the database beyond the `keep` latest dates (keep 0: none). Only a
// file named exactly as the database followed by a readable date MM-DD-YYYY is a dated copy.
// Returns the number deleted.
int pruneDatedBackups(const QString &databasePath, int keep);

// Marks the database as in use by this copy of the program while the object lives: a shared
// lock on "<database>.inuse" beside the file. Other copies, here or on other machines sharing
// the folder, hold the same lock; the compaction replaces the file only while it holds the lock
// alone, so that no copy is left writing to a file that is no longer the database.
class DatabaseUseLock {
public:
    // Waits while another copy holds the lock alone (it is compacting): a copy that opened the
    // file meanwhile would go on with the file the compaction is about to replace. Take the lock
    // before reading the database. Made only beside a regular file: a path naming a folder, a
    // device or nothing gets no lock file (held() is false).
    explicit DatabaseUseLock(const QString &databasePath);
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock &) = delete;
    DatabaseUseLock &operator=(const DatabaseUseLock &) = delete;

    // False when the lock file could not be made or locked (a folder that cannot be written).
    bool held() const { return m_held; }
    // The lock alone, without waiting; false while another copy holds it too.
    bool tryExclusive();
    // Back to sharing the lock.
    void share();

private:
    int m_fd = -1;
    bool m_held = false;
};

// The steps, numbered so that a failure can be named and tests can stop at each of them.
enum class CompactionStep {
    MayWrite = 0, // this process may write the database and its folder
    OnlyUser = 1, // no other copy of the program has the database open
    WriteCopy = 2, // the engine writes the compacted copy beside the dated backup
    CheckCopy = 3, // quick check of the copy (the full one follows in the background)
    KeepBackup = 4, // the copy becomes the day's backup, replacing an older one of the day
    StageLive = 5, // the backup is copied to a synced temporary file beside the database
    CloseLive = 6, // the live connection is closed (refused when others changed the file)
    ReplaceLive = 7, // the temporary file is renamed over the database
};

struct CompactionReport {
    bool backupKept = false; // the day's checked backup exists
    bool liveReplaced = false; // the live file is now the compacted one
    std::optional<CompactionStep> failedStep;
    QString failure;
    bool stopped = false; // asked to stop before it was done (the failure is CompactionStoppedText)
};

// The failure of a compaction that was asked to stop.
inline const QString CompactionStoppedText = QStringLiteral("已取消");

// A step that failed, in the operator's words.
QString compactionStepText(CompactionStep step);

// What the operator is told of a compaction that kept no backup of the day: the step that failed,
// in words, a line break and the failure; empty when the day's backup was kept.
QString missedBackupReason(const CompactionReport &report);

// A hook called before each step; it may throw to simulate a failure (tests only).
using CompactionFaultHook = std::function<void(CompactionStep)>;

// How far a checked copy is: while the engine writes it, the bytes written so far of about `total`
// (the size of the database); while it is checked, done and total are 0.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// The compaction in its two parts, so that the long one need not hold the window's thread. The
// first (MayWrite to StageLive: the day's checked copy and the staged file) only reads the
// database and may run on any thread; the second (CloseLive, ReplaceLive) closes the live
// connection and renames the staged file over the database, on the thread that uses that
// connection. The new live file keeps the owner, group and mode of the old one (it is left as it is
// when they cannot be kept), and the day's copy has the live file's mode; `useLock` is this
// program's lock of the database (null: no other copy is looked for). Nothing here shows a message.
class Compaction {
public:
    Compaction(QString databasePath, QDate today, DatabaseUseLock *useLock = nullptr, CompactionFaultHook fault = {});
    // Removes what is left of the working files and shares the lock again.
    ~Compaction();
    Compaction(const Compaction &) = delete;
    Compaction &operator=(const Compaction &) = delete;

    // The first part, reading `source` (not inside a transaction), or a connection of its own when
    // null, opened on the calling thread; false when a step failed (report() says which).
    // `progress` is told the bytes done of the whole; once *stop is set the work ends at its next
    // tick, the live file as it was.
    bool prepare(
        Connection *source = nullptr, const CopyProgress &progress = {}, const std::atomic<bool> *stop = nullptr);
    // The second part, after a prepare that succeeded: refused when anything was committed to the
    // database since prepare began (by `live` too). The live connection is closed on return when
    // the closing step was reached, open otherwise; the caller reopens it as needed.
    void finish(Connection &live);
    const CompactionReport &report() const { return m_report; }
    // After a finish that replaced the live file: a second name of the old file, which the
    // caller removes (its blocks are freed then, which takes a while for a large file); empty when
    // there is none. A name not taken is removed with this object.
    QString takeRetired();

private:
    void step(CompactionStep s);
    void fail(const QString &failure);

    QString m_databasePath;
    QString m_live;
    QString m_backup;
    DatabaseUseLock *m_useLock;
    CompactionFaultHook m_fault;
    const std::atomic<bool> *m_stop = nullptr;
    QString m_retired;
    std::unique_ptr<Connection> m_own;
    Connection *m_source = nullptr;
    qint64 m_versionBefore = 0;
    bool m_exclusive = false;
    bool m_prepared = false;
    CompactionReport m_report;
};

// Both parts at once, on `connection` open on the database at `databasePath`. On return the
// connection is closed when the live file was replaced or the closing step was reached, open
// otherwise.
CompactionReport compactDatabase(Connection &connection, const QString &databasePath, const QDate &today,
    DatabaseUseLock *useLock = nullptr, const CompactionFaultHook &fault = {});

struct CheckedCopyOptions {
    // The copy's permission bits; the live file's when not given. A file system without them (the
    // FAT of a USB stick) keeps its own.
    std::optional<unsigned> mode;
    CopyProgress progress;
    // Told of each step (WriteCopy to KeepBackup) as it begins, so that a failure can be named.
    std::function<void(CompactionStep)> step;
    // The pages and records only (PRAGMA quick_check): the day's compaction, whose full check
    // follows in the background (BackupCheck.h). A backup the owner asked for is checked in full.
    bool quickCheck = false;
};

// A database file and the files SQLite may keep beside it (journal, write-ahead log, shared memory).
// A working copy is removed with all of them: a journal left by a killed writer would be rolled
// into the next file of that name.
QStringList databaseFiles(const QString &path);

// The compaction's own copy without the rest of it, for work that must leave a copy of the file as
// it was: a compacted copy of the database open on `connection` (not inside a transaction) becomes
// `backup`, replacing a file there, only once it passed its integrity check. It is written in a
// working folder beside `backup` and renamed there when checked. Throws when no checked copy could
// be made; nothing of it is left then, and a file that was at `backup` stays as it was.
void writeCheckedCopy(
    Connection &connection, const QString &databasePath, const QString &backup, const CheckedCopyOptions &options = {});

// "ok" from PRAGMA integrity_check (quick_check when `quick`) on the file; false for an empty file
// and for any problem or failure. `tick`, when
// given, is called every so often while the check runs.
bool databaseFileIsSound(const QString &path, const std::function<void()> &tick = {}, bool quick = false);

// The dated copies beside the database, newest first: the daily ones (the name followed by
// MM-dd-yyyy) and those kept before a restore (beforeRestorePath).
struct DatedCopy {
    QString path;
    QDate day;
    bool beforeRestore = false;
};
std::vector<DatedCopy> datedCopies(const QString &databasePath);

// Where a restore keeps the shop it replaces: the day's backup name followed by "恢复前" and the
// time, hhmmss.
QString beforeRestorePath(const QString &databasePath, const QDateTime &now);

// The file at `from` copied to the new file `to` (which must not exist) with the owner, group and
// mode of `like`, synced to the disk; `progress` is told the bytes copied of the whole. Throws
// std::runtime_error; a partial `to` is removed.
void copyFileSynced(const QString &from, const QString &to, const QString &like,
    const std::function<void(qint64 done, qint64 total)> &progress = {});
// Renames `from` over `to` in one step, the folder synced after it. Throws std::runtime_error.
void renameFileSynced(const QString &from, const QString &to);
// Syncs the file's content to the disk. Throws std::runtime_error.
void syncFileToDisk(const QString &path);

} // namespace kovra
