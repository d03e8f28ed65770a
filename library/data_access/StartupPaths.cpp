#include "StartupPaths.h"

#include "CBase64.h"
#include "CPublic.h"
#include "cIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra {

QString settingsFilePath(const QString &programFolder)
{
    if (programFolder.endsWith(QLatin1Char('/')) || programFolder.endsWith(QLatin1Char('\\')))
        return programFolder + QString::fromUtf8(SettingsFileName);
    return programFolder + QStringLiteral("/") + QString::fromUtf8(SettingsFileName);
}

QString defaultDatabasePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/") + QString::fromUtf8(DatabaseFileName);
}

namespace {

QString databasePathNamedInSettings()
{
    cIniFile *settings = librarySettingsFile();
    const QString encoded = settings
        ? settings->GetFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QString()).trimmed()
        : QString();
    CBase64 base64;
    return base64.DecodeBase64String(encoded);
}

} // namespace

bool folderMayBeWritten(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK) == 0;
}

QString userDataFolder()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = location + QStringLiteral("/Kovra");
    // The shop's own folder is the owner's alone; a mode he gave an existing one stays.
    QDir().mkpath(location);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        qWarning().noquote() << "cannot make the data folder" << folder << ":" << std::strerror(errno);
    return folder;
}

QString dataFolder(const QString &programFolder)
{
    if (QFileInfo::exists(settingsFilePath(programFolder)) || QFileInfo::exists(defaultDatabasePath(programFolder)))
        return programFolder;
    const bool installed = QFileInfo::exists(programFolder + QStringLiteral("/") + InstalledMarkerFileName);
    if (!installed && folderMayBeWritten(programFolder))
        return programFolder;
    return userDataFolder();
}

QString databaseNotOpenedText(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() && !file.isDir() && file.isReadable())
        return QString::fromUtf8(DatabaseDamagedText) + path;
    return QString::fromUtf8(DatabaseNotFoundText) + QStringLiteral("\r\n");
}

bool settingsNameADatabase()
{
    return !databasePathNamedInSettings().isEmpty();
}

QString databasePathFromSettings(const QString &programFolder)
{
    const QString path = databasePathNamedInSettings();
    return path.isEmpty() ? defaultDatabasePath(programFolder) : path;
}

} // namespace kovra
