#include "KovraPrepRun.h"

#include "BoundedFile.h"
#include "CPublic.h"
#include "CXp.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "Platform.h"
#include "SchemaVersion.h"
#include "ShopDatabase.h"
#include "ViewBuilder.h"
#include "ViewSetup.h"
#include "cIniFile.h"
#include "shell/DailyCompaction.h"

#include <QVBoxLayout>

#include <memory>

namespace kovra::shop_file {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

void showFailure(quint32 code, const QString &description)
{
    platform().messageBox(QString::number(qint32(code)) + LineBreak + description, MsgButtons::Ok, MsgIcon::Critical);
}

void showOpeningFailure(quint32 code, const QString &description, const QString &path)
{
    if (code == ErrGenericFailure) {
        platform().messageBox(databaseNotOpenedText(path), MsgButtons::Ok, MsgIcon::Critical);
    } else {
        showFailure(code, description);
    }
}

} // namespace

PrepOutcome runKovraPrep(const QString &programFolder)
{
    // Step 1: as the program starts, up to the opened connection.
    CXp xp;
    xp.InitCommonControlsVB();
    cIniFile settings;
    std::unique_ptr<Connection> db;
    // The library-wide references point at this run's objects only while it lasts.
    ScopedLibraryShop library(libraryConnection(), &settings);
    QString path;
    auto schema = SchemaCheck::Current;
    try {
        const QString folder = dataFolder(programFolder);
        settings.INIFile = settingsFilePath(folder);
        if (settings.fileTooLarge()) {
            showFailure(FileTooLargeNumber, fileTooLargeText(settings.INIFile));
            return PrepOutcome::OpenFailed;
        }
        path = databasePathFromSettings(folder);
        db = openShopFile(path);
        CPublic().setCdb(db.get());
        schema = checkSchemaVersion(*db, processMayWrite(path), upgradeSteps());
    } catch (const EngineError &e) {
        showOpeningFailure(e.code, e.description, path);
        return PrepOutcome::OpenFailed;
    } catch (const std::exception &e) {
        showOpeningFailure(0, QString::fromLocal8Bit(e.what()), path);
        return PrepOutcome::OpenFailed;
    }

    if (schema == SchemaCheck::Newer || schema == SchemaCheck::OlderReadOnly
        || (schema == SchemaCheck::Older && !upgradeShopFile(*db, path, platform().today(), upgradeSteps()))) {
        return PrepOutcome::VersionRefused;
    }
    return replaceShopViews(*db, [&path](Connection &, const std::vector<ViewDefinition> &views) {
        replaceViewsEach([&path] { return openDatabase(path); }, views);
    });
}

PrepOutcome runKovraPrepOnServer(const QString &connectionString)
{
    std::unique_ptr<Connection> db;
    ScopedLibraryShop library(libraryConnection());
    auto schema = SchemaCheck::Current;
    try {
        db = openServerShop(connectionString);
        CPublic().setCdb(db.get());
        schema = checkSchemaVersion(*db, true, upgradeSteps());
    } catch (const EngineError &e) {
        showFailure(e.code, e.description);
        return PrepOutcome::OpenFailed;
    }
    if (schema == SchemaCheck::Newer || (schema == SchemaCheck::Older && !upgradeServerShop(*db, upgradeSteps())))
        return PrepOutcome::VersionRefused;
    // A server drops no view that another reads: the views are replaced together, all or none.
    return replaceShopViews(*db, [](Connection &server, const std::vector<ViewDefinition> &) { rebuildViews(server); });
}

PrepOutcome replaceShopViews(Connection &db, const ViewReplacement &replace)
{
    // Step 2.1: the four lists. The query helper reports its own failure.
    ClsDBFunction dbFunction;
    QStringList itemColumns;
    QStringList ledgerColumns;
    if (dbFunction.GetDBColTitByOpenstr(columnsQuery(ItemTableName), itemColumns) < 0
        || dbFunction.GetDBColTitByOpenstr(columnsQuery(LedgerTableName), ledgerColumns) < 0) {
        return PrepOutcome::ColumnsFailed;
    }

    // Step 2.2: every view text is tried against the tables first, so that a database that cannot
    // take them (a missing table, a column name no view can hold) keeps all its views; then the
    // views are replaced.
    try {
        const std::vector<ViewDefinition> views = buildViews(formExtraColumnLists(itemColumns, ledgerColumns));
        if (!db.onServer())
            tryViews(db, views);
        replace(db, views);
    } catch (const EngineError &e) {
        showFailure(e.code, e.description);
        return PrepOutcome::ViewFailed;
    } catch (const UnusableColumnName &e) {
        showFailure(ErrSyntax, QStringLiteral("列名“%1”不能用在视图中").arg(e.name));
        return PrepOutcome::ViewFailed;
    }
    return PrepOutcome::ViewsReplaced;
}

FrmPrep::FrmPrep(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmPrep"));
    setWindowTitle(QString::fromUtf8(PrepWindowTitle));
    setFixedSize(PrepWindowWidth, PrepWindowHeight);
    Label1 = new QLabel(QString::fromUtf8(PrepDoneText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
}

} // namespace kovra::shop_file
