#include "ShopDatabase.h"

#include "CPublic.h"
#include "Engine.h"
#include "Mnemonic.h"
#include "SchemaVersion.h"
#include "ViewSetup.h"

#include <QFile>

#include <stdexcept>

namespace kovra::shop_file {

namespace {

const QString ManagerName = QStringLiteral("管理员");

// The ten views over the tables as they now are.
std::vector<ViewDefinition> currentViews(Connection &db)
{
    return buildViews(formExtraColumnLists(
        columnNames(db, columnsQuery(ItemTableName)), columnNames(db, columnsQuery(LedgerTableName))));
}

void runScript(Connection &db, const QString &script)
{
    for (const QString &statement : splitStatements(script)) {
        db.execute(statement);
    }
}

void addManager(Connection &db)
{
    auto existing = db.openRecordset(QStringLiteral("select 用户编号 from 用户信息表 where 用户编号=1"));
    const bool present = !existing->EOF();
    existing->Close();
    if (present) {
        return;
    }
    CPublic pub;
    db.execute(QStringLiteral("INSERT INTO 用户信息表 (用户编号, 用户姓名, 用户名助记码, 密码) VALUES (1, ?, ?, '')"),
        {ManagerName, mnemonicText(pub, ManagerName)});
}

} // namespace

QString shippedData(const QString &fileName)
{
    QFile file(QStringLiteral(":/kovra-data/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("shipped data file missing: " + fileName).toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    for (const QString &rawLine : script.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--"))) {
            continue;
        }
        current += (current.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        if (line.endsWith(u';')) {
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        statements << current;
    }
    return statements;
}

int loadWinpy(Connection &db, const QString &tsv)
{
    Transaction transaction(db);
    int rows = 0;
    const QStringList lines = tsv.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue;
        }
        const QStringList fields = lines[i].split(u'\t');
        bool keyOk = false;
        bool idOk = false;
        const int key = fields.value(0).toInt(&keyOk);
        const int id = fields.value(1).toInt(&idOk);
        if (!keyOk || !idOk) {
            throw std::runtime_error(("winpy.tsv: bad line " + QString::number(i + 1)).toStdString());
        }
        db.execute(QStringLiteral("INSERT INTO WINPY (Asc, id) VALUES (?, ?)"), {key, id});
        ++rows;
    }
    transaction.commit();
    return rows;
}

QStringList savedQueryNames()
{
    return {QStringLiteral("流水号成本来源查询"), QStringLiteral("往来单价查询"), QStringLiteral("单据临时检查查询"),
        QStringLiteral("单据临时检查查询_退回"), QStringLiteral("指定往来单位商品库存查询")};
}

void createSavedQueries(Connection &db)
{
    runScript(db, shippedData(QStringLiteral("saved_queries.sql")));
}

void createShopDatabase(const QString &path)
{
    createShopDatabase(path, upgradeSteps());
}

void createShopDatabase(const QString &path, const UpgradeSteps &steps)
{
    if (QFile::exists(path)) {
        throw std::runtime_error(("refusing to overwrite " + path).toStdString());
    }
    createDatabase(path, shippedData(QStringLiteral("schema.sql")));
    try {
        std::unique_ptr<Connection> db = openDatabase(path);
        {
            ScopedLibraryShop library(db.get());
            Transaction transaction(*db);
            runScript(*db, shippedData(QStringLiteral("code_tables.sql")));
            loadWinpy(*db, shippedData(QStringLiteral("winpy.tsv")));
            addManager(*db);
            createSavedQueries(*db);
            rebuildViews(*db);
            // The saved queries name the views; only now can all of them be read.
            for (const QString &name : savedQueryNames()) {
                db->openRecordset(QStringLiteral("select * from ") + name + QStringLiteral(" where 1=2"))->Close();
            }
            // A new shop is made as version 0 and brought up to date by the same steps as an old one.
            upgradeSchema(*db, steps);
            transaction.commit();
        }
        db->close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

std::unique_ptr<Connection> openShopFile(const QString &path)
{
    std::unique_ptr<Connection> db = openDatabase(path);
    auto tables = db->openRecordset(ShopTablesQuery);
    const bool shop = !tables->EOF() && tables->value(0).toInt() > 0;
    tables->Close();
    if (!shop) {
        db->close();
        throw EngineError(ErrGenericFailure, QStringLiteral("Not a shop database: '%1'.").arg(path));
    }
    return db;
}

void rebuildViews(Connection &db)
{
    for (const ViewDefinition &view : currentViews(db)) {
        replaceView(db, view);
    }
}

} // namespace kovra::shop_file
