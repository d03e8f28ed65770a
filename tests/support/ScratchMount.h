#pragma once

// A small tmpfs of a given size at a folder, for tests of a full disk. Mounting needs the right to
// do it (root, as on the project's machines); where it is refused, mounted() is false and the test
// uses another way to make the write fail.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace kovra::test {

class ScratchMount {
public:
    ScratchMount(const QString &folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted
            = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options(bytes).constData()) == 0;
    }
    ~ScratchMount()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Gives the file system another size, keeping what it holds.
    bool resize(qint64 bytes)
    {
        return m_mounted
            && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                   options(bytes).constData())
            == 0;
    }

private:
    static QByteArray options(qint64 bytes) { return "size=" + QByteArray::number(bytes) + ",mode=0700"; }

    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace kovra::test
