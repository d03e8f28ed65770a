#include "BackgroundRows.h"

#include "ClsKovraCellExt.h"
#include "DisplayTextRows.h"
#include "Engine.h"
#include "LibStrings.h"

#include <memory>

namespace kovra {

namespace {

// Rows of the parts after the first: few enough that the window takes a part without a pause,
// many enough that handing them over costs nothing beside reading them.
constexpr int PartRows = 4096;
// A slow query still shows what it has read after this long.
constexpr std::chrono::milliseconds PartAtLeastEvery {100};
constexpr int RowsBetweenClockLooks = 64;
constexpr int LockWaitTurnMs = 100;
// The reading goes through a page cache of its own and the kernel's rather than a map of the whole
// file into this process, so that a long list costs the memory of its texts and not that of the
// shop file; the cache is kept small, since the reading visits most pages once.
const QString ReadWithoutMap = QStringLiteral("PRAGMA mmap_size=0");
const QString ReadingCache = QStringLiteral("PRAGMA cache_size=-8192");

struct Stopped { };

} // namespace

class BackgroundRows::Sink final : public DisplayTextRows {
public:
    Sink(BackgroundRows &owner, const ClsKovraCellExt &ext, int cols, const QString &strNum)
        : DisplayTextRows(ext, cols, strNum, owner.m_firstRows)
        , m_owner(owner)
        , m_partRows(owner.m_firstRows)
        , m_lastHand(std::chrono::steady_clock::now())
    {
    }

    void row(const RowReader &reader) override
    {
        if (m_owner.m_stop.load(std::memory_order_relaxed))
            throw Stopped();
        DisplayTextRows::row(reader);
        const int count = rows();
        if (count >= m_partRows
            || (count % RowsBetweenClockLooks == 0
                && std::chrono::steady_clock::now() - m_lastHand >= PartAtLeastEvery))
            handRest();
    }

    void handRest()
    {
        m_owner.hand(takeTexts(), rows(), State::Reading);
        m_partRows = PartRows;
        m_lastHand = std::chrono::steady_clock::now();
    }

    // The last rows go with the news that there are no more, so that a list read whole before
    // the window looks is taken whole.
    void handLast() { m_owner.hand(takeTexts(), rows(), State::Complete); }

private:
    BackgroundRows &m_owner;
    int m_partRows;
    std::chrono::steady_clock::time_point m_lastHand;
};

BackgroundRows::BackgroundRows(
    const QString &databasePath, const QString &Openstr, int cols, int firstRows, std::function<void()> ended)
    : m_firstRows(std::max(firstRows, 1))
    , m_ext(std::make_unique<ClsKovraCellExt>())
    , m_strNum(LibStrings().StrNum)
    , m_ended(std::move(ended))
{
    m_thread = std::thread(&BackgroundRows::run, this, databasePath, Openstr, cols);
}

BackgroundRows::~BackgroundRows()
{
    m_stop = true;
    m_thread.join();
}

void BackgroundRows::run(QString databasePath, QString Openstr, int cols)
{
    // A lock that another process holds is waited for as long as the window's connection would
    // wait, but in short turns, so that a reading no longer wanted stops within a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DefaultBusyTimeoutMs);
    for (;;) {
        try {
            const std::unique_ptr<Connection> db = openDatabase(databasePath, LockWaitTurnMs);
            db->execute(ReadWithoutMap);
            db->execute(ReadingCache);
            // A statement that sorts before its first row stops as soon as it is no longer wanted.
            db->setProgressTick(
                [this] {
                    if (m_stop.load(std::memory_order_relaxed))
                        throw Stopped();
                },
                std::chrono::milliseconds(0));
            Sink sink(*this, *m_ext, cols, m_strNum);
            if (!db->readRows(Openstr, sink)) {
                end(State::NeedsRecordset, nullptr);
                return;
            }
            sink.handLast();
            return;
        } catch (const EngineError &e) {
            // Until its first row the reading holds no lock, and may start again.
            if (e.code == ErrDatabaseLocked && m_rowsRead.load() == 0 && !m_stop.load()
                && std::chrono::steady_clock::now() < deadline)
                continue;
            end(State::Failed, std::current_exception());
            return;
        } catch (...) {
            end(State::Failed, std::current_exception());
            return;
        }
    }
}

void BackgroundRows::hand(KovraTextTable texts, int rows, State state)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (texts.lastRow() >= 0)
            m_ready.parts.push_back(std::move(texts));
        m_ready.state = state;
        m_ready.rows += rows;
        m_rowsHanded += rows;
    }
    m_rowsRead += rows;
    m_changed.notify_all();
    if (state != State::Reading && m_ended)
        m_ended();
}

void BackgroundRows::end(State state, std::exception_ptr error)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ready.state = state;
        m_ready.error = std::move(error);
    }
    m_changed.notify_all();
    if (m_ended)
        m_ended();
}

void BackgroundRows::waitForFirstRows(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, limit, [this] { return m_rowsHanded > 0 || m_ready.state != State::Reading; });
}

bool BackgroundRows::waitForEnd(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_ready.state != State::Reading; });
}

BackgroundRows::Taken BackgroundRows::take()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Taken taken = std::move(m_ready);
    m_ready = Taken();
    m_ready.state = taken.state;
    return taken;
}

} // namespace kovra
