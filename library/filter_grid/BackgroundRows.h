#pragma once

// A SELECT read into display texts on a thread of its own, over a connection of its own to the
// same database file, so that a list of a million rows shows its first rows at once and the
// window stays usable while the rest comes in. The window's thread takes the texts in parts.

#include "KovraTextTable.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kovra {

class ClsKovraCellExt;

class BackgroundRows {
public:
    enum class State {
        Reading,
        Complete,
        Failed,
        // The query's types show only from its values: the recordset has to read it.
        NeedsRecordset,
    };

    // The texts of the rows read since the last take, in parts of whole rows; the first part
    // begins with the empty row 0. State is the reading's state once these were taken.
    struct Taken {
        std::vector<KovraTextTable> parts;
        int rows = 0;
        State state = State::Reading;
        std::exception_ptr error;
    };

    // Starts reading Openstr from the database file databasePath for a grid of columns 0 .. cols.
    // firstRows: the size of the first part, what a refresh waits for before it shows its rows.
    // ended: called on the reading thread once the reading has ended, however it ended.
    BackgroundRows(
        const QString &databasePath, const QString &Openstr, int cols, int firstRows, std::function<void()> ended = {});
    // Stops the reading and waits for its thread (it stops within a moment).
    ~BackgroundRows();
    BackgroundRows(const BackgroundRows &) = delete;
    BackgroundRows &operator=(const BackgroundRows &) = delete;

    // Waits until the first part is read or the reading ended, at most `limit`.
    void waitForFirstRows(std::chrono::milliseconds limit);
    // Waits until the reading ended, at most `limit`; true when it has.
    bool waitForEnd(std::chrono::milliseconds limit);
    Taken take();
    // Rows read so far, taken or not.
    int rowsRead() const { return m_rowsRead.load(); }

private:
    class Sink;
    void run(QString databasePath, QString Openstr, int cols);
    // From the reading thread: a part is ready, and the reading is in `state`.
    void hand(KovraTextTable texts, int rows, State state);
    void end(State state, std::exception_ptr error);

    const int m_firstRows;
    // Made on the window's thread, where the library's string table is read.
    const std::unique_ptr<const ClsKovraCellExt> m_ext;
    const QString m_strNum;
    const std::function<void()> m_ended;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_rowsRead {0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Taken m_ready;
    int m_rowsHanded = 0;
    std::thread m_thread;
};

} // namespace kovra
