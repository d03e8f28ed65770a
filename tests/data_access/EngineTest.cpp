#include "Engine.h"
#include "Currency.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Readable failures: QString as UTF-8.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kovra;
using kovra::test::BackendCaseTest;
using kovra::test::BackendTest;
using kovra::test::TestDatabase;

namespace {

quint32 errorCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EngineError &e) {
        return e.code;
    }
    return 0;
}

void addLedgerRow(Connection &c, int lot, bool posted, const char *quantity, int item = 1, int kind = 1,
    const char *price = "1", int partner = 1)
{
    c.execute(QStringLiteral(
                  "INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, 商品编号, "
                  "数量, 单价, 作为单价参考, 制单人) VALUES (?, ?, 0, 'D1', #2024-3-1 10:00:00#, ?, ?, ?, ?, ?, "
                  "0, 1)"),
        {lot, posted, partner, kind, item, Currency::parse(QString::fromUtf8(quantity))->toDouble(),
            Currency::parse(QString::fromUtf8(price))->toDouble()});
}

// ---------------------------------------------------------------------------------------------
// Opening

TEST(EngineOpen, MissingEmptyAndForeignFilesFailWithGenericCodeAndCreateNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("kovraDB.mdb"));
    EXPECT_EQ(errorCode([&] { openDatabase(missing); }), ErrGenericFailure);
    EXPECT_FALSE(QFile::exists(missing));

    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(errorCode([&] { openDatabase(empty); }), ErrGenericFailure);
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    const QString jet = dir.filePath(QStringLiteral("jet.mdb"));
    QFile f(jet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, 'x'));
    f.close();
    try {
        openDatabase(jet);
        FAIL();
    } catch (const EngineError &e) {
        EXPECT_EQ(e.code, ErrGenericFailure);
        EXPECT_TRUE(e.description.contains(QStringLiteral("jet.mdb"))) << e.description.toStdString();
    }
    EXPECT_EQ(errorCode([&] { openDatabase(dir.path()); }), ErrGenericFailure);
}

TEST(EngineOpen, WritesThroughARollbackJournalAndLeavesOneFileAtRest)
{
    TestDatabase db;
    {
        Transaction t(db.connection());
        db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('甲')"));
        EXPECT_TRUE(QFile::exists(db.path() + QStringLiteral("-journal")));
        EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-wal")));
        t.commit();
    }
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-journal")));
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), QStringList {QStringLiteral("kovraDB.mdb")});
}

// Another copy of the program holds the file's lock while it writes: opening waits for it as every
// statement does, and a lock held past the time-out is reported as a lock, not as a missing file.
TEST(EngineOpen, WaitsForALockAndReportsOneThatOutlastsTheTimeOut)
{
    TestDatabase db;
    auto writer = db.openAnother();
    writer->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::thread release([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer->execute(QStringLiteral("COMMIT"));
    });
    std::unique_ptr<Connection> opened;
    EXPECT_NO_THROW(opened = openDatabase(db.path()));
    release.join();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->openRecordset(QStringLiteral("select * from 商品信息"))->RecordCount(), 0);

    const auto lockedFor = [&](const std::function<void()> &f) {
        writer->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        std::pair<quint32, QString> failure {0, QString()};
        try {
            f();
        } catch (const EngineError &e) {
            failure = {e.code, e.description};
        }
        writer->execute(QStringLiteral("COMMIT"));
        return failure;
    };
    const std::pair<quint32, QString> locked {ErrDatabaseLocked, QStringLiteral("database is locked")};
    EXPECT_EQ(lockedFor([&] { openDatabase(db.path(), 200); }), locked);
    auto impatient = openDatabase(db.path(), 200);
    EXPECT_EQ(lockedFor([&] { impatient->openRecordset(QStringLiteral("select * from 商品信息")); }), locked);
}

TEST(EngineOpen, CreateDatabaseRefusesAnExistingFileAndRemovesAFailedOne)
{
    TestDatabase db;
    EXPECT_EQ(errorCode([&] { createDatabase(db.path(), TestDatabase::schemaSql()); }), ErrGenericFailure);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 商品信息"))->RecordCount(), 0);

    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mdb"));
    EXPECT_NE(
        errorCode([&] { createDatabase(bad, QStringLiteral("CREATE TABLE a (x LONG); CREATE TABLE a (y LONG);")); }),
        0u);
    EXPECT_FALSE(QFile::exists(bad));
}

// ---------------------------------------------------------------------------------------------
// Types

class EngineTypes : public BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineTypes);

TEST_P(EngineTypes, TableColumnsReportTheirAdoTypes)
{
    TestDatabase &db = database();
    auto rs = db->openRecordset(QStringLiteral("select * from 流水清单 where 1=2"));
    ASSERT_EQ(rs->fieldCount(), 13);
    const FieldType expected[] = {adInteger, adInteger, adBoolean, adBoolean, adVarWChar, adDate, adInteger, adInteger,
        adInteger, adCurrency, adCurrency, adBoolean, adInteger};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(rs->fieldType(i), expected[i]) << rs->fieldName(i).toStdString();
    EXPECT_EQ(rs->fieldName(0), QStringLiteral("编号"));
    EXPECT_EQ(rs->fieldName(12), QStringLiteral("制单人"));
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF());
    EXPECT_EQ(rs->RecordCount(), 0);

    db->execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 说明 MEMO"));
    db->execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 重量 DOUBLE"));
    auto items = db->openRecordset(QStringLiteral("select 说明, 重量 from 商品信息 where 1=2"));
    EXPECT_EQ(items->fieldType(0), adLongVarWChar);
    EXPECT_EQ(items->fieldType(1), adDouble);
}

TEST_P(EngineTypes, ViewAndExpressionColumnsAreTypedAsJetTypesThemEvenWithoutRows)
{
    TestDatabase &db = database();
    db->execute(QStringLiteral("Create View 库存数量_辅助 As SELECT 流水清单.流水号, 流水清单.商品编号, "
                               "Sum(流水清单.数量) AS 库存数量 FROM 流水清单 "
                               "WHERE 流水清单.是否上账=True GROUP BY 流水清单.流水号, 流水清单.商品编号"));
    db->execute(
        QStringLiteral("Create View 库存数量 As SELECT 库存数量_辅助.流水号, 商品信息.商品编号, 库存数量_辅助.库存数量 "
                       "FROM 库存数量_辅助 RIGHT JOIN 商品信息 ON 库存数量_辅助.商品编号 = 商品信息.商品编号"));
    db->execute(QStringLiteral("Create View 交易单据查询 As SELECT 流水清单.流水号, 商品信息.商品名称, "
                               "Abs([流水清单].[数量]) AS 数量, 流水清单.单价, "
                               "[数量]*[单价] AS 金额, 流水清单.单据编号, 流水清单.是否上账, 流水清单.日期 FROM "
                               "流水清单 LEFT JOIN 商品信息 ON "
                               "流水清单.商品编号 = 商品信息.商品编号"));

    db->execute(QStringLiteral("Create View 起始日期 As SELECT 流水号, #2024-1-1# AS 起始 FROM 流水清单"));

    struct Case {
        const char *sql;
        std::vector<FieldType> types;
    };
    const Case cases[] = {
        {"select * from 库存数量 where 1=2", {adInteger, adInteger, adCurrency}},
        {"select * from 交易单据查询 where 1=2",
            {adInteger, adVarWChar, adCurrency, adCurrency, adCurrency, adVarWChar, adBoolean, adDate}},
        {"select [库存数量]*[商品编号] AS x, 0-[库存数量] AS y from 库存数量 where 1=2", {adCurrency, adCurrency}},
        {"select Max(流水号) AS m, Count(*) AS n from 库存数量 where 1=2", {adInteger, adInteger}},
        {"SELECT Sum(0-[数量]) AS 可退数量 FROM 流水清单 WHERE 1=2", {adCurrency}},
        {"SELECT DateDiff(\"d\", 日期, #2024-1-1#) AS d, 单价 * 1.5 AS p, 单据编号 & 'x' AS t FROM 流水清单 WHERE 1=2",
            {adInteger, adDouble, adVarWChar}},
        {"select (select Sum(数量) from 流水清单) AS s, q.c from (select Max(单价) AS c from 流水清单) AS q where 1=2",
            {adCurrency, adCurrency}},
        // a date literal is a date, as a value and through a view
        {"select #2024-3-1# AS d, IIf(1=1, #2024-3-1 10:00:00#, Null) AS e, '2024-03-01 00:00:00' AS t from 流水清单 "
         "where 1=2",
            {adDate, adDate, adVarWChar}},
        {"select * from 起始日期 where 1=2", {adInteger, adDate}},
    };
    for (const auto &c : cases) {
        auto rs = db->openRecordset(QString::fromUtf8(c.sql));
        ASSERT_EQ(rs->fieldCount(), int(c.types.size())) << c.sql;
        for (int i = 0; i < rs->fieldCount(); ++i)
            EXPECT_EQ(rs->fieldType(i), c.types[size_t(i)]) << c.sql << " column " << i;
    }
    auto literal = db->openRecordset(QStringLiteral("select #2024-3-1# AS d"));
    EXPECT_EQ(literal->fieldType(0), adDate);
    EXPECT_EQ(literal->value(0).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Values

class EngineValues : public BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineValues);

TEST_P(EngineValues, ValuesComeBackInTheirTypes)
{
    TestDatabase &db = database();
    db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('螺丝', '个')"));
    addLedgerRow(db.connection(), 7, true, "12.5");
    auto rs = db->openRecordset(QStringLiteral("select * from 流水清单"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(0).metaType().id(), QMetaType::Int);
    EXPECT_EQ(rs->value(QStringLiteral("流水号")).toInt(), 7);
    EXPECT_EQ(rs->value(2), QVariant(true));
    EXPECT_EQ(rs->value(3), QVariant(false));
    EXPECT_EQ(rs->value(5).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    EXPECT_EQ(rs->value(9).value<Currency>(), *Currency::parse(u"12.5"));
    EXPECT_EQ(rs->text(9), QStringLiteral("12.5"));
    EXPECT_EQ(rs->text(2), QStringLiteral("True"));
    EXPECT_EQ(rs->text(5), QStringLiteral("2024-03-01 10:00:00"));
    db->execute(QStringLiteral("UPDATE 流水清单 SET 日期 = #2024-3-1#, 单据编号 = Null"));
    rs = db->openRecordset(QStringLiteral("select 日期, 单据编号 from 流水清单"));
    EXPECT_EQ(rs->text(0), QStringLiteral("2024-03-01"));
    EXPECT_FALSE(rs->value(1).isValid());
    EXPECT_EQ(rs->text(1), QString());
    EXPECT_EQ(errorCode([&] { rs->value(2); }), ErrItemNotFound);
    EXPECT_EQ(errorCode([&] { rs->value(QStringLiteral("没有")); }), ErrItemNotFound);
}

TEST_P(EngineValues, ReadTextsGivesTheRecordsetsTexts)
{
    TestDatabase &db = database();
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 数量, 单价) VALUES "
                               "(1, -1, '甲', #2024-3-1#, 12.5, 0.1), (2, 0, Null, #2024-3-1 9:05:07#, -3, Null), "
                               "(Null, 0, '', #2024-12-31 23:59:59#, 0.0001, 99999.9999)"));
    const QString sql = QStringLiteral("select *, 数量*单价 AS 金额, Sum(数量) AS s, 1.5 AS f, 'x' AS t from 流水清单 "
                                       "group by 编号 order by 编号");
    TextResult read = db->readTexts(sql);
    auto rs = db->openRecordset(sql);
    ASSERT_EQ(read.rows.size(), rs->RecordCount());
    ASSERT_EQ(read.names.size(), rs->fieldCount());
    for (int r = 0; !rs->EOF(); rs->MoveNext(), ++r)
        for (int c = 0; c < rs->fieldCount(); ++c) {
            EXPECT_EQ(read.rows[r][c], rs->text(c)) << "row " << r << " " << rs->fieldName(c).toStdString();
            EXPECT_EQ(read.types[size_t(c)], rs->fieldType(c));
        }
    EXPECT_EQ(read.rows[1][5], QStringLiteral("2024-03-01 9:05:07"));
    EXPECT_EQ(read.rows[2][10], QStringLiteral("99999.9999"));
}

// What a RowSink saw of every row.
struct CollectingSink : RowSink {
    bool columns(const QStringList &n, const std::vector<std::optional<FieldType>> &t) override
    {
        names = n;
        types = t;
        return accept;
    }
    void row(const RowReader &row) override
    {
        QVariantList v;
        QStringList t;
        for (int c = 0; c < names.size(); ++c) {
            v << row.value(c);
            t << row.text(c);
            if (row.stored(c) == RowReader::Stored::Text)
                storedTexts << t.back();
            if (row.stored(c) == RowReader::Stored::Null) {
                EXPECT_FALSE(v.back().isValid()) << c;
            }
        }
        values << v;
        texts << t;
        EXPECT_EQ(errorCode([&] { row.value(int(names.size())); }), ErrItemNotFound);
    }
    bool accept = true;
    QStringList names;
    std::vector<std::optional<FieldType>> types;
    QList<QVariantList> values;
    QList<QStringList> texts;
    QStringList storedTexts;
};

TEST_P(EngineValues, ReadRowsHandsOverTheRecordsetsValuesAndTexts)
{
    TestDatabase &db = database();
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 数量, 单价) VALUES "
                               "(1, -1, '甲', #2024-3-1#, 12.5, 0.1), (2, 0, Null, #2024-3-1 9:05:07#, -3, Null)"));
    const QString sql = QStringLiteral("select *, 数量*单价 AS 金额, Sum(数量) AS s, 'x' AS t from 流水清单 "
                                       "where 流水号 > ? group by 编号 order by 编号");
    CollectingSink sink;
    ASSERT_TRUE(db->readRows(sql, sink, {0}));
    auto rs = db->openRecordset(sql, {0});
    ASSERT_EQ(sink.values.size(), rs->RecordCount());
    ASSERT_EQ(sink.names.size(), rs->fieldCount());
    for (int r = 0; !rs->EOF(); rs->MoveNext(), ++r)
        for (int c = 0; c < rs->fieldCount(); ++c) {
            EXPECT_EQ(sink.values[r][c], rs->value(c)) << "row " << r << " " << rs->fieldName(c).toStdString();
            EXPECT_EQ(sink.texts[r][c], rs->text(c)) << "row " << r << " " << rs->fieldName(c).toStdString();
            EXPECT_EQ(sink.types[size_t(c)], std::optional<FieldType>(rs->fieldType(c)));
        }
    // Texts held as texts: 单据编号 甲, both dates, the literal twice.
    EXPECT_EQ(sink.storedTexts, QStringList({"甲", "2024-03-01", "x", "2024-03-01 9:05:07", "x"}));

    // The recordset-based reading another backend inherits hands over the same rows.
    CollectingSink viaRecordset;
    ASSERT_TRUE(db->Connection::readRows(sql, viaRecordset, {0}));
    EXPECT_EQ(viaRecordset.values, sink.values);
    EXPECT_EQ(viaRecordset.texts, sink.texts);
    EXPECT_TRUE(viaRecordset.storedTexts.isEmpty());

    // A sink that declines the columns sees no row; a failing text fails as openRecordset does.
    CollectingSink declining;
    declining.accept = false;
    EXPECT_FALSE(db->readRows(sql, declining, {0}));
    EXPECT_TRUE(declining.values.isEmpty());
    EXPECT_EQ(errorCode([&] { db->readRows(QStringLiteral("select 没有这列 from 流水清单"), declining); }), ErrSyntax);
}

// A row's texts written into kept strings: the same texts whatever the string held before, and a
// string that another holder shares is never written through.
TEST_P(EngineValues, TextIntoGivesTheTextAndNeverWritesIntoASharedString)
{
    struct IntoSink : RowSink {
        bool columns(const QStringList &names, const std::vector<std::optional<FieldType>> &) override
        {
            count = int(names.size());
            return true;
        }
        void row(const RowReader &row) override
        {
            for (int c = 0; c < count; ++c) {
                const QString expected = row.text(c);
                QString empty, shortOwned(1, u'y'), longOwned(64, u'x');
                const QString sharer = longOwned;
                for (QString *target : {&empty, &shortOwned, &longOwned}) {
                    row.textInto(c, *target);
                    EXPECT_EQ(*target, expected) << "column " << c;
                }
                EXPECT_EQ(sharer, QString(64, u'x')) << "column " << c;
                ++checked;
            }
        }
        int count = 0;
        int checked = 0;
    };
    TestDatabase &db = database();
    IntoSink sink;
    // Texts (ASCII, Chinese, empty, a cut-off UTF-8 sequence), whole numbers at the limits, a
    // fraction, Null and a date.
    ASSERT_TRUE(db->readRows(QStringLiteral("select 'A' AS a, '甲乙丙' AS b, '' AS c, CAST(x'41E794' AS TEXT) AS d, "
                                            "-9223372036854775807-1 AS e, 0 AS f, 9223372036854775807 AS g, "
                                            "12.5 AS h, Null AS i, #2024-3-1 9:05:07# AS j"),
        sink));
    EXPECT_EQ(sink.checked, 10);
}

TEST_P(EngineValues, CurrencySumsAreExact)
{
    TestDatabase &db = database();
    addLedgerRow(db.connection(), 1, true, "0.1");
    addLedgerRow(db.connection(), 1, true, "0.2");
    addLedgerRow(db.connection(), 1, true, "-0.3");
    addLedgerRow(db.connection(), 2, true, "1.0001");
    addLedgerRow(db.connection(), 2, true, "2");
    addLedgerRow(db.connection(), 2, false, "100");
    auto rs = db->openRecordset(QStringLiteral("SELECT 流水号, Sum(数量) AS 库存数量 FROM 流水清单 WHERE 是否上账=True "
                                               "GROUP BY 流水号 ORDER BY 流水号"));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->value(1).value<Currency>(), Currency());
    EXPECT_EQ(rs->text(1), QStringLiteral("0"));
    rs->MoveNext();
    EXPECT_EQ(rs->text(1), QStringLiteral("3.0001"));

    auto having = db->openRecordset(QStringLiteral("SELECT 流水号 FROM 流水清单 GROUP BY 流水号, 是否上账 HAVING "
                                                   "(((Sum(流水清单.数量))<>0) AND ((流水清单.是否上账)=True))"));
    ASSERT_EQ(having->RecordCount(), 1);
    EXPECT_EQ(having->text(0), QStringLiteral("2"));
    auto none = db->openRecordset(QStringLiteral("SELECT Sum(数量) FROM 流水清单 WHERE 1=2"));
    EXPECT_FALSE(none->value(0).isValid());
}

// Jet's currency is exact to four decimals wherever its arithmetic stands: 48 × 3.2 is 153.6 and
// 3 × 0.1 is 0.3, also in conditions, orderings, subqueries, views and stored results.
TEST_P(EngineValues, CurrencyArithmeticIsExactWhereverItStands)
{
    TestDatabase &db = database();
    addLedgerRow(db.connection(), 1, true, "48", 1, 1, "3.2");
    addLedgerRow(db.connection(), 2, true, "3", 1, 1, "0.1");
    addLedgerRow(db.connection(), 3, true, "0.3", 1, 1, "1");
    db->execute(QStringLiteral("Create View 价格 As SELECT 流水清单.流水号, [数量]*[单价] AS 金额, "
                               "[单价]+[单价]+[单价] AS 三倍, 0-[数量]*[单价] AS 负额 FROM 流水清单"));

    struct Case {
        const char *sql;
        const char *lots;
    };
    const Case cases[] = {
        {"select 流水号 from 价格 where 1=1  and (金额 = 153.6)", "1"},
        {"select 流水号 from 价格 where 金额 = 0.3 order by 流水号", "2,3"},
        {"select 流水号 from 价格 where 金额 > 0.3", "1"},
        {"select 流水号 from 价格 where 三倍 = 0.3", "2"},
        {"select 流水号 from 价格 where 负额 = -153.6 * 1", "1"},
        {"select 流水号 from 流水清单 where 数量 * 单价 = 0.3 order by 流水号", "2,3"},
        {"select 流水号 from 流水清单 where 数量*单价 + 数量*单价 - 0.6 = 0 order by 流水号", "2,3"},
        {"select 流水号 from 流水清单 order by 数量*单价 desc, 流水号", "1,2,3"},
        {"select 流水号 from 流水清单 where 流水号 in (select 流水号 from 流水清单 where 单价 * 数量 = 0.3) order by "
         "流水号",
            "2,3"},
    };
    for (const Case &c : cases) {
        QStringList lots;
        for (const QStringList &row : db->readTexts(QString::fromUtf8(c.sql)).rows)
            lots << row[0];
        EXPECT_EQ(lots.join(u','), QString::fromUtf8(c.lots)) << c.sql;
    }
    auto amounts = db->openRecordset(QStringLiteral("select 金额, 三倍 from 价格 where 流水号 = 2"));
    EXPECT_EQ(amounts->fieldType(0), adCurrency);
    EXPECT_EQ(amounts->value(0).value<Currency>(), *Currency::parse(u"0.3"));
    EXPECT_EQ(amounts->text(1), QStringLiteral("0.3"));

    db->execute(QStringLiteral("UPDATE 流水清单 SET 单价 = 单价 * 数量 WHERE 流水号 = 1"));
    EXPECT_EQ(db->readTexts(QStringLiteral("select 流水号 from 流水清单 where 单价 = 153.6")).rows,
        QList<QStringList> {QStringList {QStringLiteral("1")}});
}

// NOCASE columns and LIKE fold the case of every cased letter, as Jet compares texts, and "_"
// stands for one character whatever its width.
TEST_P(EngineValues, TextsCompareWithoutCaseForEveryCasedLetter)
{
    TestDatabase &db = database();
    for (const char *name : {"Ｆｕｌｌ", "ａｂｃ", "ABC", "Äpfel", "Ωμέγα", "Привет", "螺丝"})
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES (?)"), {QString::fromUtf8(name)});
    struct Case {
        const char *where;
        const char *names;
        // The server's collation takes full-width and half-width letters as one where it compares
        // texts whole (ICU's secondary strength); a pattern keeps them apart as on a file.
        const char *onServer = nullptr;
    };
    const Case cases[] = {
        {"商品名称 like '%ｆｕｌｌ%'", "Ｆｕｌｌ"},
        {"商品名称 = 'ＡＢＣ'", "ａｂｃ", "ａｂｃ,ABC"},
        {"商品名称 = 'abc'", "ABC", "ａｂｃ,ABC"},
        {"商品名称 like 'äPFEL'", "Äpfel"},
        {"商品名称 = 'ΩΜΈΓΑ'", "Ωμέγα"},
        {"商品名称 like '%пРИВ%'", "Привет"},
        {"商品名称 like '_ＢＣ'", "ａｂｃ"},
        {"商品名称 like '螺_'", "螺丝"},
        {"商品名称 not like '%Ａ%' and 商品名称 like '%a%'", "ABC"},
        {"商品名称 like 'Ａ!Ｂ%' escape '!'", "ａｂｃ"},
        {"商品名称 in ('ｆＵＬＬ', 'äpfel')", "Ｆｕｌｌ,Äpfel"},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const QStringList &row : db->readTexts(QStringLiteral("select 商品名称 from 商品信息 where ")
                                            + QString::fromUtf8(c.where) + QStringLiteral(" order by 商品编号"))
                                          .rows)
            names << row[0];
        EXPECT_EQ(names.join(u','), QString::fromUtf8(onServer() && c.onServer ? c.onServer : c.names)) << c.where;
    }
}

TEST_P(EngineValues, DateLiteralsDateDiffAndLikeSelectTheRightRows)
{
    TestDatabase &db = database();
    auto add = [&](const char *date, const char *doc) {
        db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 日期) VALUES (?, ?)"),
            {QString::fromUtf8(doc), QString::fromUtf8(date)});
    };
    add("2024-02-29 23:59:59", "购进2024-02-29-0001");
    add("2024-03-01 00:00:00", "购进2024-03-01-0001");
    add("2024-03-01 18:30:00", "销售2024-03-01-0002");
    add("2024-03-02 00:00:00", "销售2024-03-02-0001");
    auto count = [&](const QString &where, const QVariantList &params = {}) {
        return db->openRecordset(QStringLiteral("select * from 流水清单 where 1=1 ") + where, params)->RecordCount();
    };
    EXPECT_EQ(count(QStringLiteral("and 日期 >= #2024-3-1 0:00:00# and 日期 <= #2024-3-1 23:59:59#")), 2);
    EXPECT_EQ(count(QStringLiteral("and (DateDiff(\"d\",日期,#2024-03-01 12:00:00#)=0)")), 2);
    EXPECT_EQ(count(QStringLiteral("and DateDiff('d', 日期, #2024-3-2#) = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("and (单据编号 like '%销售%' or 单据编号 like '%0001%')")), 4);
    EXPECT_EQ(count(QStringLiteral("and 单据编号 like '销售2024-03-01-0002'")), 1);
    EXPECT_EQ(count(QStringLiteral("and 单据编号 = ?"), {QStringLiteral("购进2024-03-01-0001")}), 1);
    EXPECT_EQ(count(QStringLiteral("and 单据编号 = ?"), {QStringLiteral("x' or '1'='1")}), 0);
}

TEST_P(EngineValues, ParametersMustMatchThePlaceholders)
{
    TestDatabase &db = database();
    EXPECT_EQ(errorCode([&] { db->openRecordset(QStringLiteral("select * from 商品信息 where 商品编号 = ?")); }),
        ErrMissingParameter);
    EXPECT_NE(errorCode([&] { db->openRecordset(QStringLiteral("select * from 商品信息"), {1}); }), 0u);
    EXPECT_EQ(errorCode([&] { db->openRecordset(QStringLiteral("select * from 商品信息x")); }), ErrNoSuchTable);
    EXPECT_EQ(errorCode([&] { db->openRecordset(QStringLiteral("select 不存在 from 商品信息")); }), ErrSyntax);
    EXPECT_EQ(errorCode([&] { db->execute(QStringLiteral("select 1; delete from 商品信息")); }), ErrSyntax);
    // a recordset is only ever a SELECT: a changing text runs nowhere
    db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES ('螺丝')"));
    EXPECT_EQ(errorCode([&] { db->openRecordset(QStringLiteral("delete from 商品信息")); }), ErrSyntax);
    EXPECT_EQ(errorCode([&] { db->readTexts(QStringLiteral("delete from 商品信息")); }), ErrSyntax);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 商品信息"))->RecordCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Updatable recordsets

class EngineRecordset : public BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineRecordset);

// TOP limits the rows of a table's recordset, which stays updatable.
TEST_P(EngineRecordset, ATopRecordsetOfOneTableReadsItsFirstRowsAndWritesThem)
{
    TestDatabase &db = database();
    addLedgerRow(db.connection(), 1, true, "2");
    addLedgerRow(db.connection(), 2, true, "3");
    auto rs = db->openRecordset(
        QStringLiteral("select TOP 1 流水号, 数量 from 流水清单 where 单据编号= 'D1' order by 流水号"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->text(0), QStringLiteral("1"));
    ASSERT_TRUE(rs->isUpdatable());
    rs->setValue(1, 7);
    rs->Update();
    EXPECT_EQ(db->readTexts(QStringLiteral("select 数量 from 流水清单 where 流水号=1")).rows.value(0).value(0),
        QStringLiteral("7"));
}

TEST_P(EngineRecordset, AddNewStoresARowAndReadsBackTheAssignedNumber)
{
    TestDatabase &db = database();
    auto rs = db->openRecordset(QStringLiteral("select * from 商品信息 where 1=2"));
    ASSERT_TRUE(rs->isUpdatable());
    for (const char *name : {"螺丝", "螺母"}) {
        rs->AddNew();
        rs->setValue(1, QString::fromUtf8(name));
        rs->setValue(QStringLiteral("计量单位"), QStringLiteral("个"));
        rs->Update();
    }
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->value(0).toInt(), 2);
    EXPECT_EQ(rs->text(1), QStringLiteral("螺母"));
    // the number is the database's: writing it is refused, so callers skip it
    rs->AddNew();
    EXPECT_EQ(errorCode([&] { rs->setValue(0, 99); }), ErrCantConvertValue);
    rs->CancelUpdate();
    rs->Close();
    EXPECT_EQ(errorCode([&] { rs->RecordCount(); }), ErrObjectClosed);

    auto check = db->openRecordset(QStringLiteral("select 商品编号, 商品名称 from 商品信息 order by 商品编号"));
    ASSERT_EQ(check->RecordCount(), 2);
    EXPECT_EQ(check->text(0), QStringLiteral("1"));
    EXPECT_EQ(check->text(1), QStringLiteral("螺丝"));
}

// Rows of one recordset that write different columns, read back (defaults, numbers) and edited
// after the insert: the statement kept for the first row's columns must not serve the others.
TEST_P(EngineRecordset, InsertedRowsOfDifferentColumnsReadBackAndEdit)
{
    TestDatabase &db = database();
    auto rs
        = db->openRecordset(QStringLiteral("select 编号, 流水号, 单据编号, 数量, 是否上账 from 流水清单 where 1=2"));
    rs->AddNew();
    rs->setValue(1, 7);
    rs->setValue(2, QStringLiteral("D1"));
    rs->Update();
    rs->AddNew();
    rs->setValue(2, QStringLiteral("D2"));
    rs->setValue(3, QStringLiteral("2.5"));
    rs->Update();
    EXPECT_EQ(rs->text(0), QStringLiteral("2"));
    EXPECT_EQ(rs->text(1), QString());
    EXPECT_EQ(rs->text(4), QStringLiteral("False")); // the column's default
    rs->setValue(3, QStringLiteral("4"));
    rs->Update();
    rs->MoveFirst();
    EXPECT_EQ(rs->text(0), QStringLiteral("1"));
    EXPECT_EQ(rs->text(3), QStringLiteral("0"));
    rs->setValue(3, QStringLiteral("1.5"));
    rs->Update();
    rs->Close();
    const TextResult rows = db->readTexts(QStringLiteral("select 单据编号, 流水号, 数量 from 流水清单 order by 编号"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0], (QStringList {QStringLiteral("D1"), QStringLiteral("7"), QStringLiteral("1.5")}));
    EXPECT_EQ(rows.rows[1], (QStringList {QStringLiteral("D2"), QString(), QStringLiteral("4")}));
}

TEST_P(EngineRecordset, EditsEveryRowAndStoresWhenMovingOn)
{
    TestDatabase &db = database();
    for (int i = 0; i < 3; ++i)
        addLedgerRow(db.connection(), i + 1, false, "1");
    auto rs = db->openRecordset(QStringLiteral("select 是否上账, 数量 from 流水清单 where 单据编号='D1'"));
    ASSERT_EQ(rs->RecordCount(), 3);
    while (!rs->EOF()) {
        rs->setValue(0, QStringLiteral("-1"));
        rs->setValue(1, QStringLiteral("-2.5"));
        rs->MoveNext();
    }
    rs->Close();
    auto check = db->openRecordset(QStringLiteral("select Sum(数量) from 流水清单 where 是否上账=True"));
    EXPECT_EQ(check->text(0), QStringLiteral("-7.5"));
}

TEST_P(EngineRecordset, DeleteRemovesTheRowsUnderTheCursor)
{
    TestDatabase &db = database();
    for (int i = 0; i < 3; ++i)
        addLedgerRow(db.connection(), i + 1, false, "1");
    auto rs = db->openRecordset(QStringLiteral("Select * From 流水清单 Where 流水号 >= 2"));
    while (!rs->EOF()) {
        rs->Delete();
        EXPECT_EQ(errorCode([&] { rs->value(0); }), ErrNoCurrentRecord);
        rs->MoveNext();
    }
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(errorCode([&] { rs->MoveNext(); }), ErrNoCurrentRecord);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 流水清单"))->RecordCount(), 1);
}

struct Refusal {
    const char *column;
    QVariant value;
    quint32 code; // 0: accepted
};

class EngineRefusal : public BackendCaseTest<Refusal> { };

TEST_P(EngineRefusal, ColumnsRefuseWhatTheirTypeCannotTake)
{
    TestDatabase &db = database();
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 日期, 数量) VALUES (5, #2024-1-2#, 3)"));
    auto rs = db->openRecordset(QStringLiteral("select * from 流水清单"));
    const int field = rs->fieldIndex(QString::fromUtf8(testCase().column));
    const QVariant before = rs->value(field);
    EXPECT_EQ(errorCode([&] { rs->setValue(field, testCase().value); }), testCase().code);
    if (testCase().code) {
        EXPECT_EQ(rs->value(field), before);
    } else {
        rs->Update();
        auto again = db->openRecordset(QStringLiteral("select * from 流水清单"));
        EXPECT_NE(again->text(field), QString()); // stored and read back
    }
}

INSTANTIATE_TEST_SUITE_P(Jet, EngineRefusal,
    ::testing::Combine(kovra::test::BothBackends,
        ::testing::Values(Refusal {"流水号", QStringLiteral("abc"), ErrCantConvertValue},
            Refusal {"流水号", QStringLiteral(""), ErrCantConvertValue},
            Refusal {"流水号", QStringLiteral("99999999999"), ErrCantConvertValue},
            Refusal {"流水号", QStringLiteral(" 42 "), 0}, Refusal {"数量", QStringLiteral("abc"), ErrCantConvertValue},
            Refusal {"数量", QStringLiteral(""), ErrCantConvertValue}, Refusal {"数量", QStringLiteral("1,234.5"), 0},
            Refusal {"日期", QStringLiteral(""), ErrTypeMismatch},
            Refusal {"日期", QStringLiteral("昨天"), ErrTypeMismatch},
            Refusal {"日期", QStringLiteral("2024-3-5 8:05:00"), 0}, Refusal {"日期", QVariant(5), ErrTypeMismatch},
            Refusal {"日期", QStringLiteral("2024年3月5日"), 0},
            Refusal {"是否上账", QStringLiteral(""), ErrTypeMismatch}, Refusal {"是否上账", QStringLiteral("True"), 0},
            Refusal {"编号", QStringLiteral("7"), ErrCantConvertValue}, Refusal {"单据编号", QVariant(12.5), 0})));

// Values bound to INSERT and UPDATE statements are stored as the column's type stores them, or
// refused as a recordset refuses them; a refused value changes no row.
struct BoundWrite {
    const char *column;
    QVariant value;
    quint32 code; // 0: stored, reading back as text
    const char *text;
};

class EngineBoundWrite : public BackendCaseTest<BoundWrite> { };

TEST_P(EngineBoundWrite, InsertAndUpdateStoreByTheColumnsType)
{
    TestDatabase &db = database();
    const QString column = QString::fromUtf8(testCase().column);
    const QString readBack = QStringLiteral("select %1 from 流水清单 order by 编号").arg(column);
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 日期, 数量) VALUES (5, 'D0', #2024-1-2#, 3)"));
    const QStringList before = db->readTexts(readBack).rows.value(0);

    const QString insert = QStringLiteral("INSERT INTO 流水清单 (%1, 制单人) VALUES (?, ?)").arg(column);
    EXPECT_EQ(errorCode([&] { db->execute(insert, {testCase().value, 1}); }), testCase().code);
    const QString update = QStringLiteral("UPDATE 流水清单 SET %1 = ? WHERE 单据编号 = ?").arg(column);
    EXPECT_EQ(errorCode([&] { db->execute(update, {testCase().value, QStringLiteral("D0")}); }), testCase().code);

    const QList<QStringList> rows = db->readTexts(readBack).rows;
    if (testCase().code) {
        EXPECT_EQ(rows, QList<QStringList> {before});
    } else {
        const QStringList stored {QString::fromUtf8(testCase().text)};
        EXPECT_EQ(rows, (QList<QStringList> {stored, stored}));
    }
}

INSTANTIATE_TEST_SUITE_P(Jet, EngineBoundWrite,
    ::testing::Combine(kovra::test::BothBackends,
        ::testing::Values(BoundWrite {"数量", QStringLiteral("abc"), ErrCantConvertValue, ""},
            BoundWrite {"数量", QStringLiteral(""), ErrCantConvertValue, ""},
            BoundWrite {"数量", QVariant(1.23456), 0, "1.2346"},
            BoundWrite {"数量", QStringLiteral(" 1,234.56789 "), 0, "1234.5679"},
            BoundWrite {"数量", QVariant(), 0, ""},
            BoundWrite {"流水号", QStringLiteral("abc"), ErrCantConvertValue, ""},
            BoundWrite {"流水号", QStringLiteral(" 42 "), 0, "42"}, BoundWrite {"流水号", QVariant(2.5), 0, "2"},
            BoundWrite {"日期", QStringLiteral("昨天"), ErrTypeMismatch, ""},
            BoundWrite {"日期", QStringLiteral("2024-3-5 8:05:00"), 0, "2024-03-05 8:05:00"},
            BoundWrite {"日期", QStringLiteral("2024年3月5日 8:05:00"), 0, "2024-03-05 8:05:00"},
            BoundWrite {"是否上账", QStringLiteral("True"), 0, "True"},
            BoundWrite {"是否上账", QStringLiteral("maybe"), ErrTypeMismatch, ""},
            BoundWrite {"单据编号", QStringLiteral("007"), 0, "007"},
            BoundWrite {"单据编号", QVariant(12.5), 0, "12.5"})));

TEST_P(EngineRecordset, JoinsGroupsAndExpressionsAreNotUpdatable)
{
    TestDatabase &db = database();
    addLedgerRow(db.connection(), 1, false, "1");
    const char *texts[] = {
        "select 流水清单.数量 from 流水清单 LEFT JOIN 商品信息 ON 流水清单.商品编号 = 商品信息.商品编号",
        "select 流水号, Sum(数量) AS s from 流水清单 group by 流水号",
        "select distinct 流水号 from 流水清单",
    };
    for (const char *t : texts) {
        auto rs = db->openRecordset(QString::fromUtf8(t));
        EXPECT_FALSE(rs->isUpdatable()) << t;
        EXPECT_EQ(errorCode([&] { rs->setValue(0, 1); }), ErrNotUpdatable) << t;
    }
    auto rs = db->openRecordset(QStringLiteral("select 数量*2 AS d, 单价 from 流水清单 AS L"));
    ASSERT_TRUE(rs->isUpdatable());
    EXPECT_EQ(errorCode([&] { rs->setValue(0, 1); }), ErrNotUpdatable);
    rs->setValue(1, QStringLiteral("9.75"));
    rs->Update();
    EXPECT_EQ(db->openRecordset(QStringLiteral("select 单价 from 流水清单"))->text(0), QStringLiteral("9.75"));
}

TEST_P(EngineRecordset, AConflictingChangeFromAnotherConnectionIsRefused)
{
    TestDatabase &db = database();
    addLedgerRow(db.connection(), 1, false, "1");
    auto rs = db->openRecordset(QStringLiteral("select 数量 from 流水清单"));
    auto other = db.openAnother();
    other->execute(QStringLiteral("update 流水清单 set 数量 = 5"));
    rs->setValue(0, 2);
    EXPECT_EQ(errorCode([&] { rs->Update(); }), ErrRowChanged);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select 数量 from 流水清单"))->text(0), QStringLiteral("5"));

    auto gone = db->openRecordset(QStringLiteral("select * from 流水清单"));
    other->execute(QStringLiteral("delete from 流水清单"));
    EXPECT_EQ(errorCode([&] { gone->Delete(); }), ErrRowChanged);
}

// ---------------------------------------------------------------------------------------------
// Transactions and compaction

class EngineTransaction : public BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineTransaction);

TEST_P(EngineTransaction, RollsBackUnlessCommittedAndNests)
{
    TestDatabase &db = database();
    {
        Transaction t(db.connection());
        db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('甲')"));
    }
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 参数设置表"))->RecordCount(), 0);
    {
        Transaction outer(db.connection());
        db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('乙')"));
        {
            Transaction inner(db.connection());
            db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('丙')"));
        }
        outer.commit();
    }
    auto rs = db->openRecordset(QStringLiteral("select * from 参数设置表"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->text(0), QStringLiteral("乙"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A failing statement inside a transaction is undone alone: the transaction goes on (the server
// would otherwise refuse every later statement of it).
TEST_P(EngineTransaction, AFailingStatementLeavesTheTransactionUsable)
{
    TestDatabase &db = database();
    Transaction t(db.connection());
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('甲')"));
    EXPECT_EQ(errorCode([&] { db->execute(QStringLiteral("INSERT INTO 没有的表 (x) VALUES (1)")); }), ErrNoSuchTable);
    EXPECT_EQ(errorCode([&] { db->openRecordset(QStringLiteral("select 没有的列 from 参数设置表")); }), ErrSyntax);
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('乙')"));
    t.commit();
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 参数设置表"))->RecordCount(), 2);
}

// Another counter holds a row: a write to it waits, and one that waits past the time-out is
// reported as a lock, as on a file.
TEST(EngineServer, ARowAnotherConnectionHoldsIsWaitedForThenReportedAsALock)
{
    if (kovra::test::testServerConnectionString().isEmpty())
        GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
    TestDatabase db(kovra::test::Backend::Server);
    addLedgerRow(db.connection(), 1, false, "1");
    auto other = db.openAnother();
    other->beginTransaction();
    other->execute(QStringLiteral("update 流水清单 set 数量 = 2"));
    db->execute(QStringLiteral("SET lock_timeout = 200"));
    EXPECT_EQ(errorCode([&] { db->execute(QStringLiteral("update 流水清单 set 数量 = 3")); }), ErrDatabaseLocked);

    db->execute(QStringLiteral("SET lock_timeout = 20000"));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->commitTransaction();
    });
    EXPECT_EQ(db->execute(QStringLiteral("update 流水清单 set 数量 = 数量 + 3")), 1);
    release.join();
    EXPECT_EQ(db->openRecordset(QStringLiteral("select 数量 from 流水清单"))->text(0), QStringLiteral("5"));
}

// Two counters each read the stock and write a row that changes it: a serial run of the two would
// have let the second read the first's row, so the server undoes one of them, and a retry of the
// undone work reads what the other wrote.
TEST(EngineServer, OfTwoOverlappingTransactionsThatReadWhatTheOtherWritesOneIsUndoneAndRetried)
{
    if (kovra::test::testServerConnectionString().isEmpty())
        GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
    TestDatabase db(kovra::test::Backend::Server);
    addLedgerRow(db.connection(), 1, true, "1");
    auto other = db.openAnother();
    const QString stock = QStringLiteral("select Sum(数量) from 流水清单");
    auto takeOne = [&](Connection &c) {
        if (c.readTexts(stock).rows.value(0).value(0) == QStringLiteral("1"))
            c.execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 数量) VALUES (1, -1, -1)"));
    };
    int attempts = 0;
    retryWriteConflicts([&] {
        Transaction t(db.connection());
        takeOne(db.connection());
        if (++attempts == 1) {
            Transaction o(*other);
            takeOne(*other);
            o.commit();
        }
        t.commit();
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(db->readTexts(stock).rows.value(0).value(0), QStringLiteral("0"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST(EngineRetry, RetriesOnlyAWriteConflictAndAtMostTheGivenTimes)
{
    struct Case {
        quint32 code;
        int failures, attempts, expectedRuns;
        bool throws;
    };
    for (const Case &c : {Case {ErrWriteConflict, 2, 5, 3, false}, Case {ErrWriteConflict, 9, 4, 4, true},
             Case {ErrDatabaseLocked, 1, 5, 1, true}, Case {ErrGenericFailure, 1, 5, 1, true}}) {
        int runs = 0;
        const quint32 thrown = errorCode([&] {
            retryWriteConflicts(
                [&] {
                    if (++runs <= c.failures)
                        throw EngineError(c.code, QStringLiteral("x"));
                },
                c.attempts);
        });
        EXPECT_EQ(runs, c.expectedRuns) << std::hex << c.code;
        EXPECT_EQ(thrown, c.throws ? c.code : 0u) << std::hex << c.code;
    }
}

TEST_P(EngineTransaction, ASecondConnectionWaitsAndSeesOnlyCommittedRows)
{
    TestDatabase &db = database();
    auto other = db.openAnother();
    Transaction t(db.connection());
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('甲')"));
    EXPECT_EQ(other->openRecordset(QStringLiteral("select * from 参数设置表"))->RecordCount(), 0);
    t.commit();
    EXPECT_EQ(other->openRecordset(QStringLiteral("select * from 参数设置表"))->RecordCount(), 1);
}

TEST(EngineCompaction, CopiesIntoANewFileOnlyAndLeavesTheLiveFile)
{
    TestDatabase db;
    addLedgerRow(db.connection(), 1, true, "0.3");
    const QString copy = db.folder() + QStringLiteral("/kovraDB.mdb.compact");
    db->compactInto(copy);
    ASSERT_TRUE(QFile::exists(copy));
    auto compacted = openDatabase(copy);
    EXPECT_EQ(compacted->openRecordset(QStringLiteral("select 数量 from 流水清单"))->text(0), QStringLiteral("0.3"));
    compacted->close();

    const qint64 before = QFileInfo(copy).size();
    EXPECT_EQ(errorCode([&] { db->compactInto(copy); }), ErrGenericFailure);
    EXPECT_EQ(QFileInfo(copy).size(), before);
    EXPECT_EQ(errorCode([&] { db->compactInto(db.path()); }), ErrGenericFailure);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 流水清单"))->RecordCount(), 1);
}

// A compaction shows that it works through the tick; a tick that throws stops it, leaving no copy.
TEST(EngineCompaction, TicksWhileItRunsAndStopsWhenTheTickThrows)
{
    TestDatabase db;
    for (int i = 0; i < 300; ++i)
        db->execute(QStringLiteral("INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES (?, ?)"),
            {QString::number(i), QString(800, QLatin1Char('x'))});
    const QString copy = db.folder() + QStringLiteral("/copy.mdb");
    int ticks = 0;
    db->setProgressTick([&] { ++ticks; }, std::chrono::milliseconds(0));
    db->compactInto(copy);
    EXPECT_GT(ticks, 0);
    ASSERT_TRUE(QFile::remove(copy));

    db->setProgressTick([] { throw std::runtime_error("stopped"); }, std::chrono::milliseconds(0));
    EXPECT_THROW(db->compactInto(copy), EngineError);
    EXPECT_FALSE(QFileInfo::exists(copy));

    ticks = 0;
    db->setProgressTick({}, std::chrono::milliseconds(0));
    db->compactInto(copy);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select count(*) from 单据附加信息表"))->text(0), QStringLiteral("300"));
}

TEST(EngineCompaction, TheSqliteShellReadsTheFile)
{
    TestDatabase db;
    db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('螺丝', '个')"));
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {db.path(), QStringLiteral("select 商品编号, 商品名称 from 商品信息;")});
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), QStringLiteral("1|螺丝"));
}

} // namespace

// A write run again with other values reuses its statement: every run stores its own values, a
// failed run leaves the next one whole, a changed table is seen, and no lock outlasts a run.
class EngineWrites : public BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineWrites);

TEST_P(EngineWrites, ARepeatedWriteStoresEachRunsValuesAndHoldsNoLock)
{
    TestDatabase &db = database();
    const QString insert = QStringLiteral("insert into [商品信息] ([商品名称],[计量单位]) values (?,?)");
    db->execute(insert, {QStringLiteral("可乐"), QStringLiteral("听")});
    db->execute(insert, {QStringLiteral("雪碧"), QVariant()});
    db->execute(QStringLiteral("CREATE UNIQUE INDEX 名称唯一 ON 商品信息 (商品名称)"));
    EXPECT_THROW(db->execute(insert, {QStringLiteral("可乐"), QStringLiteral("箱")}), EngineError);
    db->execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 规格 TEXT"));
    db->execute(insert, {QStringLiteral("芬达"), QStringLiteral("瓶")});

    auto other = db.openAnother();
    EXPECT_EQ(other->execute(QStringLiteral("update 商品信息 set 规格='大' where 商品名称='芬达'")), 1);
    db->execute(insert, {QStringLiteral("红茶"), QStringLiteral("包")});
    const TextResult rows
        = db->readTexts(QStringLiteral("select 商品名称, 计量单位, 规格 from 商品信息 order by 商品编号"));
    const QList<QStringList> expected {{QStringLiteral("可乐"), QStringLiteral("听"), QString()},
        {QStringLiteral("雪碧"), QString(), QString()},
        {QStringLiteral("芬达"), QStringLiteral("瓶"), QStringLiteral("大")},
        {QStringLiteral("红茶"), QStringLiteral("包"), QString()}};
    EXPECT_EQ(rows.rows, expected);
    db->close();
}
