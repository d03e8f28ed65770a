#pragma once

// The day's compaction on a thread of its own: on a large shop it takes seconds, and the login
// window stays in use meanwhile. The thread reads the database on a connection of its own and makes
// the day's checked copy; putting it in the live file's place, which closes the program's
// connection, is left to the window's thread.

#include "DailyCompaction.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kovra {

class Connection;

class BackgroundCompaction {
public:
    // Starts the work; `prepared` is called on the thread that runs the program's event loop once it
    // ended, however it ended (nothing is called when the object goes first).
    BackgroundCompaction(const QString &databasePath, const QDate &today, DatabaseUseLock *useLock,
        std::function<void()> prepared, CompactionFaultHook fault = {});
    // Stops the work at its next tick and waits for the thread; the live file stays as it was.
    ~BackgroundCompaction();
    BackgroundCompaction(const BackgroundCompaction &) = delete;
    BackgroundCompaction &operator=(const BackgroundCompaction &) = delete;

    // The thread's work ended.
    bool prepared() const { return m_prepared.load(); }
    // Asks the work to stop at its next tick.
    void stop() { m_stop = true; }
    // Waits for the thread.
    void wait();
    // How far the work is: bytes done of the whole.
    qint64 done() const { return m_done.load(); }
    qint64 total() const { return m_total.load(); }
    QDate day() const { return m_day; }

    // Once prepared: the live file replaced by the day's copy unless anything was written
    // meanwhile; `live` is closed when the report says the closing step was reached (the caller
    // reopens it). Called once.
    CompactionReport finish(Connection &live);

private:
    QDate m_day;
    Compaction m_compaction;
    // Deleted later: the notice of the end, delivered to it, may end this object's life.
    QObject *m_receiver;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_prepared {false};
    std::atomic<qint64> m_done {0};
    std::atomic<qint64> m_total {0};
    std::thread m_thread;
};

} // namespace kovra
