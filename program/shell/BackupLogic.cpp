#include "BackupLogic.h"

#include "BackupCheck.h"
#include "BackupSql.h"
#include "DailyCompaction.h"
#include "shop_file/SchemaVersion.h"

#include "Engine.h"
#include "Platform.h"
#include "TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <sys/stat.h>

#include <stdexcept>

namespace kovra {

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// Beside the shop, so that the checked copy replaces it by a rename within one folder.
const QString StagedSuffix = QStringLiteral(".restoring");
const QString JournalSuffix = QStringLiteral("-journal");
constexpr unsigned BackupMode = 0600;

// The tables every screen of the program reads: a file without them is not a shop.
const char *const ShopTables[] = {"商品信息", "往来单位信息", "用户信息表", "流水清单", "流水清单_流水属性",
    "单据附加信息表", "参数设置表", "压缩记录", "用户权限设置表", "权限名称表"};

int refuse(const QString &text)
{
    platform().messageBox(text, MsgButtons::Ok, MsgIcon::Exclamation);
    return -1;
}

int refuse(const QString &text, const std::exception &e)
{
    return refuse(text + LineBreak + describeError(e));
}

// A file that a link or another name may reach: the file itself.
QString fileItself(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

bool looksLikeADatabase(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("SQLite format 3\0");
}

bool hasShopTables(Connection &db)
{
    try {
        for (const char *table : ShopTables)
            db.openRecordset(columnsQuery(QString::fromUtf8(table)))->Close();
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

CopyProgress copyProgress(const WorkProgress &progress, const QString &writing)
{
    if (!progress)
        return {};
    return [progress, writing](qint64 done, qint64 total) {
        if (total > 0)
            progress(writing, done, total);
        else
            progress(CheckingText, 0, 0);
    };
}

QString dateText(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("无");
}

QString summaryText(const ShopSummary &summary)
{
    return QStringLiteral("单据%1张,最新单据日期%2").arg(summary.documents).arg(dateText(summary.latestDocument));
}

// The staged copy of a restore, removed unless it became the shop.
class StagedFile {
public:
    // What a killed restore left is removed first, its journal too.
    explicit StagedFile(QString path)
        : m_path(std::move(path))
    {
        remove();
    }
    ~StagedFile()
    {
        if (!m_kept)
            remove();
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    void remove() const
    {
        for (const QString &file : databaseFiles(m_path))
            QFile::remove(file);
    }

    QString m_path;
    bool m_kept = false;
};

// This copy holds the shop alone while the object lives, and shares it again afterwards.
class AloneWithTheShop {
public:
    explicit AloneWithTheShop(DatabaseUseLock *lock)
        : m_lock(lock && lock->held() ? lock : nullptr)
        , m_alone(!m_lock || m_lock->tryExclusive())
    {
    }
    ~AloneWithTheShop()
    {
        if (m_lock && m_alone)
            m_lock->share();
    }
    AloneWithTheShop(const AloneWithTheShop &) = delete;
    AloneWithTheShop &operator=(const AloneWithTheShop &) = delete;
    bool alone() const { return m_alone; }

private:
    DatabaseUseLock *m_lock;
    bool m_alone;
};

} // namespace

BackupLogic::BackupLogic(const ShopContext &shop, ShopFileAccess access)
    : m_shop(shop)
    , m_access(std::move(access))
{
}

std::vector<BackupCopy> BackupLogic::copies() const
{
    std::vector<BackupCopy> out;
    for (const DatedCopy &dated : datedCopies(m_access.path)) {
        const QFileInfo info(dated.path);
        CopyCheck check = CopyCheck::Unchecked;
        if (const std::optional<bool> sound = FullCheckRecord::recorded(dated.path))
            check = *sound ? CopyCheck::Sound : CopyCheck::Unsound;
        out.push_back({dated.path, dated.day, dated.beforeRestore, info.lastModified(), info.size(), check});
    }
    return out;
}

CopyCheck BackupLogic::checkCopy(const QString &path, const std::atomic<bool> *stop) const
{
    const FullCheckRecord::Stamp stamp = FullCheckRecord::stampOf(path);
    // An empty file opens as an empty database that passes its check, yet holds no shop.
    QString found;
    if (stamp.size == 0)
        found = QStringLiteral("empty file");
    else
        found = m_access.checkCopy ? m_access.checkCopy(path, stop) : checkDatabaseFile(path, false, stop);
    if (stop && stop->load())
        return CopyCheck::Unchecked;
    FullCheckRecord::record(path, stamp, found.isEmpty());
    return found.isEmpty() ? CopyCheck::Sound : CopyCheck::Unsound;
}

ShopFileFacts BackupLogic::shopFile() const
{
    return {m_access.path, QFileInfo(m_access.path).size(), shop_file::schemaVersion(m_shop.connection())};
}

QString BackupLogic::defaultBackupName(const QDate &today)
{
    return QStringLiteral("kovraDB-备份-") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb");
}

int BackupLogic::backUp(const WorkProgress &progress)
{
    SaveFileRequest request;
    request.title = BackupSaveTitle;
    request.filters = {{ShopFileFilter, QStringLiteral("*.mdb")}, {AllFilesFilter, QStringLiteral("*")}};
    request.initialName = defaultBackupName(platform().today());
    request.defaultExtension = QStringLiteral("mdb");
    const std::optional<QString> target = platform().saveFileName(request);
    if (!target || target->isEmpty())
        return -1;
    return backUpTo(*target, progress);
}

int BackupLogic::backUpTo(const QString &target, const WorkProgress &progress)
{
    const QString live = fileItself(m_access.path);
    if (fileItself(target) == live || sameFile(target, live))
        return refuse(BackupOntoShopText);
    std::optional<CompactionStep> reached;
    try {
        // A connection of its own: while it copies, the screen's ticks may paint lists that read
        // through the shop's connection.
        auto source = openDatabase(live);
        CheckedCopyOptions options;
        options.mode = BackupMode;
        options.progress = copyProgress(progress, BackingUpText);
        options.step = [&reached](CompactionStep step) { reached = step; };
        writeCheckedCopy(*source, live, target, options);
        source->close();
    } catch (const std::exception &e) {
        const QString what = reached ? compactionStepText(*reached) + LineBreak : QString();
        return refuse(BackupFailedText + what + describeError(e));
    }
    platform().messageBox(BackupDoneText + LineBreak + target, MsgButtons::Ok, MsgIcon::Information);
    return 0;
}

int BackupLogic::restoreChosenFile(const WorkProgress &progress)
{
    OpenFileRequest request;
    request.title = RestoreOpenTitle;
    request.filters = {{ShopFileFilter, QStringLiteral("*.mdb*")}, {AllFilesFilter, QStringLiteral("*")}};
    request.initialFolder = QFileInfo(m_access.path).absolutePath();
    const std::optional<QString> source = platform().openFileName(request);
    if (!source || source->isEmpty())
        return -1;
    return restoreFrom(*source, progress);
}

ShopSummary BackupLogic::summaryOf(Connection &db)
{
    ShopSummary summary;
    auto count = db.openRecordset(sql::DocumentCount);
    if (!count->EOF())
        summary.documents = count->value(0).toLongLong();
    count->Close();
    auto latest = db.openRecordset(sql::LatestDocumentDate);
    if (!latest->EOF()) {
        if (const auto when = parseDateText(latest->text(0)))
            summary.latestDocument = when->date();
    }
    latest->Close();
    return summary;
}

int BackupLogic::restoreFrom(const QString &source, const WorkProgress &progress)
{
    const QString live = fileItself(m_access.path);
    if (fileItself(source) == live || sameFile(source, live))
        return refuse(RestoreSameFileText);
    if (!AloneWithTheShop(m_access.useLock).alone())
        return refuse(RestoreInUseText);
    if (!QFileInfo(source).isFile())
        return refuse(RestoreUnreadableText);

    // The file itself is only read: every check and an upgrade are made on a copy beside the shop.
    StagedFile staged(live + StagedSuffix);
    try {
        std::function<void(qint64, qint64)> reading;
        if (progress)
            reading = [&](qint64 done, qint64 total) { progress(ReadingChosenText, done, total); };
        copyFileSynced(source, staged.path(), live, reading);
    } catch (const std::exception &e) {
        return refuse(RestoreUnreadableText, e);
    }

    ShopSummary chosen;
    try {
        std::unique_ptr<Connection> candidate;
        try {
            candidate = openDatabase(staged.path());
        } catch (const EngineError &) {
            // A database file whose tables cannot even be read is a damaged one.
            return refuse(looksLikeADatabase(staged.path()) ? RestoreUnsoundText : RestoreNotAShopText);
        }
        std::function<void()> checking;
        if (progress)
            checking = [&] { progress(CheckingText, 0, 0); };
        if (!databaseFileIsSound(staged.path(), checking))
            return refuse(RestoreUnsoundText);
        if (!hasShopTables(*candidate))
            return refuse(RestoreNotAShopText);
        if (shop_file::schemaVersion(*candidate) > shop_file::CurrentSchemaVersion)
            return refuse(RestoreNewerText);
        try {
            shop_file::upgradeSchema(*candidate, shop_file::upgradeSteps());
        } catch (const std::exception &e) {
            return refuse(RestoreUpgradeFailedText, e);
        }
        chosen = summaryOf(*candidate);
        candidate->close();
        syncFileToDisk(staged.path());
    } catch (const std::exception &e) {
        return refuse(RestoreUnreadableText, e);
    }

    const QDateTime now = platform().now();
    const QString keep = beforeRestorePath(m_access.path, now);
    ShopSummary current;
    try {
        current = summaryOf(m_shop.connection());
    } catch (const std::exception &e) {
        return refuse(RestoreFailedText, e);
    }
    const QString question = RestoreConfirmText + LineBreak + QStringLiteral("所选备份(")
        + QFileInfo(source).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("):")
        + summaryText(chosen) + LineBreak + QStringLiteral("当前信息库(") + dateText(now.date()) + QStringLiteral("):")
        + summaryText(current) + LineBreak + QStringLiteral("恢复前,当前信息库将另存为") + QFileInfo(keep).fileName()
        + QStringLiteral(",恢复后请重新登录");
    if (platform().messageBox(question, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return -1;

    if (m_access.closeScreens && !m_access.closeScreens())
        return refuse(RestoreScreensOpenText);
    // Another copy that opened the shop meanwhile would go on writing to the replaced file.
    AloneWithTheShop alone(m_access.useLock);
    if (!alone.alone())
        return refuse(RestoreInUseText);
    Connection &connection = m_shop.connection();
    try {
        // On a connection of its own, as a backup is made (the ticks may paint screens).
        auto liveCopy = openDatabase(live);
        CheckedCopyOptions options;
        options.progress = copyProgress(progress, KeepingCurrentText);
        writeCheckedCopy(*liveCopy, m_access.path, keep, options);
        liveCopy->close();
    } catch (const std::exception &e) {
        return refuse(RestoreKeepFailedText, e);
    }
    // SQLite would roll a journal's changes back into whatever file has the shop's name.
    if (QFileInfo::exists(live + JournalSuffix))
        return refuse(RestoreFailedText + LineBreak + RestoreJournalText);

    if (progress)
        progress(ReplacingText, 0, 0);
    connection.close();
    try {
        renameFileSynced(staged.path(), live);
        staged.keep();
    } catch (const std::exception &e) {
        QString told = RestoreFailedText + LineBreak + describeError(e);
        if (const QString failure = reopen(); !failure.isEmpty())
            told += LineBreak + failure;
        return refuse(told);
    }
    // The shop is the restored one now, whether or not it opens again at once.
    QString done = RestoreDoneText;
    if (const QString failure = reopen(); !failure.isEmpty())
        done += LineBreak + failure;
    platform().messageBox(done, MsgButtons::Ok, MsgIcon::Information);
    return 0;
}

CopyChecks::CopyChecks(const BackupLogic &logic, Told told)
    : m_logic(logic)
    , m_told(std::move(told))
    , m_receiver(std::make_unique<QObject>())
{
}

CopyChecks::~CopyChecks()
{
    stop();
}

void CopyChecks::start(std::vector<QString> paths)
{
    stop();
    m_stop = false;
    QObject *receiver = m_receiver.get();
    m_thread = std::thread([this, paths = std::move(paths), receiver] {
        const auto tell = [this, receiver](const QString &path, CopyCheck check) {
            QMetaObject::invokeMethod(
                receiver, [told = m_told, path, check] { told(path, check); }, Qt::QueuedConnection);
        };
        for (const QString &path : paths) {
            if (m_stop.load())
                return;
            tell(path, CopyCheck::Checking);
            const CopyCheck check = m_logic.checkCopy(path, &m_stop);
            if (m_stop.load())
                return;
            tell(path, check);
        }
    });
}

void CopyChecks::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    // What the thread posted and the event loop did not deliver yet goes with its receiver.
    m_receiver = std::make_unique<QObject>();
}

QString BackupLogic::reopen()
{
    if (!m_access.reopen)
        return QString();
    try {
        m_access.reopen();
        return QString();
    } catch (const std::exception &e) {
        return describeError(e);
    }
}

} // namespace kovra
