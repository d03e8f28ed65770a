#include "DailyCompaction.h"

#include "Engine.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace kovra {

namespace {

// Suffixes of the two working files; a process killed half-way leaves them, the next run removes them.
const QString CopySuffix = QStringLiteral(".compacting");
const QString StagedSuffix = QStringLiteral(".replacing");
// A second name of the file being replaced, so that the rename does not wait while the file system
// frees the old file's blocks (a fraction of a second for a large shop): the name goes afterwards.
const QString RetiredSuffix = QStringLiteral(".replaced");
// A hot journal beside the database holds changes SQLite would roll back into whatever file
// carries the database's name: the file must not be replaced under it.
const QString JournalSuffix = QStringLiteral("-journal");

[[noreturn]] void failSystem(const QString &what, const QString &path)
{
    throw std::runtime_error(
        QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

void removeIfExists(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        failSystem(QStringLiteral("cannot remove"), path);
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

void syncFile(const QString &path)
{
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        failSystem(QStringLiteral("cannot sync"), path);
}

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    Fd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        failSystem(QStringLiteral("cannot sync the folder"), folder);
}

void renameOver(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failSystem(QStringLiteral("cannot rename over"), to);
    syncFolderOf(to);
}

// Copies `from` into a new file `to` with the owner, group and permission bits of `like`, synced
// to the disk. A file whose owner or group this process cannot give fails the copy.
void copySynced(const QString &from, const QString &to, const QString &like,
    const std::function<void(qint64, qint64)> &progress = {})
{
    struct stat likeStat { };
    if (::stat(QFile::encodeName(like).constData(), &likeStat) != 0)
        failSystem(QStringLiteral("cannot read the permissions of"), like);
    Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        failSystem(QStringLiteral("cannot open"), from);
    Fd out(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, likeStat.st_mode & 07777));
    if (out.get() < 0)
        failSystem(QStringLiteral("cannot create"), to);
    struct stat fromStat { };
    const qint64 total = ::fstat(in.get(), &fromStat) == 0 ? qint64(fromStat.st_size) : 0;
    qint64 copied = 0;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failSystem(QStringLiteral("cannot read"), from);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out.get(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                failSystem(QStringLiteral("cannot write"), to);
            done += put;
        }
        copied += got;
        if (progress)
            progress(copied, total);
    }
    if ((likeStat.st_uid != ::geteuid() || likeStat.st_gid != ::getegid())
        && ::fchown(out.get(), likeStat.st_uid, likeStat.st_gid) != 0)
        failSystem(QStringLiteral("cannot give the owner of the database to"), to);
    if (::fchmod(out.get(), likeStat.st_mode & 07777) != 0 || ::fsync(out.get()) != 0)
        failSystem(QStringLiteral("cannot sync"), to);
    if (::close(out.release()) != 0)
        failSystem(QStringLiteral("cannot close"), to);
}

// Changes when another connection (another copy of the program) commits to the file.
qint64 dataVersion(Connection &connection)
{
    auto rs = connection.openRecordset(QStringLiteral("PRAGMA data_version"));
    if (rs->EOF())
        throw std::runtime_error("the database gave no data version");
    return rs->value(0).toLongLong();
}

// The copy is written with the engine's default mode: inside a folder of this process alone, until
// it has the live file's mode, no one else can read it.
QString workingFolderOf(const QString &backup)
{
    return backup + CopySuffix;
}

QString workingCopyOf(const QString &backup)
{
    return workingFolderOf(backup) + QStringLiteral("/") + QFileInfo(backup).fileName();
}

void removeWorkingCopy(const QString &backup)
{
    for (const QString &file : databaseFiles(workingCopyOf(backup)))
        QFile::remove(file);
    QDir().rmdir(workingFolderOf(backup));
}

// A database reached through a link is replaced where the link points; the link stays.
QString liveFileOf(const QString &databasePath)
{
    const QString live = QFileInfo(databasePath).canonicalFilePath();
    return live.isEmpty() ? databasePath : live;
}

// File systems that keep no Unix permission bits, such as those of a USB stick: a change of mode
// fails there, or is ignored, whatever is asked.
bool keepsNoModes(const QString &path)
{
    struct statfs fs { };
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    constexpr long Fat = 0x4d44;
    constexpr long ExFat = 0x2011BAB0;
    constexpr long Ntfs = 0x5346544e;
    constexpr long Fuse = 0x65735546;
    const long type = long(fs.f_type);
    return type == Fat || type == ExFat || type == Ntfs || type == Fuse;
}

void giveMode(const QString &path, unsigned mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0 && !keepsNoModes(path))
        failSystem(QStringLiteral("cannot give the mode to"), path);
}

// The connection's progress tick while the object lives.
class ProgressTick {
public:
    ProgressTick(Connection &connection, std::function<void()> tick)
        : m_connection(connection)
        , m_set(static_cast<bool>(tick))
    {
        if (m_set)
            m_connection.setProgressTick(std::move(tick), ProgressTickInterval);
    }
    ~ProgressTick()
    {
        if (m_set && m_connection.isOpen())
            m_connection.setProgressTick({}, ProgressTickInterval);
    }
    ProgressTick(const ProgressTick &) = delete;
    ProgressTick &operator=(const ProgressTick &) = delete;

private:
    Connection &m_connection;
    bool m_set;
};

qint64 fileSize(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The compaction's steps WriteCopy to KeepBackup: the backup is replaced only by a checked copy.
void keepCheckedCopy(Connection &connection, const QString &live, const QString &backup,
    const std::function<void(CompactionStep)> &step, const CheckedCopyOptions &options = {})
{
    const QString copyFolder = workingFolderOf(backup);
    const QString copy = workingCopyOf(backup);
    for (const QString &file : databaseFiles(copy))
        removeIfExists(file);
    QDir().rmdir(copyFolder);
    removeIfExists(copyFolder);

    step(CompactionStep::WriteCopy);
    if (::mkdir(QFile::encodeName(copyFolder).constData(), 0700) != 0)
        failSystem(QStringLiteral("cannot create"), copyFolder);
    {
        const qint64 total = fileSize(live);
        std::function<void()> tick;
        if (options.progress)
            tick = [&] { options.progress(std::min(fileSize(copy), total), total); };
        ProgressTick ticking(connection, std::move(tick));
        connection.compactInto(copy);
        if (options.progress)
            options.progress(total, total);
    }
    struct stat liveStat { };
    if (::stat(QFile::encodeName(live).constData(), &liveStat) != 0)
        failSystem(QStringLiteral("cannot read the permissions of"), live);
    giveMode(copy, options.mode.value_or(liveStat.st_mode & 0777));

    // The pages and records of the fresh copy: the check of its indexes against its tables takes
    // many times longer and follows in the background once the program is up (BackupCheck.h).
    step(CompactionStep::CheckCopy);
    std::function<void()> checking;
    if (options.progress) {
        checking = [&] { options.progress(0, 0); };
        checking();
    }
    if (!databaseFileIsSound(copy, checking, options.quickCheck))
        throw std::runtime_error("the compacted copy failed its integrity check");
    syncFile(copy);

    step(CompactionStep::KeepBackup);
    renameOver(copy, backup);
}

} // namespace

namespace {

// Open-file-description locks: held per open file, so two copies in one process exclude each
// other as two processes do, and a shared lock turns exclusive atomically (it stays shared when
// the change is refused).
bool setUseLock(int fd, short type, bool wait = false)
{
    struct flock request { };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

DatabaseUseLock::DatabaseUseLock(const QString &databasePath)
{
    // Beside the file itself, so that copies reaching it through different links meet.
    const QFileInfo info(databasePath);
    const QString file = info.canonicalFilePath();
    struct stat fileStat { };
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &fileStat) != 0 || !S_ISREG(fileStat.st_mode))
        return;
    const QByteArray path = QFile::encodeName(file + QStringLiteral(".inuse"));
    // Readable by whoever may read the database, and by no one else.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, fileStat.st_mode & 0666);
    m_held = m_fd >= 0 && setUseLock(m_fd, F_RDLCK, true);
}

DatabaseUseLock::~DatabaseUseLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DatabaseUseLock::tryExclusive()
{
    return m_held && setUseLock(m_fd, F_WRLCK);
}

void DatabaseUseLock::share()
{
    if (m_held)
        m_held = setUseLock(m_fd, F_RDLCK);
}

bool processMayWrite(const QString &databasePath)
{
    QString file = QFileInfo(databasePath).canonicalFilePath();
    if (file.isEmpty())
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    // A file or folder without any write bit is read-only for the superuser too, as for every user.
    const auto hasWriteBit = [](const QString &path) {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
    };
    return hasWriteBit(file) && hasWriteBit(folder)
        && ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), R_OK | W_OK, AT_EACCESS) == 0
        && ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

int backupsToKeep(const QString &setting)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,9}$"));
    const QString text = setting.trimmed();
    return wholeNumber.match(text).hasMatch() ? text.toInt() : DefaultBackupsKept;
}

namespace {
const QString BeforeRestoreMark = QStringLiteral("恢复前");
const QString DateForm = QStringLiteral("MM-dd-yyyy");
} // namespace

std::vector<DatedCopy> datedCopies(const QString &databasePath)
{
    const QFileInfo database(databasePath);
    const QString name = database.fileName();
    const QDir folder = database.absoluteDir();
    static const QRegularExpression datedName(
        QStringLiteral("^([0-9]{2}-[0-9]{2}-[0-9]{4})(?:%1([0-9]{6}))?$").arg(BeforeRestoreMark));
    std::vector<DatedCopy> copies;
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!entry.startsWith(name))
            continue;
        const QRegularExpressionMatch match = datedName.match(entry.mid(name.size()));
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), DateForm);
        if (day.isValid())
            copies.push_back({folder.filePath(entry), day, match.hasCaptured(2)});
    }
    // Newest first; of one day, the copies before a restore (latest first) come before the day's.
    std::sort(copies.begin(), copies.end(), [](const DatedCopy &a, const DatedCopy &b) {
        if (a.day != b.day)
            return a.day > b.day;
        if (a.beforeRestore != b.beforeRestore)
            return a.beforeRestore;
        return a.path > b.path;
    });
    return copies;
}

QString beforeRestorePath(const QString &databasePath, const QDateTime &now)
{
    return compactionBackupPath(databasePath, now.date()) + BeforeRestoreMark + now.toString(QStringLiteral("HHmmss"));
}

int pruneDatedBackups(const QString &databasePath, int keep)
{
    if (keep <= 0)
        return 0;
    // The copies kept before a restore are the owner's to delete.
    int deleted = 0;
    int seen = 0;
    for (const DatedCopy &copy : datedCopies(databasePath)) {
        if (!copy.beforeRestore && ++seen > keep && QFile::remove(copy.path))
            ++deleted;
    }
    return deleted;
}

void copyFileSynced(const QString &from, const QString &to, const QString &like,
    const std::function<void(qint64 done, qint64 total)> &progress)
{
    if (QFileInfo::exists(to))
        throw std::runtime_error(QStringLiteral("%1 exists already").arg(to).toStdString());
    try {
        copySynced(from, to, like, progress);
    } catch (...) {
        QFile::remove(to);
        throw;
    }
}

void renameFileSynced(const QString &from, const QString &to)
{
    renameOver(from, to);
}

void syncFileToDisk(const QString &path)
{
    syncFile(path);
}

QString compactionStepText(CompactionStep step)
{
    switch (step) {
    case CompactionStep::MayWrite:
        return QStringLiteral("程序不能写入信息库文件");
    case CompactionStep::OnlyUser:
        return QStringLiteral("另一个程序正在使用信息库");
    case CompactionStep::WriteCopy:
        return QStringLiteral("无法写入备份文件");
    case CompactionStep::CheckCopy:
        return QStringLiteral("备份文件未通过校验");
    case CompactionStep::KeepBackup:
        return QStringLiteral("无法保存备份文件");
    default:
        return QStringLiteral("备份未能完成");
    }
}

QString missedBackupReason(const CompactionReport &report)
{
    if (report.backupKept)
        return QString();
    if (report.stopped)
        return CompactionStoppedText;
    const QString step = compactionStepText(report.failedStep.value_or(CompactionStep::WriteCopy));
    return report.failure.isEmpty() ? step : step + QStringLiteral("\r\n") + report.failure;
}

QString compactionBackupPath(const QString &databasePath, const QDate &day)
{
    return databasePath + day.toString(QStringLiteral("MM-dd-yyyy"));
}

std::optional<bool> compactionDue(const QString &lastCompaction, const QDate &today)
{
    const QString text = lastCompaction.trimmed();
    if (text.isEmpty())
        return true;
    const auto last = parseDateText(text);
    if (!last || !last->date().isValid())
        return std::nullopt;
    // Today's date is its midnight, so a recorded time of day counts against the day that has passed.
    const qint64 days = last->date().daysTo(today);
    return days > 1 || (days == 1 && last->time().msecsSinceStartOfDay() == 0);
}

bool databaseFileIsSound(const QString &path, const std::function<void()> &tick, bool quick)
{
    if (QFileInfo(path).size() == 0)
        return false;
    try {
        auto copy = openDatabase(path);
        if (tick)
            copy->setProgressTick(tick, ProgressTickInterval);
        auto rs = copy->openRecordset(
            quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
        bool sound = !rs->EOF();
        for (; !rs->EOF(); rs->MoveNext())
            sound = sound && rs->value(0).toString() == QStringLiteral("ok");
        rs->Close();
        copy->close();
        return sound;
    } catch (const EngineError &) {
        return false;
    }
}

QStringList databaseFiles(const QString &path)
{
    return {path, path + JournalSuffix, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

void writeCheckedCopy(
    Connection &connection, const QString &databasePath, const QString &backup, const CheckedCopyOptions &options)
{
    try {
        const auto step = options.step ? options.step : [](CompactionStep) {};
        keepCheckedCopy(connection, liveFileOf(databasePath), backup, step, options);
    } catch (...) {
        removeWorkingCopy(backup);
        throw;
    }
    removeWorkingCopy(backup);
}

Compaction::Compaction(QString databasePath, QDate today, DatabaseUseLock *useLock, CompactionFaultHook fault)
    : m_databasePath(std::move(databasePath))
    , m_live(liveFileOf(m_databasePath))
    , m_backup(compactionBackupPath(m_databasePath, today))
    , m_useLock(useLock)
    , m_fault(std::move(fault))
{
}

Compaction::~Compaction()
{
    // Best effort: what is left of the working files carries no data the database needs.
    removeWorkingCopy(m_backup);
    QFile::remove(m_live + StagedSuffix);
    if (!m_retired.isEmpty())
        QFile::remove(m_retired);
    m_own.reset();
    if (m_exclusive)
        m_useLock->share();
}

void Compaction::step(CompactionStep s)
{
    m_report.failedStep = s;
    if (m_stop && m_stop->load())
        throw std::runtime_error("stopped");
    if (m_fault)
        m_fault(s);
}

void Compaction::fail(const QString &failure)
{
    m_report.failure = m_stop && m_stop->load() ? CompactionStoppedText : failure;
    m_report.stopped = m_stop && m_stop->load();
}

bool Compaction::prepare(Connection *source, const CopyProgress &progress, const std::atomic<bool> *stop)
{
    m_stop = stop;
    const QString staged = m_live + StagedSuffix;
    // Throwing from a tick interrupts the work in hand: the step then fails.
    const CopyProgress tick = [&](qint64 done, qint64 total) {
        if (m_stop && m_stop->load())
            throw std::runtime_error("stopped");
        if (progress)
            progress(done, total);
    };
    try {
        step(CompactionStep::MayWrite);
        if (!processMayWrite(m_databasePath))
            throw std::runtime_error("this program may not write the database");

        step(CompactionStep::OnlyUser);
        if (m_useLock) {
            m_exclusive = m_useLock->tryExclusive();
            if (!m_exclusive)
                throw std::runtime_error("another copy of the program has the database open");
        }
        removeIfExists(staged);
        removeIfExists(m_live + RetiredSuffix);
        if (!source) {
            m_own = openDatabase(m_databasePath);
            source = m_own.get();
        }
        m_source = source;
        m_versionBefore = dataVersion(*source);

        // The copy is written, then staged: each is about the size of the file.
        const qint64 size = fileSize(m_live);
        CheckedCopyOptions quick;
        quick.quickCheck = true;
        quick.progress = [&](qint64 done, qint64 total) { tick(total == 0 ? size : done, 2 * size); };
        keepCheckedCopy(
            *source, m_live, m_backup, [&](CompactionStep s) { step(s); }, quick);
        m_report.backupKept = true;

        step(CompactionStep::StageLive);
        copySynced(m_backup, staged, m_live, [&](qint64 done, qint64) { tick(size + done, 2 * size); });
        m_prepared = true;
    } catch (const EngineError &e) {
        fail(e.description);
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
    m_stop = nullptr;
    return m_prepared;
}

void Compaction::finish(Connection &live)
{
    if (!m_prepared)
        return;
    m_prepared = false;
    Connection &source = m_source ? *m_source : live;
    try {
        step(CompactionStep::CloseLive);
        // The source's data version counts the commits of every other connection, the live one too.
        if (dataVersion(source) != m_versionBefore)
            throw std::runtime_error("another program changed the database during the compaction");
        live.close();
        m_own.reset();
        m_source = nullptr;
        if (QFileInfo::exists(m_live + JournalSuffix))
            throw std::runtime_error("the database has a journal of unfinished changes");

        step(CompactionStep::ReplaceLive);
        // Without hard links (the FAT of a USB stick) the rename frees the blocks itself.
        const QString retired = m_live + RetiredSuffix;
        const bool linked = ::link(QFile::encodeName(m_live).constData(), QFile::encodeName(retired).constData()) == 0;
        renameOver(m_live + StagedSuffix, m_live);
        if (linked)
            m_retired = retired;
        m_report.liveReplaced = true;
        m_report.failedStep.reset();
    } catch (const EngineError &e) {
        fail(e.description);
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
}

QString Compaction::takeRetired()
{
    return std::exchange(m_retired, QString());
}

CompactionReport compactDatabase(Connection &connection, const QString &databasePath, const QDate &today,
    DatabaseUseLock *useLock, const CompactionFaultHook &fault)
{
    Compaction compaction(databasePath, today, useLock, fault);
    if (compaction.prepare(&connection))
        compaction.finish(connection);
    return compaction.report();
}

} // namespace kovra
