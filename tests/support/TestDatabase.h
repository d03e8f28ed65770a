#pragma once

// A fresh database made from data/schema.sql in its own temporary folder, open for the test.

#include "Engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <type_traits>

namespace kovra::test {

// The statements of a script in the source tree (data/, tests/fixtures/), split as runScript does.
QStringList scriptStatements(const QString &relativeToSource);

// The ten views of a new shop, as tests/fixtures/ten_views.sql holds them.
inline const QString TenViewsScript = QStringLiteral("tests/fixtures/ten_views.sql");

// Where a test database lives: a file, or a schema of its own on the database server that the
// test command starts (tools/pg-setup.sh).
enum class Backend { File, Server };

inline void PrintTo(Backend backend, std::ostream *os)
{
    *os << (backend == Backend::File ? "File" : "Server");
}

// The libpq connection string of the test server (KOVRA_TEST_SERVER); empty when none is given.
QString testServerConnectionString();

// A schema of its own on the test server (tests run in parallel on one server), dropped with all
// it holds at the end. Throws when no server is given.
class ServerSchema {
public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema &) = delete;
    ServerSchema &operator=(const ServerSchema &) = delete;

    QString name() const { return m_name; }
    // The test server's connection string, working in this schema.
    QString connectionString() const { return m_connectionString; }
    std::unique_ptr<Connection> open() const { return openServerDatabase(m_connectionString); }

private:
    QString m_name;
    QString m_connectionString;
};

// A rule of the database's owner that refuses every new row of `table` whose `column` holds
// `value`, as a write half-way through a save meets it: a trigger in a file, a check on a server.
void refuseRowsWith(Connection &db, const QString &table, const QString &column, int value);

class TestDatabase {
public:
    // Makes <temp>/kovraDB.mdb from data/schema.sql and opens it; on the server, a fresh schema
    // with the same tables (dropped again at the end).
    explicit TestDatabase(Backend backend = Backend::File);
    ~TestDatabase();

    Connection &connection() { return *m_connection; }
    Connection *operator->() { return m_connection.get(); }
    // The file, or what the server connection reports.
    QString path() const { return m_path; }
    Backend backend() const { return m_backend; }
    // The libpq connection string into the test's own schema (server only).
    QString serverConnectionString() const { return m_schema ? m_schema->connectionString() : QString(); }
    QString folder() const { return m_dir.path(); }

    // A second connection to the same database, as another copy of the program would open it.
    std::unique_ptr<Connection> openAnother() const;

    // Runs a script of Jet statements split as the set-up tools split the files of data/.
    void runScript(const QString &script);
    void runScriptFile(const QString &relativeToSource);
    // Several files as one script (on the server, views that name each other across them).
    void runScriptFiles(const QStringList &relativeToSource);

    static QString schemaSql();

private:
    void runStatements(const QStringList &statements);

    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ServerSchema> m_schema;
    std::unique_ptr<Connection> m_connection;
};

// A test run on both backends: TEST_P(Suite, …) over a fixture derived from BackendTest and
// KOVRA_ON_BOTH_BACKENDS(Suite); or, for a table of cases, BackendCaseTest<Case> instantiated over
// ::testing::Combine(BothBackends, cases). The server half reports itself skipped when no server is
// given.
template <typename Param> class BackendFixture : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        if (onServer() && testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
    }
    Backend backend() const
    {
        if constexpr (std::is_same_v<Param, Backend>)
            return this->GetParam();
        else
            return std::get<0>(this->GetParam());
    }
    bool onServer() const { return backend() == Backend::Server; }
    // Made on first use; a file when the server half is skipped, so that a fixture may bind it in
    // its constructor, before SetUp skips the test.
    TestDatabase &database()
    {
        if (!m_database)
            m_database = std::make_unique<TestDatabase>(
                onServer() && testServerConnectionString().isEmpty() ? Backend::File : backend());
        return *m_database;
    }
    const auto &testCase() const requires(!std::is_same_v<Param, Backend>) { return std::get<1>(this->GetParam()); }

private:
    std::unique_ptr<TestDatabase> m_database;
};

using BackendTest = BackendFixture<Backend>;
template <typename Case> using BackendCaseTest = BackendFixture<std::tuple<Backend, Case>>;

inline const auto BothBackends = ::testing::Values(Backend::File, Backend::Server);

std::string backendName(const ::testing::TestParamInfo<Backend> &info);

#define KOVRA_ON_BOTH_BACKENDS(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::kovra::test::BothBackends, ::kovra::test::backendName)

} // namespace kovra::test
