#include "BackupCheck.h"

#include "Engine.h"
#include "Platform.h"

#include <QObject>

namespace kovra {

BackupCheck::BackupCheck(const QString &backup, std::function<void(const QString &)> failed)
    : m_receiver(std::make_unique<QObject>())
{
    // The receiver lives on this thread and outlives the check's thread: a report still queued
    // when it goes is dropped with it.
    QObject *receiver = m_receiver.get();
    m_thread = std::thread([this, backup, failed = std::move(failed), receiver] {
        const QString found = checkDatabaseFile(backup, false, &m_stop);
        if (found.isEmpty() || m_stop.load())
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
