/*
 * Checks how the words typed into a filter box become a condition added to an SQL query. A box's
 * tag names the field and its type; FixOpenstr combines that tag, the typed text and the fuzzy
 * switch into a piece starting with " and (", or into nothing. The cases compare these pieces as
 * text first, then append them to queries on the fixture's database and compare the keys that come
 * back. The last test uses a host with several boxes, where MakeOpenstr joins the pieces.
 */
#include "ClsFilterMC.h"
#include "ClsKovraCellExt.h"
#include "FilterGridFixture.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

// With fuzzy on, the text tags give like '%...%'. RLtoN=yes also folds r and l in the typed text
// to n, so lsh is searched as nsh.
const QString NameStr = QStringLiteral("[field]=往来单位名称 [Type]=str [blur]=yes");
const QString NameMnemonic = QStringLiteral("[field]=往来单位名称助记码 [Type]=str [blur]=yes [RLtoN]=yes");
const QString QtyNum = QStringLiteral("[field]=数量 [Type]=num");
const QString DateTag = QStringLiteral("[field]=日期 [Type]=date");
const QString PostedBool = QStringLiteral("[field]=是否上账 [Type]=bool");

struct TagCase {
    const char *tag;
    // A key that the tag lacks is expected as an empty string.
    const char *field, *type, *blur, *rlton;
};

// The blank marker and the yes/no words are the simplified-Chinese string table's.
class WithStrings {
protected:
    // recording is a member, so it exists before this body runs and the strings are reloaded under
    // it.
    WithStrings() { reloadLibStrings(); }
    ScopedRecordingPlatform recording;
};

class TagParsing : public ::testing::TestWithParam<TagCase> { };

TEST_P(TagParsing, ReadsTheFourKeys)
{
    const TagCase &c = GetParam();
    const FastFilterTagInfo info = ClsFilterMC().GetInfoFromFastFilterTag(QString::fromUtf8(c.tag));
    EXPECT_EQ(info.field, QString::fromUtf8(c.field));
    EXPECT_EQ(info.Type, QString::fromUtf8(c.type));
    EXPECT_EQ(info.blur, QString::fromUtf8(c.blur));
    EXPECT_EQ(info.RLtoN, QString::fromUtf8(c.rlton));
}

// The junk case shows the trimming: text before the first key is dropped and the blanks around a
// value go, but the blank inside "a b" stays.
INSTANTIATE_TEST_SUITE_P(Tags, TagParsing,
    ::testing::Values(TagCase {"[field]=往来单位名称 [Type]=str [blur]=yes", "往来单位名称", "str", "yes", ""},
        TagCase {
            "[field]=往来单位名称助记码 [Type]=str [blur]=yes [RLtoN]=yes", "往来单位名称助记码", "str", "yes", "yes"},
        TagCase {"[field]=数量 [Type]=num", "数量", "num", "", ""},
        TagCase {"[TYPE]=str [Field]=x", "", "", "", ""}, // keys are case-sensitive
        TagCase {"[field]=a [field]=b", "b", "", "", ""}, // the later key wins
        TagCase {"junk[field]=  a b  [Type]=date", "a b", "date", "", ""}, TagCase {"no keys at all", "", "", "", ""},
        TagCase {"", "", "", "", ""}));

TEST(FilterTextCleaning, RemovesQuotesBracketsAndControlCharactersButTab)
{
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QStringLiteral("[a]'b")), QStringLiteral("ab"));
    // The input mixes a NUL, line breaks, ESC, DEL and a C1 control around x and y; only the two
    // letters stay.
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QString(QChar(0)) + QStringLiteral("x\r\n\x1b\x7f") + QChar(0x85) + u'y'),
        QStringLiteral("xy"));
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QStringLiteral("a\tb ｃ")), QStringLiteral("a\tb ｃ"));
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QString()), QString());
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QStringLiteral("'''")), QString());
    // % and _ survive the cleaning, so a typed one still works as a wildcard inside like.
    EXPECT_EQ(ClsFilterMC::FilCmdStr(QStringLiteral("a%_-;\"#b")), QStringLiteral("a%_-;\"#b"));
    // Capital R and small l both become a small n; the o stays.
    EXPECT_EQ(ClsFilterMC::ReplaceRLtoN(QStringLiteral("Roll")), QStringLiteral("nonn"));
    EXPECT_EQ(ClsFilterMC::ReplaceRLtoN(QStringLiteral("李lsh")), QStringLiteral("李nsh"));
}

struct RewriteCase {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *text;
    QString tag;
    bool fuzzy;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const RewriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class Rewriting : public ::testing::TestWithParam<RewriteCase>, protected WithStrings { };

// The leading blank and the word and belong to the result, because it is appended straight after
// an existing where clause.
TEST_P(Rewriting, GivesTheAddition)
{
    const RewriteCase &c = GetParam();
    // In a number field a dash alone means below zero, an attached one is a minus sign, and
    // 1,000.50 is written back as 1000.5. A bool field takes only the exact text 是 or 否, so a
    // repeated word or a leading blank gives nothing.
    EXPECT_EQ(ClsFilterMC().FixOpenstr(QString::fromUtf8(c.text), c.tag, c.fuzzy), QString::fromUtf8(c.expected));
}

// A plain word is joined to the one before it with or; a word with a leading dash turns into not
// like and is joined with and. The first word has no joiner, so "五金 -批发" gives A and not B, while
// "-批发 五金" gives not B or A. Words that do not fit a number field are skipped. If no condition is
// left the result is empty, since an empty pair of brackets would not be valid SQL.
INSTANTIATE_TEST_SUITE_P(Table, Rewriting,
    ::testing::Values(RewriteCase {"one_word", "五金", NameStr, true, " and ([往来单位名称] like '%五金%')"},
        RewriteCase {"two_words_or", "五金 建材", NameStr, true,
            " and ([往来单位名称] like '%五金%' or [往来单位名称] like '%建材%')"},
        RewriteCase {"negated_and", "五金 -批发", NameStr, true,
            " and ([往来单位名称] like '%五金%' and [往来单位名称] not like '%批发%')"},
        RewriteCase {"negated_first", "-批发 五金", NameStr, true,
            " and ([往来单位名称] not like '%批发%' or [往来单位名称] like '%五金%')"},
        RewriteCase {"blank_marker", "(空白)", NameStr, true, " and (([往来单位名称] = '' or [往来单位名称] is null))"},
        RewriteCase {"fuzzy_off", "五金", NameStr, false, " and ([往来单位名称] like '五金')"},
        RewriteCase {"lone_dash_text", "-", NameStr, true, ""}, RewriteCase {"empty", "", NameStr, true, ""},
        RewriteCase {"blanks_only", "   ", NameStr, true, ""},
        RewriteCase {"several_blanks", "  五金   建材 ", NameStr, true,
            " and ([往来单位名称] like '%五金%' or [往来单位名称] like '%建材%')"},
        RewriteCase {"dashes_removed", "-a-b", NameStr, true, " and ([往来单位名称] not like '%ab%')"},
        RewriteCase {"typed_wildcards_kept", "5%_", NameStr, true, " and ([往来单位名称] like '%5%_%')"},
        RewriteCase {"quote_doubled", "a'b", NameStr, true, " and ([往来单位名称] like '%a''b%')"},
        RewriteCase {"mnemonic", "lsh", NameMnemonic, true, " and ([往来单位名称助记码] like '%nsh%')"},
        RewriteCase {"numbers_or", "5 10", QtyNum, true, " and ([数量] = 5 or [数量] = 10)"},
        RewriteCase {"dash_less_than_zero", "- 5", QtyNum, true, " and ([数量] < 0 or [数量] = 5)"},
        RewriteCase {"non_number_skipped", "abc 5", QtyNum, true, " and ([数量] = 5)"},
        RewriteCase {"written_as_number", "1,000.50 -2", QtyNum, true, " and ([数量] = 1000.5 or [数量] = -2)"},
        RewriteCase {"no_number", "abc 1=1", QtyNum, true, ""},
        RewriteCase {"date", "2012-05-22", DateTag, true, " and (DateDiff('d', [日期], #2012-05-22 00:00:00#) = 0)"},
        RewriteCase {"date_with_time", "2012-05-22 10:30:00", DateTag, true,
            " and (DateDiff('d', [日期], #2012-05-22 10:30:00#) = 0)"},
        RewriteCase {"not_a_date", "昨天", DateTag, true, ""},
        RewriteCase {"yes", "是", PostedBool, true, " and ([是否上账] = -1)"},
        RewriteCase {"no", "否", PostedBool, true, " and ([是否上账] = 0)"},
        RewriteCase {"yes_twice", "是 是", PostedBool, true, ""},
        RewriteCase {"yes_with_blank", " 是", PostedBool, true, ""},
        RewriteCase {"unknown_type", "5", QStringLiteral("[field]=数量 [Type]=int"), true, ""},
        RewriteCase {"wrong_case_key", "五金", QStringLiteral("[field]=往来单位名称 [TYPE]=str"), true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The worked examples, run on the database: which partners and ledger rows each addition leaves.
struct NarrowCase {
    const char *name;
    const char *text;
    QString tag;
    bool fuzzy;
    // Only compared with 往来单位信息; another name selects the ledger 流水清单.
    const char *table;
    const char *expected; // the keys left, comma-separated
};

void PrintTo(const NarrowCase &c, std::ostream *os)
{
    *os << c.name;
}

// FilterGridTest is already a fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Narrowing : public FilterGridTest, public ::testing::WithParamInterface<NarrowCase> { };

TEST_P(Narrowing, LeavesTheRowsTheWordsAskFor)
{
    const NarrowCase &c = GetParam();
    // The QByteArray makes this compare the characters; two char pointers would compare addresses.
    const bool partners = QByteArray(c.table) == "往来单位信息";
    // The where 1=1 lets the addition start with and, and keeps the query valid when the addition
    // is empty: not_date adds nothing and gets all six rows back.
    const QString sql = (partners ? QStringLiteral("select 往来单位编号 from 往来单位信息 where 1=1 ")
                                  : QStringLiteral("select 编号 from 流水清单 where 1=1 "))
        + ClsFilterMC().FixOpenstr(QString::fromUtf8(c.text), c.tag, c.fuzzy)
        + (partners ? QStringLiteral(" ORDER BY 往来单位编号") : QStringLiteral(" ORDER BY 编号"));
    EXPECT_EQ(column(sql).join(u','), QString::fromUtf8(c.expected)) << sql.toStdString();
}

// Partners 5 and 6 both count as blank, but 5 has an empty name and 6 a null one. A not like is
// true for the empty text and Null for the null, so not_then_or returns 5 and not 6. It also
// returns 7, which and_not leaves out, because matching 五金 is enough on the right of the or.
// same_day_time finds the same rows as same_day, since DateDiff with 'd' counts whole days.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Narrowing,
    ::testing::Values(NarrowCase {"contains", "五金", NameStr, true, "往来单位信息", "1,2,7"},
        NarrowCase {"either_word", "五金 建材", NameStr, true, "往来单位信息", "1,2,3,7"},
        NarrowCase {"and_not", "五金 -批发", NameStr, true, "往来单位信息", "1,2"},
        NarrowCase {"not_then_or", "-批发 五金", NameStr, true, "往来单位信息", "1,2,4,5,7,8"},
        // AND binds before OR: (not 批发 and not 五金) or 建材; a null name matches neither
        NarrowCase {"runs", "-批发 -五金 建材", NameStr, true, "往来单位信息", "1,3,4,5,8"},
        NarrowCase {"blank", "(空白)", NameStr, true, "往来单位信息", "5,6"},
        NarrowCase {"whole_text", "五金", NameStr, false, "往来单位信息", ""},
        NarrowCase {"whole_text_match", "城南五金店", NameStr, false, "往来单位信息", "2"},
        NarrowCase {"mnemonic", "lsh", NameMnemonic, true, "往来单位信息", "4"},
        NarrowCase {"case_insensitive", "hardware", NameStr, true, "往来单位信息", "8"},
        NarrowCase {"typed_percent", "100%", NameStr, true, "往来单位信息", "8"},
        NarrowCase {"numbers", "5 10", QtyNum, true, "流水清单", "1,2"},
        NarrowCase {"below_zero_or", "- 5", QtyNum, true, "流水清单", "1,3,6"},
        NarrowCase {"skips_words", "abc 5", QtyNum, true, "流水清单", "1"},
        NarrowCase {"fraction", ".25", QtyNum, true, "流水清单", "4"},
        NarrowCase {"same_day", "2012-05-22", DateTag, true, "流水清单", "1,2"},
        NarrowCase {"same_day_time", "2012-05-22 23:00", DateTag, true, "流水清单", "1,2"},
        NarrowCase {"not_date", "昨天", DateTag, true, "流水清单", "1,2,3,4,5,6"},
        NarrowCase {"posted", "是", PostedBool, true, "流水清单", "1,2,5,6"},
        NarrowCase {"unposted", "否", PostedBool, true, "流水清单", "3,4"},
        NarrowCase {"bool_twice", "是 是", PostedBool, true, "流水清单", "1,2,3,4,5,6"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilterGridTest, MakeOpenstrJoinsTheVisibleBoxesOnly)
{
    TestHost host;
    // The number given is the last column's index, so there are four columns, 0 to 3.
    host.grid->SetCols(3);
    host.grid->SetHideCols(1); // column 3 is hidden
    // Adds boxes 1 to 3; box 0, used below, must already be there.
    for (int i = 1; i <= 3; ++i)
        host.addFastFilter(i);
    // Box 3 has a complete tag and a number, so only its hidden column keeps it out of the result.
    const QString tags[] = {NameStr, QStringLiteral(""), QtyNum, QStringLiteral("[field]=单价 [Type]=num")};
    const char *texts[] = {"五金", "ignored", "5", "7"};
    for (int i = 0; i <= 3; ++i) {
        setFastFilterTag(host.boxes[std::size_t(i)], tags[i]);
        host.boxes[std::size_t(i)]->setText(QString::fromUtf8(texts[i]));
    }
    ClsKovraCellExt ext;
    EXPECT_EQ(ext.MakeOpenstr(host, host.grid->GetCols()),
        QStringLiteral(" and ([往来单位名称] like '%五金%') and ([数量] = 5)"));
    // Building the condition must not change what was typed, even in a box that added nothing.
    EXPECT_EQ(host.boxes[1]->Text(), QStringLiteral("ignored"));

    // Without fuzzy the text is matched whole, while the number condition stays the same.
    host.fuzzy->setChecked(false);
    EXPECT_EQ(ext.MakeOpenstr(host, host.grid->GetCols()),
        QStringLiteral(" and ([往来单位名称] like '五金') and ([数量] = 5)"));

    // With no text in the boxes the addition is empty, so a query it is appended to stays
    // unfiltered.
    for (UTextbox *box : host.boxes)
        box->setText(QString());
    EXPECT_EQ(ext.MakeOpenstr(host, host.grid->GetCols()), QString());
}

} // namespace
