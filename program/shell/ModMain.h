#pragma once

// The program's start-up: visual styles, the settings file, the one database connection, the
// daily compaction, and then ProjectStart, which ends by showing the login screen.

#include "StartupPaths.h"

#include <QString>

namespace kovra {

// Said when an installed program has made the user's own new shop database in his data folder.
inline const QString NewShopDatabaseText = QStringLiteral("已新建信息库文件:");

// Shown after the login when the start-up's compaction kept no backup of the day, before its reason.
inline const QString MissedBackupText = QStringLiteral("今日备份失败:");

// Shown while a login waits for the day's compaction, which runs behind the login window.
inline const QString FinishingBackupText = QStringLiteral("正在完成今日备份...");

inline const QString LastCompactionQuery = QStringLiteral("select 上次压缩日期 from 压缩记录");

// Setting.ini keys of the start-up beside SQLPath: the language of the texts (2052 or 1028, in
// place of the system's) and how many dated copies of the database are kept.
inline const QString MainSection = QStringLiteral("Main");
inline const QString LanguageKey = QStringLiteral("Language");
inline const QString BackupSection = QStringLiteral("Backup");
inline const QString BackupKeepKey = QStringLiteral("Keep");

// Runs the start-up. False when it stopped with a message: the program then ends without
// having shown any screen. True when the login screen is showing.
bool Main();

// When the day's compaction still runs behind the login window: waits for it under a progress
// display (the operator may cancel it: the day then has no backup, and he is told), then puts the
// compacted file in place. Nothing when none runs.
void waitForTheDaysCompaction();

// The connection text of the database at `path`, kept for whoever reads it.
QString connectionTextFor(const QString &path);

} // namespace kovra
