#include "ModMain.h"

#include "DailyCompaction.h"
#include "ModProjectMain.h"
#include "ProgramState.h"

#include "CPublic.h"
#include "CXp.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "Platform.h"
#include "cIniFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

namespace kovra {

namespace {

constexpr quint32 GenericFailure = 0x80004005;

void reportOpeningFailure(quint32 code, const QString &description)
{
    QString message;
    if (code == GenericFailure)
        message = QString::fromUtf8(DatabaseNotFoundText) + QStringLiteral("\r\n");
    else
        message = QString::number(static_cast<qint32>(code)) + QStringLiteral("\r\n") + description;
    platform().messageBox(message, MsgButtons::Ok, MsgIcon::Critical);
}

// Step 9: the compaction and its record. Every part is tried once and its failure does not stop
// the start-up; a failed compaction leaves the live file as it was.
void compactOncePerDay(ProgramState &state, const QDate &today)
{
    const CompactionReport report = compactDatabase(*state.connection, state.SQLPath, today, state.useLock.get());
    if (report.failedStep)
        qWarning().noquote() << "daily compaction stopped at step" << static_cast<int>(*report.failedStep) << ":"
                             << report.failure;
    if (!state.connection->isOpen()) {
        try {
            state.connection = openDatabase(state.SQLPath);
            shareConnection(state);
        } catch (const EngineError &e) {
            qWarning().noquote() << "the database could not be reopened after the compaction:" << e.description;
        }
    }
    state.db->SetDBByOpenstr(LastCompactionQuery, QDateTime(today, QTime(0, 0)), true);
}

} // namespace

QString connectionTextFor(const QString &path)
{
    return QStringLiteral("provider =Microsoft.jet.OLEDB.4.0;data source=") + path
        + QStringLiteral(";;Persist Security Info=False;Jet OLEDB");
}

bool Main()
{
    CXp xp;
    xp.InitCommonControlsVB();

    ProgramState &state = program();
    try {
        state.settingsFile = std::make_unique<cIniFile>();
        state.pub->setCmyIniFile(state.settingsFile.get());
        const QString folder = platform().programFolder();
        state.settingsFile->INIFile = settingsFilePath(folder);

        state.SQLPath = databasePathFromSettings(folder);
        state.ConnectionText = connectionTextFor(state.SQLPath);
        // Taken first: it waits out another copy's compaction, which replaces the file.
        if (QFileInfo::exists(state.SQLPath))
            if (!state.useLock)
                state.useLock = std::make_unique<DatabaseUseLock>(state.SQLPath);
        state.connection = openDatabase(state.SQLPath);
        shareConnection(state);
    } catch (const EngineError &e) {
        reportOpeningFailure(e.code, e.description);
        return false;
    } catch (const std::exception &e) {
        reportOpeningFailure(0, QString::fromLocal8Bit(e.what()));
        return false;
    }

    if (!state.useLock)
        state.useLock = std::make_unique<DatabaseUseLock>(state.SQLPath);

    QString lastCompaction;
    state.db->GetDBByOpenstr(LastCompactionQuery, lastCompaction);
    const QDate today = platform().today();
    if (compactionDue(lastCompaction, today).value_or(false))
        compactOncePerDay(state, today);

    ProjectStart();
    return true;
}

} // namespace kovra
