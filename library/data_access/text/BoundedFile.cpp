#include "BoundedFile.h"

#include <QFile>
#include <QFileInfo>

namespace kovra {

FileRead readBoundedFile(const QString &path, QByteArray &bytes, qint64 limit)
{
    bytes.clear();
    const QFileInfo info(path);
    // A regular file says its size; a device does not, and is read in pieces up to the limit.
    if (info.isFile() && info.size() > limit)
        return FileRead::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileRead::Unreadable;
    constexpr qint64 Piece = 64LL * 1024;
    QByteArray read;
    for (;;) {
        const qint64 want = std::min(Piece, limit + 1 - read.size());
        const QByteArray piece = file.read(want);
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return FileRead::Unreadable;
            break;
        }
        read += piece;
        if (read.size() > limit)
            return FileRead::TooLarge;
    }
    bytes = std::move(read);
    return FileRead::Read;
}

QString fileTooLargeText(const QString &path)
{
    return QStringLiteral("文件太大(超过%1MB),不能读取:").arg(MaxTextFileBytes / (1024LL * 1024)) + path;
}

} // namespace kovra
