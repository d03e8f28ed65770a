#pragma once

// A fresh database made from data/schema.sql in its own temporary folder, open for the test.

#include "Engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kovra::test {

// The statements of a script in the source tree (data/, tests/fixtures/), split as runScript does.
QStringList scriptStatements(const QString &relativeToSource);

// The ten views of a new shop, as tests/fixtures/ten_views.sql holds them.
inline const QString TenViewsScript = QStringLiteral("tests/fixtures/ten_views.sql");

class TestDatabase {
public:
    // Makes <temp>/kovraDB.mdb from data/schema.sql and opens it.
    TestDatabase();
    ~TestDatabase();

    Connection &connection() { return *m_connection; }
    Connection *operator->() { return m_connection.get(); }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // A second connection to the same file, as another copy of the program would open it.
    std::unique_ptr<Connection> openAnother() const;

    // Runs a script of Jet statements split as the set-up tools split the files of data/.
    void runScript(const QString &script);
    void runScriptFile(const QString &relativeToSource);

    static QString schemaSql();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
};

} // namespace kovra::test
