#include "ShopFixture.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace kovra::test {

QString ShopFixture::templateDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("template.mdb"));
        shop_file::createShopDatabase(p);
        return p;
    }();
    return path;
}

BackendShop::BackendShop(Backend backend)
{
    if (backend == Backend::File) {
        m_path = m_dir.filePath(QStringLiteral("kovraDB.mdb"));
        if (!QFile::copy(ShopFixture::templateDatabase(), m_path))
            throw std::runtime_error("cannot copy the template shop");
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        return;
    }
    m_schema = std::make_unique<ServerSchema>();
    shop_file::createServerShop(*m_schema->open());
}

std::unique_ptr<Connection> BackendShop::open() const
{
    return m_schema ? m_schema->open() : openDatabase(m_path);
}

void ShopFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    if (onServer()) {
        if (testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
        m_serverSchema = std::make_unique<ServerSchema>();
        db = m_serverSchema->open();
        shop_file::createServerShop(*db);
        m_library.emplace(db.get());
        return;
    }
    path = m_dir.filePath(QStringLiteral("kovraDB.mdb"));
    ASSERT_TRUE(QFile::copy(templateDatabase(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db = openDatabase(path);
    m_library.emplace(db.get());
}

void ShopFixture::TearDown()
{
    m_library.reset();
    if (db) {
        db->close();
    }
    m_serverSchema.reset();
}

std::vector<QStringList> ShopQueries::rows(const QString &sql, const QVariantList &params)
{
    auto rs = db->openRecordset(sql, params);
    std::vector<QStringList> result;
    while (!rs->EOF()) {
        QStringList row;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            row << rs->text(c);
        }
        result.push_back(row);
        rs->MoveNext();
    }
    rs->Close();
    return result;
}

std::vector<QStringList> ShopQueries::pick(const QString &sql, const QStringList &names)
{
    auto rs = db->openRecordset(sql);
    std::vector<QStringList> result;
    while (!rs->EOF()) {
        QStringList row;
        for (const QString &name : names) {
            const int index = rs->fieldIndex(name);
            row << (index < 0 ? QStringLiteral("<no column %1>").arg(name) : rs->text(index));
        }
        result.push_back(row);
        rs->MoveNext();
    }
    rs->Close();
    std::stable_sort(result.begin(), result.end(),
        [](const QStringList &a, const QStringList &b) { return a.value(0).toDouble() < b.value(0).toDouble(); });
    return result;
}

QString ShopQueries::scalar(const QString &sql, const QVariantList &params)
{
    const auto r = rows(sql, params);
    return r.empty() ? QStringLiteral("<no row>") : r.front().value(0);
}

QStringList ShopQueries::columns(const QString &source)
{
    auto rs = db->openRecordset(QStringLiteral("select * from ") + source + QStringLiteral(" where 1=2"));
    QStringList names;
    for (int c = 0; c < rs->fieldCount(); ++c) {
        names << rs->fieldName(c);
    }
    rs->Close();
    return names;
}

std::vector<QStringList> ShopQueries::viewDefinitions()
{
    return rows(db->onServer()
            ? QStringLiteral("select viewname, definition from pg_views where schemaname=current_schema() order by "
                             "viewname")
            : QStringLiteral("select name, sql from sqlite_master where type='view' order by name"));
}

} // namespace kovra::test
