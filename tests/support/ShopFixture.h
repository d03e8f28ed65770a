#pragma once

// A fresh copy of a new shop database per test (made once per process, then copied), with the
// library-wide connection set to it.

#include "CPublic.h"
#include "Engine.h"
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

class ShopFixture : public ::testing::Test {
protected:
    // The database createShopDatabase makes, made once for the whole test binary.
    static QString templateDatabase();

    void SetUp() override;
    void TearDown() override;

    // Every row of a query, each value by the value-to-text rule.
    std::vector<QStringList> rows(const QString &sql, const QVariantList &params = {});

    // The named columns of every row of a query that selects more, ordered by the first of them
    // (as a number), for queries whose own order leaves ties.
    std::vector<QStringList> pick(const QString &sql, const QStringList &names);

    QString scalar(const QString &sql, const QVariantList &params = {});

    QStringList columns(const QString &source);

    // The stored definitions of all views, to compare before and after.
    std::vector<QStringList> viewDefinitions();

    QTemporaryDir m_dir;
    QString path;
    std::unique_ptr<Connection> db;
    CPublic pub;
    // The library's connection is the test's database from SetUp to TearDown.
    std::optional<ScopedLibraryShop> m_library;
};

} // namespace kovra::test
