#pragma once

// Each program test gets a shop database of its own in a temporary program folder, the
// recording platform pointing at that folder, and a program state that starts empty.

#include "Engine.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace kovra::test {

class ProgramTest : public ::testing::Test {
protected:
    // On the server, the shop is a schema of the test server that Setting.ini names ([Main]
    // Server), with the day's maintenance recorded as done (its dump takes a whole database); a
    // file stands in when no server is given, and onServerWithoutOne() tells so.
    explicit ProgramTest(Backend backend = Backend::File);
    ~ProgramTest() override;

    bool onServer() const { return m_backend == Backend::Server; }
    bool onServerWithoutOne() const { return m_backend == Backend::Server && shop.backend() == Backend::File; }

    QString programFolder() const { return shop.folder(); }
    QString databasePath() const { return shop.path(); }

    // A user with a password stored as given and the permissions given (each granted).
    void addUser(
        qint32 number, const QString &name, const QString &storedPassword, std::initializer_list<int> powers = {});
    void setPower(qint32 user, int power, bool granted);
    // A connection of its own to the shop file, as another program would open it.
    std::unique_ptr<Connection> openShop() const { return shop.openAnother(); }
    QString readText(const QString &sql, const QVariantList &params = {}) const;
    void writeSetting(const QString &section, const QString &key, const QString &value) const;
    // Closes the fixture's own connection, so that only the program holds the file.
    void releaseShop() { shop.connection().close(); }

    // Runs the start-up as the program does.
    bool startProgram();
    // A fresh start of the program (when one is running) and a login through its screen, typed as
    // the operator types it; true when the main window came up.
    bool logIn(const QString &number, const QString &password);

    ScopedRecordingPlatform desktop;
    Backend m_backend;
    TestDatabase shop;
};

// A program test on both backends: TEST_P over a fixture derived from it, and
// KOVRA_ON_BOTH_BACKENDS(Suite). The server half reports itself skipped when no server is given.
class BackendProgramTest : public ProgramTest, public ::testing::WithParamInterface<Backend> {
protected:
    BackendProgramTest()
        : ProgramTest(GetParam())
    {
    }
    void SetUp() override
    {
        if (onServerWithoutOne())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
    }
};

QString u(const char *utf8);

} // namespace kovra::test
