// Typed words meet SQL only in the quick filter: hostile texts typed into every kind of box must
// list the rows the rule asks for (or be reported as a query error), and change no data.
#include "Currency.h"
#include "FilterFuzzBody.h"
#include "FilterGridFixture.h"
#include "FilterMC.h"
#include "TextRules.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace kovra;
using namespace kovra::test;

namespace {

const QString LedgerColumns = QStringLiteral("select 编号, 单据编号, 数量, 日期, 是否上账 from 流水清单 ");

// Jet's LIKE: % any run, _ one character, every cased letter without its case (full-width Latin,
// accented Latin, Greek, Cyrillic as well as ASCII).
bool likeMatch(QStringView pattern, QStringView text)
{
    auto folded = [](QStringView s) {
        QList<uint> out = s.toUcs4();
        for (uint &c : out)
            c = QChar::toCaseFolded(char32_t(c));
        return out;
    };
    const QList<uint> p = folded(pattern), t = folded(text);
    // can[j]: the pattern read so far matches the first j characters of the text.
    std::vector<char> can(std::size_t(t.size()) + 1, 0), next(can.size());
    can[0] = 1;
    for (uint c : p) {
        std::fill(next.begin(), next.end(), 0);
        if (c == u'%') {
            char reached = 0;
            for (std::size_t j = 0; j < can.size(); ++j)
                next[j] = reached = reached || can[j];
        } else {
            for (std::size_t j = 1; j < can.size(); ++j)
                next[j] = can[j - 1] && (c == u'_' || c == t[qsizetype(j - 1)]);
        }
        std::swap(can, next);
    }
    return can.back();
}

struct LedgerRow {
    QString id;
    std::optional<QString> doc;
    Currency qty;
    std::optional<QDate> date;
    bool posted = false;
};

// The rewriting rule, evaluated on the rows themselves: an OR of runs of AND-ed conditions.
bool ruleKeeps(int boxType, const QString &typed, const LedgerRow &row)
{
    const LibStringTable &s = LibStrings();
    if (boxType == 2) {
        const auto date = parseDateText(typed);
        return !date || (row.date && *row.date == date->date());
    }
    if (boxType == 3) {
        if (typed == s.StrTure)
            return row.posted;
        if (typed == s.StrFalse)
            return !row.posted;
        return true;
    }
    bool any = false, result = false, run = false;
    for (const QString &word : typed.trimmed().split(u' ')) {
        std::optional<bool> value;
        bool isAnd = false;
        if (boxType == 0) {
            if (word.isEmpty() || word == u"-")
                continue;
            if (word.startsWith(u'-')) {
                QString w = word;
                w.remove(u'-');
                value = row.doc && !likeMatch(QString(u'%' + w + u'%'), *row.doc);
                isAnd = true;
            } else if (word == s.StrEmpty) {
                value = !row.doc || row.doc->isEmpty();
            } else {
                value = row.doc && likeMatch(QString(u'%' + word + u'%'), *row.doc);
            }
        } else {
            if (IsStringNumeric(word)) {
                value = row.qty == *Currency::parse(word);
            } else if (word == u"-") {
                value = row.qty.isNegative();
                isAnd = true;
            } else {
                continue;
            }
        }
        if (!any) {
            run = *value;
        } else if (isAnd) {
            run = run && *value;
        } else {
            result = result || run;
            run = *value;
        }
        any = true;
    }
    return !any || result || run;
}

const char *const HostileTexts[] = {
    "'",
    "''",
    "' or 1=1",
    "' or '1'='1",
    "x' or 'x'='x",
    "1 or 1=1",
    "5) or (1=1",
    "5; delete from 流水清单",
    "'; drop table 流水清单; --",
    "--",
    "a -- b",
    "/* x */",
    "[",
    "]",
    "[a-z]",
    "]]]",
    "%",
    "_",
    "%%%_",
    "O'Brien",
    "\"",
    "\" or \"\"=\"",
    "#",
    "#2012-05-22#",
    "2012-05-22' or '1'='1",
    "2012-05-22",
    ";",
    "(",
    ")",
    "-",
    "- -",
    "-'",
    "5",
    "- 5",
    "1e3",
    "0x10",
    "是",
    "否",
    "是'",
    "(空白)",
    "\t\n\r",
    "\x01\x02\x1b",
    ("a\x7f"
     "b"), // split so that the escape ends before the b
    "中文 字符 '检索'",
    "ｆｕｌｌ",
    "ａＢｃ -ＦＵＬＬ",
    "äPFEL",
    "ΩΜΈΓΑ",
    "пРИВЕТ",
    "_ｂｃ",
    "城南 -A",
    "\\",
    "\\'",
    "True",
    "null",
    "a and 1=2",
};

class QuickFilterSafety : public FilterGridFixture<BackendTest> {
protected:
    QuickFilterSafety()
    {
        // Ledger texts that hostile words could match or break.
        const char *docs[] = {"O'Brien", "100%", "a_b", "x--y", "[z]", "中文字符", "\"q\"", "", "Ｆｕｌｌ", "ａｂｃ",
            "Äpfel", "Ωμέγα", "Привет"};
        for (const char *doc : docs)
            db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 日期, 数量, 是否上账) VALUES "
                                       "(9, ?, #2012-05-22 12:00:00#, -1.5, -1)"),
                {QString::fromUtf8(doc)});
        auto rs = db->openRecordset(LedgerColumns + QStringLiteral("order by 编号"));
        while (!rs->EOF()) {
            LedgerRow row;
            row.id = rs->text(0);
            if (rs->value(1).isValid())
                row.doc = rs->value(1).toString();
            row.qty = rs->value(2).value<Currency>();
            if (rs->value(3).isValid())
                row.date = rs->value(3).toDateTime().date();
            row.posted = rs->value(4).toBool();
            rows.push_back(row);
            rs->MoveNext();
        }
    }
    std::vector<LedgerRow> rows;
};
KOVRA_ON_BOTH_BACKENDS(QuickFilterSafety);

TEST_P(QuickFilterSafety, HostileTextsInEveryKindOfBoxListWhatTheRuleSays)
{
    const QString before = allData();
    FilterMC fmc;
    QObject::connect(
        &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
        [](QString &Openstr, int &) { Openstr = LedgerColumns + QStringLiteral("where 1=2"); }, Qt::DirectConnection);
    QObject::connect(
        &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
        [&](QString &Openstr) {
            Openstr = LedgerColumns + QStringLiteral("where 1=1 ")
                + ClsKovraCellExt().MakeOpenstr(fmc, fmc.MC()->GetCols()) + QStringLiteral(" ORDER BY 编号");
        },
        Qt::DirectConnection);
    fmc.Load(false);
    ASSERT_EQ(fmc.fastFilterCount(), 5);

    QStringList texts;
    for (const char *t : HostileTexts)
        texts << QString::fromUtf8(t);
    texts << QString(5000, u'\'') << QString(20000, u'%') + u'x' << QString(3000, u'a') + QStringLiteral("' or 1=1")
          << QString(QChar(0)) + QStringLiteral("x");

    int reported = 0;
    for (int box = 1; box <= 4; ++box) { // 单据编号 text, 数量 number, 日期 date, 是否上账 yes/no
        for (const QString &typed : texts) {
            fmc.ClearFastFilter();
            fmc.FastFilter(box)->setText(typed);
            const QString shown = fmc.FastFilter(box)->Text();
            ASSERT_FALSE(shown.contains(u'\'') || shown.contains(u'[') || shown.contains(u']'));
            recording.clearMessages();
            fmc.RefreshMC();
            const std::string context = "box " + std::to_string(box) + ": " + typed.left(60).toStdString();
            if (!recording.messages.empty()) {
                ADD_FAILURE() << context << ": " << recording.messages[0].text.toStdString();
                ++reported;
                continue;
            }
            QStringList expected;
            for (const LedgerRow &row : rows)
                if (ruleKeeps(box - 1, shown, row))
                    expected << row.id;
            QStringList listed;
            for (int r = 1; r <= fmc.MC()->GetRows(); ++r)
                listed << fmc.MC()->GetTextByCell(r, 0);
            EXPECT_EQ(listed, expected) << context;
        }
    }
    // The cleaning drops NUL and the other control characters, so no text reaches the engine that
    // it cannot read to its end.
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(allData(), before);
}

TEST_P(QuickFilterSafety, RewritingOfRandomTextsAlwaysGivesOneSelect)
{
    const QString before = allData();
    const long ledgerRows = long(rows.size());
    TestHost host;
    host.grid->SetCols(4);
    for (int i = 0; i < 5; ++i)
        setFastFilterTag(host.addFastFilter(i), fuzzTags()[i]);

    const QStringList pieces {"'", "\"", "[", "]", "%", "_", "-", "--", ";", " ", "  ", "or", "and", "1=1", "#", "(",
        ")", "*", "/*", "*/", "\\", "是", "否", "(空白)", "2012-05-22", "12:30", "5", ".", ",", "e3", "-1",
        "drop table 流水清单", "delete from 流水清单", "union select 1,2,3,4,5", "\n", "\t", QString(QChar(0)),
        QString(QChar(0xD800)), "中文", "O'Brien", "x"};
    std::mt19937 random(20240315);
    FuzzOutcome outcome;
    for (int n = 0; n < 1500; ++n) {
        QString text;
        const int count = int(random() % 8);
        for (int k = 0; k < count; ++k)
            text += pieces[int(random() % pieces.size())];
        ASSERT_NO_THROW(fuzzOneText(db.connection(), host, text, true, ledgerRows, outcome)) << text.toStdString();
        // Whatever the text holds, the rows listed are the ones the rule keeps (quotes and all
        // taken literally); the engine may only refuse a text it cannot read to its end.
        const int boxTypeOfTag[] = {0, 0, 1, 2, 3};
        for (int t = 0; t < 5; ++t) {
            const QString typed = t == 1 ? ClsFilterMC::ReplaceRLtoN(text) : text;
            QStringList listed;
            try {
                listed = column(FuzzSelect + ClsFilterMC().FixOpenstr(text, fuzzTags()[t], true) + FuzzOrder);
            } catch (const EngineError &) {
                EXPECT_TRUE(text.contains(QChar(0)) || text.contains(QChar(0xD800))) << text.toStdString();
                continue;
            }
            QStringList expected;
            for (const LedgerRow &row : rows)
                if (ruleKeeps(boxTypeOfTag[t], typed, row))
                    expected << row.id;
            ASSERT_EQ(listed, expected) << "tag " << t << ": " << text.toStdString();
        }
    }
    EXPECT_GT(outcome.opened, 0);
    EXPECT_EQ(allData(), before);
}

} // namespace
