#pragma once

// Where the programs find their settings file and their database: shared by KovraDB and KovraPrep,
// which start the same way up to the opened connection.

#include <QString>

namespace kovra {

inline constexpr const char *SettingsFileName = "Setting.ini";
inline constexpr const char *DatabaseFileName = "kovraDB.mdb";
inline constexpr const char *DatabaseNotFoundText = "没有找到信息库文件!";
inline constexpr const char *DatabaseDamagedText = "信息库文件已损坏或不是本程序的信息库:";
// Said before the start goes on with a shop that this process may read but not change.
inline constexpr const char *DatabaseReadOnlyText = "信息库文件不能写入,将以只读方式打开:";
// The package puts this file into the installed program folder: whoever starts that copy, the
// superuser included, keeps his settings and shop in his own data folder.
inline constexpr const char *InstalledMarkerFileName = "installed-copy";

// The message for a database that the engine could not open (its generic failure): a file that is
// there but no shop of ours is damaged, with its path; anything else is "没有找到信息库文件!" and a
// line break.
QString databaseNotOpenedText(const QString &path);

// The settings file beside the program: a folder that already ends with a separator (the file
// system's root) takes the name directly, any other gets one separator first.
QString settingsFilePath(const QString &programFolder);

// The default database when the settings name none: the folder, a separator, "kovraDB.mdb".
QString defaultDatabasePath(const QString &programFolder);

// The folder that holds Setting.ini and the default database. A Setting.ini or a shop file beside
// the program keeps both there, in a read-only folder as well (so that the shop there is not passed
// over for a new, empty one); otherwise an installed copy (the package's marker file beside the
// program, or a folder without any write bit) keeps them in the user's data folder, whoever runs it,
// and a copy run from a folder of its own that may be written keeps them there.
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
