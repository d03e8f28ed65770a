#pragma once

// Where the programs find their settings file and their database: shared by KovraDB and KovraPrep,
// which start the same way up to the opened connection.

#include <QString>

namespace kovra {

inline constexpr const char *SettingsFileName = "Setting.ini";
inline constexpr const char *DatabaseFileName = "kovraDB.mdb";
inline constexpr const char *DatabaseNotFoundText = "没有找到信息库文件!";

// The settings file beside the program: a folder that already ends with a separator (the file
// system's root) takes the name directly, any other gets one separator first.
QString settingsFilePath(const QString &programFolder);

// The default database when the settings name none: the folder, a separator, "kovraDB.mdb".
QString defaultDatabasePath(const QString &programFolder);

// The folder that holds Setting.ini and the default database. A Setting.ini beside the program, or
// a program folder that may be written (a copy run from its own folder), keeps both there; an
// installed program, whose folder nobody writes, keeps them in the user's data folder.
QString dataFolder(const QString &programFolder);

// "Kovra" in the user's data location (~/.local/share/Kovra), made with mode 0700 when it is missing.
QString userDataFolder();

// Whether the folder may be written: the process may write it and it has a write bit at all (so
// that an installed, read-only folder counts as such even for the superuser).
bool folderMayBeWritten(const QString &folder);

// Whether the library's settings file names a database (a non-empty decoded "SQLPath").
bool settingsNameADatabase();

// The path "SQLPath" of section "Main" of the library's settings file names (Base64 of the path's
// code-page-936 bytes), or the default path when the key is missing, empty or not valid Base64.
QString databasePathFromSettings(const QString &programFolder);

} // namespace kovra
