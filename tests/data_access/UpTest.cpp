#include "CPublic.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kovra;

namespace {

struct UpCase {
    int language;
    const char *amount;
    const char *capitals;
    const char *absolute; // what the caller's variable holds afterwards
};

// Installs a platform of one language and fills the string table for it, and the default table
// again afterwards.
class LanguageScope {
public:
    explicit LanguageScope(int language)
    {
        m_platform.languageId = language;
        // The language has to be set first: the table is filled for the platform's language at the
        // time of this call.
        reloadLibStrings();
    }
    ~LanguageScope()
    {
        // The destructor's body runs before m_platform is destroyed, so this reload still sees the
        // language set here.
        m_platform.languageId = LangSimplifiedChinese;
        reloadLibStrings();
    }

private:
    ScopedRecordingPlatform m_platform;
};

} // namespace

class UpTest : public ::testing::TestWithParam<UpCase> { };

TEST_P(UpTest, WritesTheAmountInCapitals)
{
    const UpCase &c = GetParam();
    LanguageScope language(c.language);
    CPublic pub;
    // Up works on the caller's variable, so the case needs a named string: " -1,200.50 " is left
    // as "1200.5", the sign living on only in the returned words.
    QString dxs = QString::fromUtf8(c.amount);
    EXPECT_EQ(pub.Up(dxs), QString::fromUtf8(c.capitals)) << c.amount;
    EXPECT_EQ(dxs, QString::fromUtf8(c.absolute)) << c.amount;
}

constexpr int Zh = LangSimplifiedChinese;
constexpr int Tw = LangTraditionalChinese;
// The cases of this language expect an empty result, even for 0, yet "-12.5" still leaves "12.5"
// in the variable.
constexpr int En = 1033;

INSTANTIATE_TEST_SUITE_P(Amounts, UpTest,
    ::testing::Values(UpCase {Zh, "100", "壹佰元整", "100"}, UpCase {Zh, "1005", "壹仟零伍元整", "1005"},
        UpCase {Zh, "100000", "壹拾万元整", "100000"}, UpCase {Zh, "1000001", "壹佰万零壹元整", "1000001"},
        UpCase {Zh, "100000000", "壹亿万元整", "100000000"},
        UpCase {Zh, "120030405", "壹亿贰仟零叁万零肆佰零伍元整", "120030405"},
        UpCase {Zh, "10.5", "壹拾元伍角整", "10.5"}, UpCase {Zh, "12.34", "壹拾贰元叁角肆分整", "12.34"},
        UpCase {Zh, "12.05", "壹拾贰元伍分整", "12.05"}, UpCase {Zh, "12.345", "壹拾贰元叁角肆分整", "12.345"},
        UpCase {Zh, "0.6", "元陆角整", "0.6"}, UpCase {Zh, "0.3", "元叁角整", "0.3"},
        UpCase {Zh, "0.05", "元伍分整", "0.05"}, UpCase {Zh, "0", "零元整", "0"}, UpCase {Zh, "0.00", "零元整", "0.00"},
        UpCase {Zh, "", "", ""}, UpCase {Zh, "  ", "", "  "}, UpCase {Zh, "-12", "负壹拾贰元整", "12"},
        UpCase {Zh, " -1,200.50 ", "负壹仟贰佰元伍角整", "1200.5"}, UpCase {Zh, "10", "壹拾元整", "10"},
        UpCase {Zh, "20010", "贰万零壹拾元整", "20010"}, UpCase {Tw, "3", "三元整", "3"},
        UpCase {Tw, "-10000", "負壹萬元整", "10000"}, UpCase {Tw, "0", "零元整", "0"}, UpCase {En, "3", "叁元整", "3"},
        // Another language writes the simplified capitals.
        UpCase {En, "-12.5", "负壹拾贰元伍角整", "12.5"}, UpCase {En, "0", "零元整", "0"},
        // Above 亿 the digits take 拾, 佰, 仟 and 万, also with a fraction.
        UpCase {Zh, "999999999", "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整", "999999999"},
        UpCase {Zh, "1000000000", "壹拾亿万元整", "1000000000"},
        UpCase {Zh, "10000000000", "壹佰亿万元整", "10000000000"},
        UpCase {Zh, "1000000000.5", "壹拾亿万元伍角整", "1000000000.5"},
        UpCase {Zh, "1020000000000", "壹万零贰佰亿万元整", "1020000000000"},
        UpCase {
            Zh, "1234567890123.45", "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分整", "1234567890123.45"},
        UpCase {Zh, "9999999999999.99", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整",
            "9999999999999.99"},
        UpCase {Zh, "-2000000000", "负贰拾亿万元整", "2000000000"},
        UpCase {Tw, "30000000000", "三佰億萬元整", "30000000000"}),
    [](const auto &info) {
        return "case" + std::to_string(info.index) + "_lang" + std::to_string(info.param.language);
    });

// An amount of more than thirteen digits is refused as a text that is no number is, rather than
// written with its top digits missing.
TEST(Up, RefusesATextThatIsNoNumberOrTooLarge)
{
    LanguageScope language(LangSimplifiedChinese);
    CPublic pub;
    for (const char *text : {"12元", "10000000000000", "-10000000000000.5", "922337203685477"}) {
        QString dxs = QString::fromUtf8(text);
        EXPECT_THROW(pub.Up(dxs), std::invalid_argument) << text;
        // The negative text keeps its sign here, so a refusal comes before the variable is
        // touched.
        EXPECT_EQ(dxs, QString::fromUtf8(text));
    }
}
