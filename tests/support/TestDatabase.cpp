#include "TestDatabase.h"

#include "TestSupport.h"
#include "shop_file/ShopDatabase.h"

#include <QFile>

#include <stdexcept>

namespace kovra::test {

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList scriptStatements(const QString &relativeToSource)
{
    return shop_file::splitStatements(readText(sourcePath(relativeToSource)));
}

QString TestDatabase::schemaSql()
{
    return readText(sourcePath(QStringLiteral("data/schema.sql")));
}

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    m_path = m_dir.filePath(QStringLiteral("kovraDB.mdb"));
    createDatabase(m_path, schemaSql());
    m_connection = openDatabase(m_path);
}

TestDatabase::~TestDatabase()
{
    if (m_connection)
        m_connection->close();
}

std::unique_ptr<Connection> TestDatabase::openAnother() const
{
    return openDatabase(m_path);
}

void TestDatabase::runScript(const QString &script)
{
    for (const QString &statement : shop_file::splitStatements(script))
        m_connection->execute(statement);
}

void TestDatabase::runScriptFile(const QString &relativeToSource)
{
    runScript(readText(sourcePath(relativeToSource)));
}

} // namespace kovra::test
