#include "BackupCheck.h"

#include "Engine.h"
#include "Platform.h"

#include <QFileInfo>
#include <QObject>

#include <map>
#include <mutex>

namespace kovra {

namespace {

std::mutex recordGuard;

std::map<QString, std::pair<FullCheckRecord::Stamp, bool>> &checkRecords()
{
    static std::map<QString, std::pair<FullCheckRecord::Stamp, bool>> records;
    return records;
}

QString recordKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

FullCheckRecord::Stamp FullCheckRecord::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified()};
}

void FullCheckRecord::record(const QString &path, const Stamp &checked, bool sound)
{
    if (checked.size < 0)
        return;
    const std::lock_guard lock(recordGuard);
    checkRecords()[recordKey(path)] = {checked, sound};
}

std::optional<bool> FullCheckRecord::recorded(const QString &path)
{
    const Stamp now = stampOf(path);
    const std::lock_guard lock(recordGuard);
    const auto found = checkRecords().find(recordKey(path));
    if (found == checkRecords().end() || now.size < 0 || !(found->second.first == now))
        return std::nullopt;
    return found->second.second;
}

BackupCheck::BackupCheck(const QString &backup, std::function<void(const QString &)> failed)
    : m_receiver(std::make_unique<QObject>())
{
    // The receiver lives on this thread and outlives the check's thread: a report still queued
    // when it goes is dropped with it.
    QObject *receiver = m_receiver.get();
    m_thread = std::thread([this, backup, failed = std::move(failed), receiver] {
        const FullCheckRecord::Stamp stamp = FullCheckRecord::stampOf(backup);
        const QString found = checkDatabaseFile(backup, false, &m_stop);
        if (m_stop.load())
            return;
        FullCheckRecord::record(backup, stamp, found.isEmpty());
        if (found.isEmpty())
            return;
        QMetaObject::invokeMethod(
            receiver, [failed, found] { failed(found); }, Qt::QueuedConnection);
    });
}

BackupCheck::~BackupCheck()
{
    m_stop = true;
    wait();
}

void BackupCheck::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void showBackupCheckFailure(const QString &found)
{
    platform().messageBox(BackupCheckFailedText + QStringLiteral("\r\n") + found, MsgButtons::Ok, MsgIcon::Critical);
}

} // namespace kovra
