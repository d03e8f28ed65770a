#pragma once

// A fresh copy of a new shop database per test (made once per process, then copied), with the
// library-wide connection set to it.

#include "CPublic.h"
#include "Engine.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "shop_file/ShopDatabase.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kovra::test {

// The reading helpers of a shop's tests, over db.
class ShopQueries {
protected:
    // Every row of a query, each value by the value-to-text rule.
    std::vector<QStringList> rows(const QString &sql, const QVariantList &params = {});

    // The named columns of every row of a query that selects more, ordered by the first of them
    // (as a number), for queries whose own order leaves ties.
    std::vector<QStringList> pick(const QString &sql, const QStringList &names);

    QString scalar(const QString &sql, const QVariantList &params = {});

    QStringList columns(const QString &source);

    // The stored definitions of all views, to compare before and after.
    std::vector<QStringList> viewDefinitions();

    std::unique_ptr<Connection> db;
};

class ShopFixture : public ::testing::Test, public ShopQueries {
public:
    // The database createShopDatabase makes, made once for the whole test binary.
    static QString templateDatabase();

protected:
    void SetUp() override;
    void TearDown() override;

    // Where the shop lives: a file, unless a fixture over both backends (OnBothBackends) says the
    // server. On the server `path` is empty, and a derived SetUp returns when IsSkipped().
    virtual Backend shopBackend() const { return Backend::File; }
    bool onServer() const { return shopBackend() == Backend::Server; }

    QTemporaryDir m_dir;
    QString path;
    CPublic pub;
    // The library's connection is the test's database from SetUp to TearDown.
    std::optional<ScopedLibraryShop> m_library;
    // The shop on the server, when there.
    std::unique_ptr<ServerSchema> m_serverSchema;
};

// A shop fixture over both backends: TEST_P(Suite, …) over OnBothBackends<Fixture> and
// KOVRA_ON_BOTH_BACKENDS(Suite); the server half reports itself skipped when no server is given.
template <class Fixture> class OnBothBackends : public Fixture, public ::testing::WithParamInterface<Backend> {
protected:
    Backend shopBackend() const override { return this->GetParam(); }
};

// A new shop on a backend: a copy of the template file, or one that createServerShop makes on the
// test server in a schema of its own (dropped at the end).
class BackendShop {
public:
    explicit BackendShop(Backend backend);
    std::unique_ptr<Connection> open() const;
    // The file's folder (File); the connection string into the shop's schema (Server).
    QString folder() const { return m_dir.path(); }
    QString connectionString() const { return m_schema ? m_schema->connectionString() : QString(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ServerSchema> m_schema;
};

// A shop test on both backends (see BackendFixture): db is a new shop there and the library's
// connection from SetUp to TearDown.
template <typename Param> class BackendShopFixture : public BackendFixture<Param>, public ShopQueries {
protected:
    void SetUp() override
    {
        BackendFixture<Param>::SetUp();
        if (this->IsSkipped())
            return;
        m_shop.emplace(this->backend());
        db = m_shop->open();
        m_library.emplace(db.get());
    }
    void TearDown() override
    {
        m_library.reset();
        if (db)
            db->close();
        db.reset();
        m_shop.reset();
    }

    CPublic pub;
    std::optional<BackendShop> m_shop;
    std::optional<ScopedLibraryShop> m_library;
};

} // namespace kovra::test
