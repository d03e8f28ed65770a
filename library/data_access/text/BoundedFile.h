#pragma once

// Reading a text file of ours (Setting.ini, a print template, a word list) without trusting its
// size: a link to /dev/zero or a file of hundreds of megabytes beside the program must not take
// the process's memory. Every such file is read up to a limit and refused beyond it.

#include <QByteArray>
#include <QString>

namespace kovra {

// A few megabytes: far above any settings file or template a shop writes (a few kilobytes).
inline constexpr qint64 MaxTextFileBytes = 4LL * 1024 * 1024;

// The number a refusal shows, as the system's own "file too large" (EFBIG).
inline constexpr int FileTooLargeNumber = 27;

enum class FileRead { Read, Unreadable, TooLarge };

// The file's bytes when it holds at most `limit` of them. A device or pipe that goes on giving
// bytes is read no further than the limit. `bytes` stays empty unless the result is Read.
FileRead readBoundedFile(const QString &path, QByteArray &bytes, qint64 limit = MaxTextFileBytes);

// The description of a refusal: "文件太大(超过4MB),不能读取:" and the path.
QString fileTooLargeText(const QString &path);

} // namespace kovra
