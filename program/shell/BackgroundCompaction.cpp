#include "BackgroundCompaction.h"

#include "Engine.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kovra {

BackgroundCompaction::BackgroundCompaction(const QString &databasePath, const QDate &today, DatabaseUseLock *useLock,
    std::function<void()> prepared, CompactionFaultHook fault)
    : m_day(today)
    , m_compaction(databasePath, today, useLock, std::move(fault))
    , m_receiver(new QObject)
{
    // The receiver lives on this thread and outlives the worker: a notice still queued when it goes
    // is dropped with it.
    QObject *receiver = m_receiver;
    // The copy is written, then staged: each is about the size of the file.
    m_total = 2 * QFileInfo(databasePath).size();
    m_thread = std::thread([this, receiver, prepared = std::move(prepared)] {
        m_compaction.prepare(
            nullptr, [this](qint64 done, qint64) { m_done = std::min(done, m_total.load()); }, &m_stop);
        m_prepared = true;
        if (prepared)
            QMetaObject::invokeMethod(receiver, prepared, Qt::QueuedConnection);
    });
}

BackgroundCompaction::~BackgroundCompaction()
{
    m_stop = true;
    wait();
    m_receiver->deleteLater();
}

void BackgroundCompaction::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

CompactionReport BackgroundCompaction::finish(Connection &live)
{
    wait();
    m_compaction.finish(live);
    // Nothing waits for the old file to go; a removal cut short by the end of the program is done
    // by the next compaction.
    if (const QString retired = m_compaction.takeRetired(); !retired.isEmpty())
        std::thread([retired] { QFile::remove(retired); }).detach();
    return m_compaction.report();
}

} // namespace kovra
