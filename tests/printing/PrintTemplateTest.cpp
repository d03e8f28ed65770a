// Reading print templates: keys, element lines, and the failures that stop the loading.

#include "TemplateFiles.h"

#include "printing/PrintTemplate.h"

#include "RecordingPlatform.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

// Writes template texts to files, loads them with LoadFromInI and checks the PrintTemplate that
// results. Loading reads the page size first, then the optional seal and grid keys, then the
// element lines; a failure ends it with one message that carries an error number and the step
// reached. The tests tell apart values that stop the loading from values that are skipped in
// favour of a default. A parameterised suite covers the stops, and a last test loads the delivered
// template files.
class PrintTemplateTest : public ::testing::Test {
protected:
    // The same tmpl is filled by each call, so a second load in one test also shows what the first
    // one left behind. The empty second argument is the text that takes the place of 参数1 in the
    // Sql key.
    bool load(const QString &text) { return LoadFromInI(files.write(text), QString(), tmpl); }
    QString error(int number, const QString &description, int step) const
    {
        return QString::number(number) + QStringLiteral(":") + description
            + QStringLiteral("\r\nin VARNOK_CN.FrmLoadTemplate.LoadFromInI at line ") + QString::number(step);
    }

    ScopedRecordingPlatform desktop;
    TemplateFiles files;
    PrintTemplate tmpl;
};

TEST_F(PrintTemplateTest, ReadsKeysAndElementsAnywhereInTheFile)
{
    // The first label stands before any section and the other elements follow the [Sql] keys:
    // element lines count wherever they are. The spaces around 7935 and around the Sql text must
    // not matter.
    ASSERT_TRUE(
        load(QStringLiteral("Lab///120///40///宋体///False///18///销售出库单/////////0///0///0\n"
                            "[PaperSize]\nPageWidth=13665\nPageHeight= 7935 \nOrientation=2\n"
                            "[Seal]\nPrintSeal=True\nx=600\ny=380\n"
                            "[QR]\nPrintQR=1\nx=780\n"
                            "[McInfo]\nVisible=True\nx=30\ny=120\nWidth=850\nHeight=210\nDrawStyle=2\nDrawWidth=1\n"
                            "[Sql]\nSql= select * from 流水清单 where 单据编号='参数1' \n"
                            "Line///30///100///880///100///2///0///3\n"
                            "DatePick///700///40///0///开单日期\n"
                            "Label///10///20///黑体///True///12///公司///公司名称内容///t///2///300///30\n"
                            "Text///30///450///400///40///宋体///10///备注:///x///tag///False\n")));
    EXPECT_TRUE(desktop.messages.empty());
    // The file's sizes are fifteen to a pixel: 13665 / 15 = 911 and 7935 / 15 = 529.
    EXPECT_EQ(tmpl.pageWidthPixels(), 911);
    EXPECT_EQ(tmpl.pageHeightPixels(), 529);
    EXPECT_EQ(tmpl.Orientation, 2);
    EXPECT_TRUE(tmpl.PrintSeal);
    EXPECT_EQ(tmpl.SealX, 600);
    EXPECT_EQ(tmpl.SealY, 380);
    EXPECT_TRUE(tmpl.PrintQR);
    EXPECT_EQ(tmpl.QRX, 780);
    // The [QR] section has no y and the loading still succeeds with 0, whereas a seal without x
    // stops it (SealWithoutX below).
    EXPECT_EQ(tmpl.QRY, 0);
    EXPECT_TRUE(tmpl.GridVisible);
    // No RowHeight key is given, so this is the default.
    EXPECT_EQ(tmpl.RowHeight, 19);
    EXPECT_EQ(tmpl.DrawStyle, 2);
    // (210 - 1) / 19 = 11 rows, one of them the title row.
    EXPECT_EQ(tmpl.linesPerPage(), 10);
    // 参数1 is replaced by the empty parameter text; the quotes around it stay and the outer spaces
    // go.
    EXPECT_EQ(tmpl.Sql, QStringLiteral("select * from 流水清单 where 单据编号=''"));

    // Lab and Label are two words for the same element and land in one list, in file order.
    ASSERT_EQ(tmpl.Labs.size(), 2u);
    const TemplateLabel &title = tmpl.Labs[0];
    EXPECT_EQ(title.Left, 120);
    EXPECT_EQ(title.Top, 40);
    EXPECT_EQ(title.FontSize, 18);
    EXPECT_EQ(title.Caption, QStringLiteral("销售出库单"));
    // The nine slashes after the caption are three separators with two empty fields between them.
    // The first of these is the name; the 0 that follows them is the alignment.
    EXPECT_TRUE(title.Name.isEmpty());
    EXPECT_EQ(title.Alignment, 0);
    const TemplateLabel &company = tmpl.Labs[1];
    EXPECT_EQ(company.FontName, QStringLiteral("黑体"));
    EXPECT_TRUE(company.Italic);
    EXPECT_EQ(company.Name, QStringLiteral("公司名称内容"));
    EXPECT_EQ(company.Alignment, 2);
    EXPECT_EQ(company.Width, 300);
    EXPECT_EQ(company.Height, 30);

    ASSERT_EQ(tmpl.Lines.size(), 1u);
    EXPECT_EQ(tmpl.Lines[0].X2, 880);
    EXPECT_EQ(tmpl.Lines[0].BorderWidth, 2);
    // The style is the last field of the line, 3 here; the 0 before it is not the style.
    EXPECT_EQ(tmpl.Lines[0].BorderStyle, DottedBorderStyle);
    ASSERT_EQ(tmpl.DatePickers.size(), 1u);
    EXPECT_EQ(tmpl.DatePickers[0].Tag, QStringLiteral("开单日期"));
    ASSERT_EQ(tmpl.Texts.size(), 1u);
    EXPECT_EQ(tmpl.Texts[0].Width, 400);
    EXPECT_EQ(tmpl.Texts[0].Text, QStringLiteral("备注:"));
    EXPECT_FALSE(tmpl.Texts[0].Locked);
}

TEST_F(PrintTemplateTest, OptionalPartsStayOffUnlessAskedForExactly)
{
    ASSERT_TRUE(load(PageKeys + QStringLiteral("[McInfo]\nVisible=true\n")));
    // A section that is absent means off. A flag that is present but no boolean, such as 是, stops
    // the loading instead (SealFlagNoBoolean).
    EXPECT_FALSE(tmpl.PrintSeal);
    EXPECT_FALSE(tmpl.PrintQR);
    // Only the exact word shows the grid; its other keys are then not read at all.
    EXPECT_FALSE(tmpl.GridVisible);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PrintTemplateTest, FieldsThatAreNotNumbersKeepTheElementsDefaults)
{
    ASSERT_TRUE(load(PageKeys
        + QStringLiteral("Line///左///10///x///20///粗///0///点\n"
                         "Lab///a///b///宋体///False///大///标题/////////7///0///0\n"
                         "Text///1///2///宽///高///宋体///小////////////0\n")));
    // Each bad field falls back alone: Y1 is still read as 10 between the unreadable X1 and X2.
    const TemplateLine &line = tmpl.Lines.at(0);
    EXPECT_EQ(line.X1, 0);
    EXPECT_EQ(line.Y1, 10);
    EXPECT_EQ(line.X2, 0);
    EXPECT_EQ(line.BorderWidth, 1);
    EXPECT_EQ(line.BorderStyle, 1);
    // An alignment the label cannot take is skipped like a size it cannot take.
    const TemplateLabel &label = tmpl.Labs.at(0);
    // Only some label fields are this lenient: a width that is no number stops the loading
    // (LabelWidthNoNumber).
    EXPECT_EQ(label.Left, 0);
    EXPECT_EQ(label.FontSize, 9);
    EXPECT_EQ(label.Alignment, 0);
    const TemplateTextField &text = tmpl.Texts.at(0);
    // Unlike a label's width, a text box's unreadable width falls back to its default of 100.
    EXPECT_EQ(text.Width, 100);
    EXPECT_EQ(text.FontSize, 9);
}

struct BadTemplate {
    const char *name;
    const char *text; // after the page keys unless it begins with '!'
    int number;
    const char *description;
    // The stage that failed, which the message prints as its line.
    int step;
    // Labels read before the stop are kept. In ShortLine the broken line stands between two
    // labels, so the count is 1: the second is never reached.
    size_t labelsRead;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case is printed as raw bytes.
void PrintTo(const BadTemplate &bad, std::ostream *os)
{
    *os << bad.name;
}

// Joins the fixture with the parameter interface, so the cases can use load, error and tmpl.
class BadTemplateTest : public PrintTemplateTest, public ::testing::WithParamInterface<BadTemplate> { };

TEST_P(BadTemplateTest, StopsWithTheNumberedReport)
{
    const BadTemplate &bad = GetParam();
    QString text = QString::fromUtf8(bad.text);
    // A leading '!' marks a text that brings its own page keys. The others get valid ones in
    // front, so that the loading passes the page steps and fails at the part under test.
    text = text.startsWith(u'!') ? text.mid(1) : PageKeys + text;
    EXPECT_FALSE(load(text));
    // Exactly one message: the loading stops at the first fault and does not go on to report
    // others.
    ASSERT_EQ(desktop.messages.size(), 1u);
    const RecordedMessage &m = desktop.messages[0];
    EXPECT_EQ(m.text, error(bad.number, QString::fromUtf8(bad.description), bad.step));
    EXPECT_EQ(m.title, QStringLiteral("Application Error"));
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(tmpl.Labs.size(), bad.labelsRead);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTemplateTest,
    ::testing::Values(
        BadTemplate {"NoPageWidth", "![PaperSize]\nPageHeight=7935\nOrientation=1\n", 13, "类型不匹配", 110, 0},
        BadTemplate {"WidthNotANumber", "![PaperSize]\nPageWidth=宽\nPageHeight=7935\nOrientation=1\n", 13,
            "类型不匹配", 110, 0},
        BadTemplate {"NoOrientation", "![PaperSize]\nPageWidth=13665\nPageHeight=7935\n", 13, "类型不匹配", 120, 0},
        BadTemplate {"SealWithoutX", "[Seal]\nPrintSeal=1\ny=20\n", 13, "类型不匹配", 130, 0},
        BadTemplate {"SealFlagNoBoolean", "[Seal]\nPrintSeal=是\n", 13, "类型不匹配", 130, 0},
        BadTemplate {"GridWithoutDrawWidth", "[McInfo]\nVisible=True\nx=1\ny=1\nWidth=100\nHeight=100\nDrawStyle=0\n",
            13, "类型不匹配", 150, 0},
        BadTemplate {"ShortLine",
            "Lab///1///1///宋体///False///9///甲/////////0///0///0\nLine///1///2///3\n"
            "Lab///1///1///宋体///False///9///乙/////////0///0///0\n",
            9, "下标越界", 200, 1},
        BadTemplate {"ShortLabel", "Lab///1///1///宋体///False///9///甲\n", 9, "下标越界", 220, 0},
        BadTemplate {
            "ItalicNoBoolean", "Lab///1///1///宋体///斜///9///甲/////////0///0///0\n", 13, "类型不匹配", 220, 0},
        BadTemplate {
            "LabelWidthNoNumber", "Lab///1///1///宋体///False///9///甲/////////0///宽///0\n", 13, "类型不匹配", 220, 0},
        BadTemplate {"ShortText", "Text///1///2///3///4///宋体///9\n", 9, "下标越界", 230, 0},
        BadTemplate {"ShortDatePick", "DatePick///1///2\n", 9, "下标越界", 210, 0},
        // Sizes no paper has: beyond 1200 mm a side, negative, or a grid that cannot be drawn.
        BadTemplate {"NegativePageWidth", "![PaperSize]\nPageWidth=-13680\nPageHeight=7935\nOrientation=1\n", 13,
            "类型不匹配", 110, 0},
        BadTemplate {"PageWiderThanPaper", "![PaperSize]\nPageWidth=68032\nPageHeight=7935\nOrientation=1\n", 13,
            "类型不匹配", 110, 0},
        BadTemplate {"HugePage", "![PaperSize]\nPageWidth=2147483647\nPageHeight=999999999\nOrientation=1\n", 13,
            "类型不匹配", 110, 0},
        BadTemplate {"ZeroPageHeight", "![PaperSize]\nPageWidth=13680\nPageHeight=0\nOrientation=1\n", 13, "类型不匹配",
            110, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Grid sizes it cannot take are skipped without a word: the grid keeps its own and loading goes on.
TEST_F(PrintTemplateTest, GridSizesItCannotTakeAreSkipped)
{
    ASSERT_TRUE(load(PageKeys
        + QStringLiteral("[McInfo]\nVisible=True\nx=1\ny=1\nWidth=-832\nHeight=99999\nRowHeight=0\n"
                         "DrawStyle=0\nDrawWidth=1\nLab///1///1///宋体///False///9///甲/////////0///0///0\n")
              .replace(QStringLiteral("Height=99999"), QStringLiteral("Height=200"))));
    EXPECT_EQ(tmpl.GridWidth, 0);
    EXPECT_EQ(tmpl.GridHeight, 200);
    EXPECT_EQ(tmpl.RowHeight, 19);
    EXPECT_EQ(tmpl.Labs.size(), 1u);
    EXPECT_TRUE(desktop.messages.empty());
}

// A grid without room for a single line under its title would print documents without their lines:
// the loading stops with the numbered report, the skipped height (the grid's own 0) as well.
TEST_F(PrintTemplateTest, AGridTooSmallForOneLineStopsTheLoading)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Height=38\nRowHeight=19", "Height=38, RowHeight=19"},
        {"Height=99999\nRowHeight=19", "Height=0, RowHeight=19"},
        {"Height=200\nRowHeight=150", "Height=200, RowHeight=150"},
    };
    for (const auto &[keys, sizes] : cases) {
        desktop.clearMessages();
        EXPECT_FALSE(load(PageKeys + QStringLiteral("[McInfo]\nVisible=True\nx=1\ny=1\nWidth=300\n")
            + QString::fromUtf8(keys) + QStringLiteral("\nDrawStyle=0\nDrawWidth=1\n")))
            << keys;
        EXPECT_EQ(desktop.messageTexts(),
            QStringList {error(380, QStringLiteral("表格的高度放不下一行单据明细:") + QString::fromUtf8(sizes), 150)});
    }
    EXPECT_TRUE(load(PageKeys
        + QStringLiteral("[McInfo]\nVisible=True\nx=1\ny=1\nWidth=300\nHeight=57\n"
                         "RowHeight=19\nDrawStyle=0\nDrawWidth=1\n")));
    EXPECT_EQ(tmpl.linesPerPage(), 1);
}

// The largest paper is taken as it is.
TEST_F(PrintTemplateTest, APageOfTheLargestPaperLoads)
{
    ASSERT_TRUE(load(QStringLiteral("[PaperSize]\nPageWidth=68031\nPageHeight=68031\nOrientation=2\n")));
    // 68031 / 15 = 4535.4, which becomes 4535. One unit more, 68032, is refused in
    // PageWiderThanPaper.
    EXPECT_EQ(tmpl.pageWidthPixels(), 4535);
    EXPECT_TRUE(desktop.messages.empty());
}

// Each element is a live box or a drawing on every page: past the limit the loading stops at the
// first element too many, with the elements before it kept.
TEST_F(PrintTemplateTest, MoreElementsThanTheLimitStopTheLoading)
{
    QString text = PageKeys;
    // Each round adds two elements, so 1000 rounds reach the limit of 2000 exactly and the Line
    // after them is number 2001.
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("Lab///1///1///宋体///False///9///甲/////////0///0///0\nDatePick///1///2///0///t\n");
    text += QStringLiteral("Line///1///2///3///4///1///0///1\n");
    EXPECT_FALSE(load(text));
    EXPECT_EQ(desktop.messageTexts(), QStringList {error(7, QStringLiteral("模板元素过多(最多2000个)"), 200)});
    // The limit counts all kinds together: 1000 labels and 1000 date boxes fill it although
    // neither list does so alone.
    EXPECT_EQ(tmpl.Labs.size() + tmpl.DatePickers.size(), 2000u);
    EXPECT_TRUE(tmpl.Lines.empty());
}

TEST_F(PrintTemplateTest, AFileThatDoesNotExistStopsAtThePageWidth)
{
    // With no file no key has a value, so the first required one, the page width, fails just as in
    // NoPageWidth.
    EXPECT_FALSE(LoadFromInI(files.path(QStringLiteral("missing.ini")), QString(), tmpl));
    EXPECT_EQ(desktop.messageTexts(), QStringList {error(13, QStringLiteral("类型不匹配"), 110)});
}

// A template that never ends (a link to /dev/zero) or of 100 MB is refused before it is read.
TEST_F(PrintTemplateTest, AFileBeyondTheLimitIsRefusedWithItsNumber)
{
    const QString zero = files.path(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString large = files.write(PageKeys);
    {
        QFile file(large);
        ASSERT_TRUE(file.resize(100 * 1024 * 1024));
    }
    for (const QString &path : {zero, large}) {
        desktop.clearMessages();
        EXPECT_FALSE(LoadFromInI(path, QString(), tmpl));
        EXPECT_EQ(
            desktop.messageTexts(), QStringList {error(27, QStringLiteral("文件太大(超过4MB),不能读取:") + path, 110)});
        EXPECT_EQ(tmpl.PageWidth, 0);
    }
}

TEST_F(PrintTemplateTest, AnotherTemplateForgetsTheElementsOfTheLastOne)
{
    ASSERT_TRUE(load(PageKeys + QStringLiteral("[Seal]\nPrintSeal=1\nx=1\ny=2\nDatePick///1///2///0///t\n")));
    // Loads into the same tmpl: the seal flag and the date box of the first file must be gone, not
    // merged with the new line.
    ASSERT_TRUE(load(PageKeys + QStringLiteral("Line///1///2///3///4///1///0///1\n")));
    EXPECT_FALSE(tmpl.PrintSeal);
    EXPECT_TRUE(tmpl.DatePickers.empty());
    EXPECT_EQ(tmpl.Lines.size(), 1u);
}

// Templates saved by a modern editor: the captions read as written, with or without a byte-order mark.
TEST_F(PrintTemplateTest, AUtf8FileReadsAsWritten)
{
    const QString text = PageKeys + QStringLiteral("Lab///1///1///宋体///False///9///销售出库单/////////0///0///0\n");
    for (const QByteArray &prefix : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        ASSERT_TRUE(LoadFromInI(files.writeBytes(prefix + text.toUtf8()), QString(), tmpl));
        // Still one label on the second pass, as the elements of the first pass are cleared and
        // not added to.
        ASSERT_EQ(tmpl.Labs.size(), 1u);
        EXPECT_EQ(tmpl.Labs[0].Caption, QStringLiteral("销售出库单"));
        EXPECT_EQ(tmpl.pageWidthPixels(), 911);
    }
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PrintTemplateTest, CrLfLinesAndTheParameterText)
{
    ASSERT_TRUE(LoadFromInI(files.write(QStringLiteral("[PaperSize]\r\nPageWidth=13665\r\nPageHeight=7935\r\n"
                                                       "Orientation=1\r\n[Sql]\r\nSql=select 参数1\r\n"
                                                       "Text///1///2///3///4///宋体///9///甲///x///t///True\r\n")),
        QStringLiteral("7"), tmpl));
    // A carriage return left on the line would show up here after the 7.
    EXPECT_EQ(tmpl.Sql, QStringLiteral("select 7"));
    ASSERT_EQ(tmpl.Texts.size(), 1u);
    // True is the last field, directly before the line end, so it too would be spoiled by a
    // leftover carriage return.
    EXPECT_TRUE(tmpl.Texts[0].Locked);
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

// The templates delivered with the program: every kind's file loads without a message and lays its
// grid, seal and QR code inside the page.
TEST(DeliveredTemplatesTest, EveryKindLoadsAndFitsItsPage)
{
    ScopedRecordingPlatform desktop;
    for (int kind = 1; kind <= 4; ++kind) {
        // Adds the kind to each failure message. An ASSERT that fails in the loop ends the whole
        // test, so the kinds after it are not tried.
        SCOPED_TRACE(kind);
        PrintTemplate tmpl;
        const QString path = templatePathForKind(sourcePath(QStringLiteral("data")), kind);
        ASSERT_TRUE(LoadFromInI(path, QString(), tmpl)) << path.toStdString();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_EQ(tmpl.linesPerPage(), 10);
        EXPECT_TRUE(tmpl.PrintSeal && tmpl.PrintQR && tmpl.GridVisible);
        // Left edge plus width may equal the page width but not pass it; the next check does the
        // same for the height.
        EXPECT_LE(tmpl.GridX + tmpl.GridWidth, tmpl.pageWidthPixels());
        EXPECT_LE(tmpl.GridY + tmpl.GridHeight, tmpl.pageHeightPixels());
        QStringList names;
        for (const TemplateLabel &label : tmpl.Labs)
            names << label.Name;
        // Each of these must be the name of some label in the file; where the label stands and
        // what its caption says do not matter here.
        for (const QString &name : {placeholder::CompanyName, placeholder::Partner, placeholder::Maker,
                 placeholder::Date, placeholder::Number, placeholder::PageNumber, placeholder::DocumentSum,
                 placeholder::DocumentSumCapitals, placeholder::PageSum, placeholder::PageSumCapitals})
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
    }
    // A kind outside 1 to 4 gives an empty path, not a guess at a file name.
    EXPECT_TRUE(templatePathForKind(QStringLiteral("/p"), 5).isEmpty());
}

} // namespace
} // namespace kovra::test
