#include "ShopDatabase.h"

#include "CPublic.h"
#include "Engine.h"
#include "Mnemonic.h"
#include "SchemaVersion.h"
#include "ViewSetup.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace kovra::shop_file {

namespace {

const QString ManagerName = QStringLiteral("管理员");

// The same count on a server, in the schema the connection works in.
const QString ServerShopTablesQuery = QStringLiteral(
    "select count(*) from information_schema.tables where table_schema=current_schema() and table_name in "
    "('用户信息表', '商品信息', '流水清单')");

// WINPY's rows go in by the hundred: one statement for each of its 65,000 rows would make a server
// shop wait for as many round trips.
const QString WinpyInsertHead = QStringLiteral("INSERT INTO WINPY (Asc, id) VALUES ");
const QString WinpyInsertRow = QStringLiteral("(?, ?)");
constexpr int WinpyRowsPerInsert = 500;

// The saved queries that read the ten views. A server makes a view only over what exists and
// keeps the columns it found there, so these are made after the views, and anew with them.
const QStringList SavedQueriesOverViews = {QStringLiteral("指定往来单位商品库存查询")};

bool holdsShop(Connection &db)
{
    auto tables = db.openRecordset(db.onServer() ? ServerShopTablesQuery : ShopTablesQuery);
    const bool shop = !tables->EOF() && tables->value(0).toInt() > 0;
    tables->Close();
    return shop;
}

QString savedQueryName(const QString &statement)
{
    static const QString head = QStringLiteral("Create View ");
    if (!statement.startsWith(head, Qt::CaseInsensitive))
        return {};
    return statement.mid(head.size()).section(u' ', 0, 0);
}

void dropViewIfExists(Connection &db, const QString &name)
{
    if (viewExists(db, name))
        db.execute(QStringLiteral("DROP VIEW ") + name);
}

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
    QVariantList values;
    auto insert = [&] {
        QStringList marks(values.size() / 2, WinpyInsertRow);
        db.execute(WinpyInsertHead + marks.join(QStringLiteral(", ")), values);
        values.clear();
    };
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
        values << key << id;
        if (++rows % WinpyRowsPerInsert == 0)
            insert();
    }
    if (!values.isEmpty())
        insert();
    transaction.commit();
    return rows;
}

QStringList savedQueryNames()
{
    return {QStringLiteral("流水号成本来源查询"), QStringLiteral("往来单价查询"), QStringLiteral("单据临时检查查询"),
        QStringLiteral("单据临时检查查询_退回"), QStringLiteral("指定往来单位商品库存查询")};
}

QString savedQueryStatement(const QString &name)
{
    for (const QString &statement : splitStatements(shippedData(QStringLiteral("saved_queries.sql")))) {
        if (savedQueryName(statement) == name)
            return statement;
    }
    throw std::runtime_error(("saved_queries.sql makes no " + name).toStdString());
}

void createSavedQueries(Connection &db)
{
    for (const QString &statement : splitStatements(shippedData(QStringLiteral("saved_queries.sql")))) {
        if (!SavedQueriesOverViews.contains(savedQueryName(statement)))
            db.execute(statement);
    }
}

void dropShopViews(Connection &db)
{
    // Readers before what they read: a server refuses to drop a view that another one reads.
    QStringList order = SavedQueriesOverViews;
    QStringList views = viewNames();
    std::reverse(views.begin(), views.end());
    order << views;
    for (const QString &name : savedQueryNames()) {
        if (!order.contains(name))
            order << name;
    }
    for (const QString &name : order)
        dropViewIfExists(db, name);
}

void createShopDatabase(const QString &path)
{
    createShopDatabase(path, upgradeSteps());
}

namespace {

// Everything of a new shop but its tables, on the connection's open transaction. The library's
// connection is db while it runs (the manager's mnemonic reads WINPY).
void fillNewShop(Connection &db, const UpgradeSteps &steps)
{
    runScript(db, shippedData(QStringLiteral("code_tables.sql")));
    loadWinpy(db, shippedData(QStringLiteral("winpy.tsv")));
    addManager(db);
    createSavedQueries(db);
    rebuildViews(db);
    // The saved queries name the views; only now can all of them be read.
    for (const QString &name : savedQueryNames()) {
        db.openRecordset(QStringLiteral("select * from ") + name + QStringLiteral(" where 1=2"))->Close();
    }
    // A new shop is made as version 0 and brought up to date by the same steps as an old one.
    upgradeSchema(db, steps);
}

// A database that opens but holds none of a shop's main tables fails as an unreadable file does.
std::unique_ptr<Connection> requireShop(std::unique_ptr<Connection> db, const QString &where)
{
    if (!holdsShop(*db)) {
        db->close();
        throw EngineError(ErrGenericFailure, QStringLiteral("Not a shop database: '%1'.").arg(where));
    }
    return db;
}

} // namespace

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
            fillNewShop(*db, steps);
            transaction.commit();
        }
        db->close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void createServerShop(Connection &server)
{
    createServerShop(server, upgradeSteps());
}

void createServerShop(Connection &server, const UpgradeSteps &steps)
{
    if (!server.onServer())
        throw std::runtime_error("not a connection to a database server");
    if (holdsShop(server))
        throw ShopExists(("refusing to overwrite the shop in " + server.path()).toStdString());
    ScopedLibraryShop library(&server);
    Transaction transaction(server);
    installServerFunctions(server);
    runScript(server, shippedData(QStringLiteral("schema.sql")));
    fillNewShop(server, steps);
    transaction.commit();
}

std::unique_ptr<Connection> openShopFile(const QString &path)
{
    return requireShop(openDatabase(path), path);
}

std::unique_ptr<Connection> openServerShop(const QString &connectionString, const QString &password)
{
    std::unique_ptr<Connection> db = openServerDatabase(connectionString, password);
    const QString where = db->path();
    return requireShop(std::move(db), where);
}

void rebuildViews(Connection &db)
{
    const std::vector<ViewDefinition> views = currentViews(db);
    Transaction transaction(db);
    for (const QString &name : SavedQueriesOverViews)
        dropViewIfExists(db, name);
    // Each view at once after the ones it reads, and dropped before them: a server keeps what a
    // view reads from being dropped under it, and makes a view only over what exists.
    for (auto view = views.rbegin(); view != views.rend(); ++view)
        dropViewIfExists(db, view->name);
    for (const ViewDefinition &view : views)
        replaceView(db, view);
    for (const QString &name : SavedQueriesOverViews)
        db.execute(savedQueryStatement(name));
    transaction.commit();
}

} // namespace kovra::shop_file
