#include "users/PasswordHash.h"

#include <gtest/gtest.h>

namespace kovra {
namespace {

TEST(PasswordHash, HashVerifiesOnlyTheExactPassword)
{
    const QString hash = hashPassword(QStringLiteral("Secret密码1"));
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_TRUE(passwordMatches(QStringLiteral("Secret密码1"), hash));
    EXPECT_FALSE(passwordMatches(QStringLiteral("secret密码1"), hash));
    EXPECT_FALSE(passwordMatches(QString(), hash));
    // Salted: the same password never gives the same stored text twice.
    EXPECT_NE(hashPassword(QStringLiteral("Secret密码1")), hash);
}

TEST(PasswordHash, PlainStoredValuesCompareExactly)
{
    struct Case {
        const char *typed;
        const char *stored;
        bool matches;
    };
    const Case cases[] = {
        {"abc", "abc", true},
        {"ABC", "abc", false},
        {"abc ", "abc", false},
        {"", "", true},
        {"x", "", false},
        {"", "x", false},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(isPasswordHash(QString::fromUtf8(c.stored)));
        EXPECT_EQ(passwordMatches(QString::fromUtf8(c.typed), QString::fromUtf8(c.stored)), c.matches)
            << c.typed << " against " << c.stored;
    }
}

TEST(PasswordHash, DamagedHashMatchesNothing)
{
    QString hash = hashPassword(QStringLiteral("pw"));
    hash.chop(4);
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(passwordMatches(QStringLiteral("pw"), hash));
    EXPECT_FALSE(passwordMatches(hash, hash));
}

} // namespace
} // namespace kovra
