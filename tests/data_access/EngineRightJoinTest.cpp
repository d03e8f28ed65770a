// Right joins reach SQLite turned around ("Y LEFT JOIN X"), which must give the rows and columns
// that SQLite's own RIGHT JOIN gives: on a small fixture with unmatched and NULL keys, and on the
// views of a demo shop made by KovraNewDB.

#include "Engine.h"
#include "JetTranslator.h"
#include "SqliteConnection.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kovra;

namespace {

struct Rows {
    QStringList names;
    QStringList rows; // tab-separated, sorted: the order of unordered rows is the engine's choice
};

class RawHandle {
public:
    explicit RawHandle(const QString &path)
    {
        EXPECT_EQ(
            sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        engine::registerFunctions(m_db);
    }
    ~RawHandle() { sqlite3_close_v2(m_db); }

    void exec(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << "\n  " << (error ? error : "");
        }
        sqlite3_free(error);
    }

    Rows rows(const QString &sql)
    {
        Rows result;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << "\n  " << sqlite3_errmsg(m_db);
            return result;
        }
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            result.names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                row << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                        ? QStringLiteral("<null>")
                        : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            }
            result.rows << row.join(u'\t');
        }
        sqlite3_finalize(stmt);
        result.rows.sort();
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

Rows engineRows(Connection &db, const QString &jetSql)
{
    const TextResult texts = db.readTexts(jetSql);
    Rows result {texts.names, {}};
    for (const QStringList &row : texts.rows) {
        result.rows << row.join(u'\t');
    }
    result.rows.sort();
    return result;
}

TEST(RightJoinRows, TurnedJoinsGiveSqlitesRightJoinRows)
{
    test::TestDatabase db;
    db.runScript(QStringLiteral("CREATE TABLE a (k LONG, x LONG);\n"
                                "CREATE TABLE b (k LONG, y LONG);\n"
                                "CREATE TABLE c (k LONG, z LONG);\n"
                                "CREATE TABLE d (k LONG, w LONG);\n"
                                "INSERT INTO a VALUES (1, 10), (1, 11), (2, 20), (5, 50), (Null, 90);\n"
                                "INSERT INTO b VALUES (1, 100), (3, 300), (5, 500), (Null, 900);\n"
                                "INSERT INTO c VALUES (1, 1000), (3, 3000), (4, 4000);\n"
                                "INSERT INTO d VALUES (1, -1), (4, -4);\n"));
    const char *texts[] = {
        "SELECT a.x, b.y FROM a RIGHT JOIN b ON a.k = b.k",
        "SELECT p.x, q.y FROM a AS p RIGHT OUTER JOIN b q ON p.k = q.k WHERE p.x IS NULL OR q.y > 100",
        "SELECT a.x, b.y, c.z FROM a RIGHT JOIN b ON a.k = b.k LEFT JOIN c ON c.k = b.k",
        "SELECT a.x, b.y, c.z FROM a INNER JOIN b ON a.k = b.k RIGHT JOIN c ON c.k = b.k",
        "SELECT a.x, b.y, c.z FROM a RIGHT JOIN b ON a.k = b.k RIGHT JOIN c ON c.k = b.k",
        ("SELECT a.x, b.y, c.z, d.w FROM (a LEFT JOIN b ON a.k = b.k) RIGHT JOIN (c INNER JOIN d ON c.k = d.k) ON "
         "a.k = c.k"),
        "SELECT a.*, b.* FROM a RIGHT JOIN b ON a.k = b.k",
        "SELECT b.k, Count(a.x) AS n, Sum(a.x) AS s FROM a RIGHT JOIN b ON a.k = b.k GROUP BY b.k",
        "SELECT c.z FROM c WHERE c.k IN (SELECT b.k FROM a RIGHT JOIN b ON a.k = b.k WHERE a.x IS NULL)",
    };
    RawHandle raw(db.path());
    for (const char *text : texts) {
        const QString jet = QString::fromUtf8(text);
        const QString turned = jet::translate(jet);
        ASSERT_FALSE(turned.contains(QLatin1StringView("RIGHT"))) << text;
        const Rows expected = raw.rows(jet::translate(jet, jet::RightJoins::Keep));
        const Rows actual = raw.rows(turned);
        EXPECT_EQ(actual.names, expected.names) << text;
        EXPECT_EQ(actual.rows, expected.rows) << text;
        EXPECT_FALSE(expected.rows.isEmpty()) << text;
    }
}

// The set-up tool sits beside the test binaries in the build tree.
QString newDatabaseTool()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../setup/KovraNewDB"));
}

QString viewName(const QString &createStatement)
{
    return createStatement.section(u' ', 2, 2);
}

TEST(RightJoinRows, DemoShopViewsGiveTheRowsOfTheRightJoinsAsWritten)
{
    const QString tool = newDatabaseTool();
    ASSERT_TRUE(QFile::exists(tool)) << "build KovraNewDB first: " << tool.toStdString();
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo.mdb"));
    const QString kept = dir.filePath(QStringLiteral("kept.mdb"));
    QProcess process;
    process.start(tool, {demo, QStringLiteral("--demo")});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::copy(demo, kept));

    // The same views made again with SQLite running the right joins as written.
    const QStringList creates = test::scriptStatements(test::TenViewsScript);
    ASSERT_EQ(creates.size(), 10);
    {
        RawHandle raw(kept);
        for (const QString &create : creates) {
            raw.exec(QStringLiteral("DROP VIEW ") + viewName(create));
        }
        for (const QString &create : creates) {
            raw.exec(jet::translate(create, jet::RightJoins::Keep));
        }
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE '%RIGHT JOIN%'")).rows,
            (QStringList {"库存数量", "库存数量_商品信息", "库存数量_商品信息_成本信息"}));
    }
    {
        RawHandle raw(demo);
        EXPECT_TRUE(
            raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE '%RIGHT JOIN%'")).rows.isEmpty());
    }

    auto turnedDb = openDatabase(demo);
    auto keptDb = openDatabase(kept);
    QStringList sources;
    for (const QString &create : creates) {
        sources << viewName(create);
    }
    sources << QStringLiteral("指定往来单位商品库存查询"); // its "*" follows 库存数量_商品信息
    for (const QString &source : sources) {
        const QString sql = QStringLiteral("select * from ") + source;
        const Rows expected = engineRows(*keptDb, sql);
        const Rows actual = engineRows(*turnedDb, sql);
        EXPECT_EQ(actual.names, expected.names) << source.toStdString();
        EXPECT_EQ(actual.rows, expected.rows) << source.toStdString();
        EXPECT_FALSE(expected.rows.isEmpty()) << source.toStdString();
        auto turnedSet = turnedDb->openRecordset(sql + QStringLiteral(" where 1=2"));
        auto keptSet = keptDb->openRecordset(sql + QStringLiteral(" where 1=2"));
        for (int f = 0; f < keptSet->fieldCount(); ++f) {
            EXPECT_EQ(turnedSet->fieldType(f), keptSet->fieldType(f))
                << source.toStdString() << "." << keptSet->fieldName(f).toStdString();
        }
    }
}

} // namespace
