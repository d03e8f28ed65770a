// Every SQL text of the program runs on the demo shop as the code completes it: reads open as
// recordsets, writes run in a transaction that is rolled back. The headers' sources are read too,
// so that a constant added to a header without its list entry fails here.
#include "documents/DealSql.h"
#include "documents/StockSelectSql.h"
#include "master_data/MasterDataSql.h"
#include "partners/PartnerSql.h"
#include "printing/DealPrint.h"
#include "printing/PrintSettings.h"
#include "reports/ReportSql.h"
#include "shell/BackupSql.h"
#include "shell/ModMain.h"
#include "shell/SqlTextList.h"
#include "shop_file/DemoShop.h"
#include "shop_file/ShopDatabase.h"
#include "users/PasswordChange.h"
#include "users/PowerSetLogic.h"

#include "CPublic.h"
#include "Engine.h"
#include "ShopFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace kovra;

namespace {

// The texts of logic headers, listed here rather than in the headers, which hold more than SQL.

std::vector<SqlTextEntry> passwordChangeSqlTexts()
{
    return {{.name = "UserPassword", .text = sql::UserPassword, .completion = "2", .writes = true}};
}

// Permission 72 (logging in) of user 2, the children of group 74; the template is a name as the
// manager types one.
std::vector<SqlTextEntry> powerSetSqlTexts()
{
    const QString templateName = QStringLiteral("收银员");
    return {
        {.name = "PowerParents", .text = sql::PowerParents},
        {.name = "PowerChildren", .text = sql::PowerChildrenHead, .completion = "74" + sql::PowerChildrenTail},
        {.name = "PowerUsers", .text = sql::PowerUsers},
        {.name = "PowerValue", .text = sql::PowerValueHead, .completion = "72" + sql::PowerAndUser + "2"},
        {.name = "PowerRow", .text = sql::PowerRowHead, .completion = "72" + sql::PowerAndUser + "2", .writes = true},
        {.name = "TemplateNames", .text = sql::TemplateNames},
        {.name = "TemplateRow",
            .text = sql::TemplateRowHead,
            .completion = "72" + sql::TemplateAndName,
            .params = {templateName},
            .writes = true},
        {.name = "TemplateValue",
            .text = sql::TemplateValueHead,
            .completion = "72" + sql::TemplateAndName,
            .params = {templateName}},
        {.name = "TemplateDelete", .text = sql::TemplateDelete, .params = {templateName}, .writes = true},
    };
}

std::vector<SqlTextEntry> startUpSqlTexts()
{
    return {{.name = "LastCompactionQuery", .text = LastCompactionQuery, .writes = true}};
}

std::vector<SqlTextEntry> shopFileSqlTexts()
{
    return {{.name = "ShopTablesQuery", .text = shop_file::ShopTablesQuery}};
}

std::vector<SqlTextEntry> printSettingsSqlTexts()
{
    return {
        {.name = "LoadSettingsSql", .text = LoadSettingsSql},
        {.name = "SaveSettingsSql", .text = SaveSettingsSql, .writes = true},
    };
}

std::vector<SqlTextEntry> dealPrintSqlTexts()
{
    return {{.name = "MakerNameQuery", .text = MakerNameQuery, .params = {2}}};
}

const char ThisFile[] = "tests/shop_file/SqlTextsTest.cpp";

struct TextHeader {
    const char *path;
    const char *listFunction;
    std::vector<SqlTextEntry> (*texts)();
    // Where the list is written, when not in the header itself: a logic header's list is here, and
    // only its constants that start as an SQL statement must be named in it.
    const char *listSource = nullptr;
};

const TextHeader Headers[] = {
    {"program/documents/DealSql.h", "dealSqlTexts", dealSqlTexts},
    {"program/documents/StockSelectSql.h", "stockSelectSqlTexts", stockSelectSqlTexts},
    {"program/partners/PartnerSql.h", "partnerSqlTexts", partnerSqlTexts},
    {"program/master_data/MasterDataSql.h", "masterDataSqlTexts", sql::masterDataSqlTexts},
    {"program/reports/ReportSql.h", "reportSqlTexts", sql::reportSqlTexts},
    {"program/shell/BackupSql.h", "backupSqlTexts", sql::backupSqlTexts},
    {"program/users/PasswordChange.h", "passwordChangeSqlTexts", passwordChangeSqlTexts, ThisFile},
    {"program/users/PowerSetLogic.h", "powerSetSqlTexts", powerSetSqlTexts, ThisFile},
    {"program/shell/ModMain.h", "startUpSqlTexts", startUpSqlTexts, ThisFile},
    {"program/shop_file/ShopDatabase.h", "shopFileSqlTexts", shopFileSqlTexts, ThisFile},
    {"program/printing/PrintSettings.h", "printSettingsSqlTexts", printSettingsSqlTexts, ThisFile},
    {"program/printing/DealPrint.h", "dealPrintSqlTexts", dealPrintSqlTexts, ThisFile},
};

QString sourceText(const QString &relative)
{
    QFile f(test::sourcePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

struct Declaration {
    QString name;
    bool notSql; // marked "// not SQL"
    bool sqlLooking; // its text starts as an SQL statement
};

// The inline constants a header declares: `inline const QString Name =`, `inline constexpr const
// char *Name =`, `inline const QString Name[4] = {` and the like.
std::vector<Declaration> declarations(const QString &source)
{
    static const QRegularExpression declaration(QStringLiteral(
        R"(\binline\s+(?:(?:const|constexpr|static)\s+)*[\w:]+(?:<[^;=(){}]*>)?(?:\s*\*\s*(?:const\s+)?|\s+)(\w+)\s*(?:\[[^\]]*\])?\s*[={])"));
    static const QRegularExpression sqlStart(
        QStringLiteral(R"("\s*(select|insert|update|delete)\b)"), QRegularExpression::CaseInsensitiveOption);
    std::vector<Declaration> found;
    for (const QRegularExpressionMatch &m : declaration.globalMatch(source)) {
        const qsizetype end = source.indexOf(QLatin1Char(';'), m.capturedEnd());
        const qsizetype lineEnd = source.indexOf(QLatin1Char('\n'), end < 0 ? m.capturedEnd() : end);
        const QString statement = source.mid(m.capturedStart(), lineEnd < 0 ? -1 : lineEnd - m.capturedStart());
        found.push_back(
            {m.captured(1), statement.contains(QStringLiteral("// not SQL")), statement.contains(sqlStart)});
    }
    return found;
}

// The body of the list function, up to the closing brace at the start of a line.
QString listBody(const QString &source, const QString &function)
{
    const qsizetype start = source.indexOf(function + QStringLiteral("()"));
    if (start < 0)
        return QString();
    const qsizetype end = source.indexOf(QStringLiteral("\n}\n"), start);
    return source.mid(start, end < 0 ? -1 : end - start);
}

void PrintTo(const TextHeader *h, std::ostream *os)
{
    *os << h->path;
}

struct TextCase {
    const TextHeader *header;
    SqlTextEntry entry;
};

std::vector<TextCase> allTexts()
{
    std::vector<TextCase> cases;
    for (const TextHeader &h : Headers)
        for (const SqlTextEntry &e : h.texts())
            cases.push_back({&h, e});
    return cases;
}

// One test for all texts on each backend: each test runs in a process of its own, and every one
// would make the demo shop anew. A failing text is named in its failure.
class SqlTexts : public test::BackendShopFixture<test::Backend> {
protected:
    // One demo shop for all texts: the writes leave it as it was.
    void SetUp() override
    {
        BackendShopFixture::SetUp();
        if (IsSkipped())
            return;
        shop_file::addDemoShop(*db, {"mgr-pass", "sales-pass", "buyer-pass"}, QDate(2024, 3, 15));
        shop_file::rebuildViews(*db);
    }
};

KOVRA_ON_BOTH_BACKENDS(SqlTexts);

// Texts that read a file's own catalogue, which a server has in other forms.
const std::set<std::string> FileCatalogueTexts = {
    "ShopTablesQuery", // the server's twin is ShopDatabase.cpp's, tested with the server's shops
    "DataVersion", // whether another connection wrote the file: a server has no such counter
};

bool isSelect(const QString &sql)
{
    return sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive);
}

} // namespace

void runOnTheShop(Connection &db, const SqlTextEntry &e)
{
    const QString sql = e.text + e.completion;
    // A read is opened as it stands, outside any transaction: it must not change the shop.
    if (!e.writes && !isSelect(sql)) {
        ADD_FAILURE() << e.name << " writes but is not listed as a write: " << sql.toStdString();
        return;
    }
    try {
        if (!e.writes) {
            db.openRecordset(sql, e.params)->Close();
        } else {
            Transaction rolledBack(db);
            if (isSelect(sql)) {
                // The code writes through the recordset: AddNew, setValue, Delete.
                auto rs = db.openRecordset(sql, e.params);
                EXPECT_TRUE(rs->isUpdatable()) << e.name << " cannot be written through: " << sql.toStdString();
                rs->Close();
            } else {
                db.execute(sql, e.params);
            }
        }
    } catch (const EngineError &error) {
        ADD_FAILURE() << e.name << ": " << error.description.toStdString() << "\n" << sql.toStdString();
    }
    EXPECT_EQ(db.transactionDepth(), 0) << e.name;
}

TEST_P(SqlTexts, EveryListedTextRunsOnTheDemoShop)
{
    const std::vector<TextCase> cases = allTexts();
    ASSERT_GT(cases.size(), 90u);
    for (const TextCase &c : cases) {
        if (onServer() && FileCatalogueTexts.count(c.entry.name))
            continue;
        SCOPED_TRACE(std::string(c.header->path) + " " + c.entry.name);
        runOnTheShop(*db, c.entry);
    }
}

class SqlTextList : public ::testing::TestWithParam<const TextHeader *> { };

TEST_P(SqlTextList, NamesEveryConstantOfItsHeader)
{
    const TextHeader &h = *GetParam();
    const QString header = sourceText(h.path);
    ASSERT_FALSE(header.isEmpty()) << h.path;
    const QString list = listBody(h.listSource ? sourceText(h.listSource) : header, h.listFunction);
    ASSERT_FALSE(list.isEmpty()) << "no " << h.listFunction << "() in " << (h.listSource ? h.listSource : h.path);
    int sql = 0;
    for (const Declaration &d : declarations(header)) {
        if (d.notSql || (h.listSource && !d.sqlLooking))
            continue;
        ++sql;
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(d.name));
        EXPECT_TRUE(list.contains(named))
            << d.name.toStdString() << " of " << h.path << " is not named in " << h.listFunction << "()";
    }
    // A declaration form the pattern above does not know would leave the header empty-handed.
    EXPECT_GT(sql, 0) << "no SQL constant found in " << h.path;
}

INSTANTIATE_TEST_SUITE_P(EveryHeader, SqlTextList, ::testing::ValuesIn([] {
    std::vector<const TextHeader *> headers;
    for (const TextHeader &h : Headers)
        headers.push_back(&h);
    return headers;
}()),
    [](const ::testing::TestParamInfo<const TextHeader *> &info) {
        return QFileInfo(QString::fromUtf8(info.param->path)).baseName().toStdString();
    });

// A new …Sql.h, or an SQL constant in any other header, is listed with the others.
TEST(SqlTextHeaders, EveryHeaderWithSqlConstantsHasAList)
{
    std::set<QString> listed;
    for (const TextHeader &h : Headers)
        listed.insert(QString::fromUtf8(h.path));
    const QDir root(QDir::cleanPath(test::sourcePath(QStringLiteral("."))));
    int seen = 0;
    for (const char *folder : {"program", "library"}) {
        QDirIterator it(test::sourcePath(QString::fromUtf8(folder)), {QStringLiteral("*.h")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = root.relativeFilePath(file);
            ++seen;
            if (listed.count(relative))
                continue;
            EXPECT_FALSE(relative.endsWith(QStringLiteral("Sql.h"))) << relative.toStdString() << " has no list here";
            for (const Declaration &d : declarations(sourceText(relative)))
                EXPECT_FALSE(d.sqlLooking && !d.notSql)
                    << d.name.toStdString() << " of " << relative.toStdString() << " is SQL but listed nowhere";
        }
    }
    EXPECT_GT(seen, 50);
}
