#pragma once

// The full check of the day's backup, on a thread of its own: the first start of a day gives the
// fresh copy a quick check (its pages and records) and shows the login at once; the check of every
// index against its table, which takes seconds on a large shop, runs meanwhile.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kovra {

inline const QString BackupCheckFailedText = QStringLiteral("今日备份未通过完整检查,请联系维护人员:");

class BackupCheck {
public:
    // Starts checking `backup`. When the check finds a problem, `failed` is called with what it
    // found, on the thread that runs the program's event loop (nothing is called when the program
    // ends first).
    BackupCheck(const QString &backup, std::function<void(const QString &)> failed);
    // Stops the check and waits for its thread.
    ~BackupCheck();
    BackupCheck(const BackupCheck &) = delete;
    BackupCheck &operator=(const BackupCheck &) = delete;

    // Waits for the check to end (tests; the program never waits).
    void wait();

private:
    std::unique_ptr<QObject> m_receiver;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// The outcomes of the full checks this program made, while it runs: a copy that is still as it was
// checked (the same size, written at the same time) need not be checked again to be listed.
// Thread-safe: the checks run on threads of their own.
class FullCheckRecord {
public:
    // The file's size and time as they are before its check begins: a change during the check
    // makes the record stale.
    struct Stamp {
        qint64 size = -1;
        QDateTime written;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    static void record(const QString &path, const Stamp &checked, bool sound);
    // Sound or not as recorded; nothing when the file was not checked in full or changed since.
    static std::optional<bool> recorded(const QString &path);
};

// The message a failed check shows: BackupCheckFailedText, a line break, what the check found.
void showBackupCheckFailure(const QString &found);

} // namespace kovra
