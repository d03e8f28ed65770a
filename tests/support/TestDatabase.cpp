#include "TestDatabase.h"

#include "TestSupport.h"
#include "shop_file/ShopDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <optional>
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

QString testServerConnectionString()
{
    return qEnvironmentVariable("KOVRA_TEST_SERVER").trimmed();
}

TestDatabase::TestDatabase(Backend backend)
    : m_backend(backend)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    if (backend == Backend::File) {
        m_path = m_dir.filePath(QStringLiteral("kovraDB.mdb"));
        createDatabase(m_path, schemaSql());
        m_connection = openDatabase(m_path);
        return;
    }
    m_schema = std::make_unique<ServerSchema>();
    m_connection = m_schema->open();
    installServerFunctions(*m_connection);
    runScript(schemaSql());
    m_path = m_connection->path();
}

TestDatabase::~TestDatabase()
{
    if (m_connection)
        m_connection->close();
}

ServerSchema::ServerSchema()
{
    const QString server = testServerConnectionString();
    if (server.isEmpty())
        throw std::runtime_error("no test server given (KOVRA_TEST_SERVER)");
    m_name = QStringLiteral("kovra_test_%1_%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate64(), 0, 36);
    openServerDatabase(server)->execute(QStringLiteral("CREATE SCHEMA ") + m_name);
    m_connectionString = server + QStringLiteral(" options='-c search_path=") + m_name + QLatin1Char('\'');
}

ServerSchema::~ServerSchema()
{
    try {
        openServerDatabase(testServerConnectionString())
            ->execute(QStringLiteral("DROP SCHEMA ") + m_name + QStringLiteral(" CASCADE"));
    } catch (const EngineError &e) {
        ADD_FAILURE() << "cannot drop the test schema: " << e.what();
    }
}

void refuseRowsWith(Connection &db, const QString &table, const QString &column, int value)
{
    if (db.onServer())
        db.execute(
            QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT 拒绝_%2 CHECK (%3 <> %2)").arg(table).arg(value).arg(column));
    else
        db.execute(QStringLiteral("CREATE TRIGGER 拒绝_%2 BEFORE INSERT ON %1 WHEN NEW.%3 = %2 BEGIN "
                                  "SELECT RAISE(ABORT, '不收'); END")
                       .arg(table)
                       .arg(value)
                       .arg(column));
}

std::unique_ptr<Connection> TestDatabase::openAnother() const
{
    return m_backend == Backend::File ? openDatabase(m_path) : m_schema->open();
}

std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::File ? "File" : "Server";
}

void TestDatabase::runScript(const QString &script)
{
    runStatements(shop_file::splitStatements(script));
}

void TestDatabase::runScriptFiles(const QStringList &relativeToSource)
{
    QStringList statements;
    for (const QString &file : relativeToSource)
        statements += scriptStatements(file);
    runStatements(statements);
}

void TestDatabase::runStatements(const QStringList &statements)
{
    if (m_backend == Backend::File) {
        for (const QString &statement : statements)
            m_connection->execute(statement);
        return;
    }
    // The server makes a view only over what exists; the views and saved queries of a shop name
    // each other, so a view that names one still to come is made on a later round.
    QStringList pending = statements;
    for (;;) {
        QStringList later;
        std::optional<EngineError> missing;
        for (const QString &statement : pending) {
            try {
                m_connection->execute(statement);
            } catch (const EngineError &e) {
                if (e.code != ErrNoSuchTable)
                    throw;
                later << statement;
                missing = e;
            }
        }
        if (later.isEmpty())
            return;
        if (later.size() == pending.size())
            throw *missing;
        pending = later;
    }
}

void TestDatabase::runScriptFile(const QString &relativeToSource)
{
    runScript(readText(sourcePath(relativeToSource)));
}

} // namespace kovra::test
