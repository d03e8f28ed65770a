// The printed pages of a document, laid out without any window.

#include "TemplateFiles.h"

#include "printing/PrintLayout.h"

#include "CPublic.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kovra::test {
namespace {

// Ten lines a page: (210 - 1) / 19 rows, one of them the title row.
const QString GridTemplate = PageKeys
    + QStringLiteral("[Seal]\nPrintSeal=1\nx=600\ny=380\n[QR]\nPrintQR=1\nx=760\ny=20\n"
                     "[McInfo]\nVisible=True\nx=30\ny=120\nWidth=850\nHeight=210\nDrawStyle=0\nDrawWidth=1\n"
                     "Lab///30///20///宋体///False///16///公司///公司名称内容//////2///850///30\n"
                     "Lab///30///60///宋体///False///9///客户///往来单位内容//////0///0///0\n"
                     "Lab///600///60///宋体///False///9///号///单据编号内容//////0///0///0\n"
                     "Lab///600///80///宋体///False///9///号///单据编号内容//////0///0///0\n"
                     "Lab///30///340///宋体///False///9///页///页码//////0///0///0\n"
                     "Lab///30///360///宋体///False///9///本页///本页金额小写内容//////1///120///19\n"
                     "Lab///160///360///宋体///False///9///本页大写///本页金额大写内容//////0///0///0\n"
                     "Lab///30///380///宋体///False///9///此单///此单金额小写内容//////1///120///19\n"
                     "Lab///160///380///宋体///False///9///此单大写///此单金额大写内容//////0///0///0\n"
                     "Lab///30///400///宋体///False///9///制单///制单人内容//////0///0///0\n"
                     "Line///30///110///880///110///2///0///3\n"
                     "DatePick///700///400///0///t\n"
                     "Text///30///420///400///40///宋体///10///备注///x///t///False\n");

// Each test shapes the template and document that SetUp prepares, calls layout() and looks at the
// finished drawing operations of the pages, so the checks need neither a window nor a printer.
// textsOf() and find() pick out the operations a test cares about. Since layout() reads tmpl and
// doc at the moment of the call, a change to either has to come before it.
class PrintLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a half-read
        // template.
        ASSERT_TRUE(LoadFromInI(files.write(GridTemplate), QString(), tmpl));
        doc.CompanyName = QStringLiteral("城南五金店");
        // The quotes here and the apostrophes in the number below would show up any escaping on
        // the way to the page.
        doc.PartnerName = QStringLiteral("华东\"建材\"");
        doc.MakerName = QStringLiteral("张三");
        doc.DateText = QStringLiteral("2024-03-05");
        doc.Number = QStringLiteral("销售2024-03-05-'0012'");
        doc.titles = {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额")};
        doc.alignments = {0, 1, 1};
    }
    // For n lines the amounts add up to n(n+1)/2 + n/2: ten lines give 55 + 5 = 60, and 23 lines
    // give 276 + 11.5 = 287.5.
    void addLines(int n)
    {
        // Line i costs i yuan and 0.5.
        for (int i = 1; i <= n; ++i)
            doc.lines.push_back(
                {QStringLiteral("商品%1").arg(i), QStringLiteral("1"), QString::number(i) + QStringLiteral(".5")});
    }
    // The date passed in is a day later than doc.DateText, so a test can tell which of the two a
    // date field prints.
    PrintLayout layout() { return layoutDocument(tmpl, doc, pub, QDate(2024, 3, 6), QSize(250, 250)); }

    // Keeps drawing order and duplicates, which lets tests count how often a text is printed. The
    // QR code's text is of another kind and is left out.
    static QStringList textsOf(const PrintPage &page)
    {
        QStringList texts;
        for (const PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text)
                texts << op.text;
        }
        return texts;
    }
    // Gives the first operation of the kind, or null when the page has none. The pointer leads
    // into page.ops, so the layout has to be kept in a variable while it is used.
    static const PrintOp *find(const PrintPage &page, PrintOp::Kind kind)
    {
        const auto it
            = std::find_if(page.ops.begin(), page.ops.end(), [kind](const PrintOp &op) { return op.kind == kind; });
        return it == page.ops.end() ? nullptr : &*it;
    }

    ScopedRecordingPlatform desktop;
    TemplateFiles files;
    PrintTemplate tmpl;
    PrintDocument doc;
    CPublic pub;
};

TEST_F(PrintLayoutTest, TwentyThreeLinesFillThreePagesWithTheirOwnSums)
{
    addLines(23);
    const PrintLayout result = layout();
    ASSERT_EQ(result.pages.size(), 3u);
    EXPECT_EQ(result.pageWidth, 911);
    // Sums 1.5 … 23.5: pages of lines 1–10, 11–20, 21–23.
    struct Expected {
        const char *pageNumber, *pageSum, *pageCapitals;
    } expected[] = {
        {"页码:第1页,共3页", " 60", "陆拾元整"},
        {"页码:第2页,共3页", " 160", "壹佰陆拾元整"},
        {"页码:第3页,共3页", " 67.5", "陆拾柒元伍角整"},
    };
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = textsOf(result.pages[p]);
        SCOPED_TRACE(p);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected[p].pageNumber)));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected[p].pageSum)));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected[p].pageCapitals)));
        EXPECT_TRUE(texts.contains(QStringLiteral(" 287.5")));
        EXPECT_TRUE(texts.contains(QStringLiteral("贰佰捌拾柒元伍角整")));
        // The title row is repeated on each page, but once per page.
        EXPECT_EQ(texts.count(QStringLiteral("商品名称")), 1);
    }
    EXPECT_TRUE(textsOf(result.pages[0]).contains(QStringLiteral("商品10")));
    EXPECT_FALSE(textsOf(result.pages[0]).contains(QStringLiteral("商品11")));
    EXPECT_TRUE(textsOf(result.pages[2]).contains(QStringLiteral("商品23")));
}

TEST_F(PrintLayoutTest, TheLastPageIsPaddedToAWholeGrid)
{
    addLines(23);
    const PrintLayout result = layout();
    // The template's own line also starts at x = 30, but it is dotted; leaving out dotted lines
    // keeps it from being counted with the grid.
    const auto horizontalGridLines = [](const PrintPage &page) {
        return std::count_if(page.ops.begin(), page.ops.end(), [](const PrintOp &op) {
            return op.kind == PrintOp::Kind::Line && op.y1 == op.y2 && op.x1 == 30 && !op.dotted;
        });
    };
    // The frame's top and one line under each of the eleven rows, on the full page and the padded one.
    EXPECT_EQ(horizontalGridLines(result.pages[0]), 12);
    EXPECT_EQ(horizontalGridLines(result.pages[2]), 12);
    // The loop keeps the last solid horizontal line in drawing order, which the check below takes
    // for the bottom of the grid: 120 + 19 × 11 - 1 = 328. The template's height of 210 leaves one
    // pixel over after eleven rows of 19.
    const PrintOp *bottom = nullptr;
    for (const PrintOp &op : result.pages[2].ops) {
        if (op.kind == PrintOp::Kind::Line && op.y1 == op.y2 && !op.dotted)
            bottom = &op;
    }
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->y1, 120 + 19 * 11 - 1);
}

TEST_F(PrintLayoutTest, PlaceholdersTakeTheDocumentsTextsAsTheyAre)
{
    addLines(2);
    const PrintLayout result = layout();
    ASSERT_EQ(result.pages.size(), 1u);
    const QStringList texts = textsOf(result.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("城南五金店")));
    EXPECT_TRUE(texts.contains(QStringLiteral("华东\"建材\"")));
    // The template has two labels with the number placeholder, and both have to be filled.
    EXPECT_EQ(texts.count(QStringLiteral("销售2024-03-05-'0012'")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2024-03-06")));
    EXPECT_TRUE(texts.contains(QStringLiteral("备注")));
    const PrintOp *qr = find(result.pages[0], PrintOp::Kind::QR);
    ASSERT_NE(qr, nullptr);
    // The total is that of the two lines, 1.5 + 2.5 = 4, written with two decimals.
    EXPECT_EQ(qr->text, QStringLiteral("销售2024-03-05-'0012' 4.00"));
    const PrintOp *seal = find(result.pages[0], PrintOp::Kind::Picture);
    ASSERT_NE(seal, nullptr);
    // The screen page's seal: the full picture's size / 2.083333.
    EXPECT_EQ(seal->x, 600);
    EXPECT_EQ(seal->w, 120);
    EXPECT_EQ(seal->h, 120);
}

// The QR code's total is rounded to the cent as the paper's "0.00" would be: half a cent away
// from zero, exactly, whatever the four decimals are.
// The document's remark reaches the page without being typed again: after the text of the field
// tagged 备注 (the delivered templates' "备注:"), and in a label named 备注内容; other fields keep
// their own text.
TEST_F(PrintLayoutTest, TheRemarkFillsTheFieldAndTheLabelNamedForIt)
{
    ASSERT_TRUE(LoadFromInI(files.write(PageKeys
                                + QStringLiteral("Text///30///420///400///40///宋体///10///备注:///x///备注///False\n"
                                                 "Text///450///420///300///40///宋体///10///签收:///x///签收///False\n"
                                                 "Lab///30///400///宋体///False///9///无///备注内容//////0///0///0\n")),
        QString(), tmpl));
    doc.Remark = QStringLiteral("下午送货,带发票");
    const QStringList texts = textsOf(layout().pages.at(0));
    EXPECT_EQ(texts,
        (QStringList {
            QStringLiteral("下午送货,带发票"), QStringLiteral("备注:下午送货,带发票"), QStringLiteral("签收:")}));
    doc.Remark.clear();
    EXPECT_EQ(
        textsOf(layout().pages.at(0)), (QStringList {QString(), QStringLiteral("备注:"), QStringLiteral("签收:")}));
}

// The QR code's total is rounded to the cent as the paper's "0.00" would be: half a cent away
// from zero, exactly, whatever the four decimals are.
TEST(DocumentQrTextTest, TheTotalRoundsToTheCentExactly)
{
    // 1.005 as a binary double lies just below the half cent and would round down to 1.00. -0.004
    // rounds to zero and must not keep its minus sign. The last total is 9007199254740993 cents,
    // 2^53 + 1, the first whole number a double cannot hold. Totals therefore have to be worked
    // out in decimal from the text.
    const struct {
        const char *total;
        const char *text;
    } cases[] = {
        {"1234.5", "销售2024-03-05-0012 1234.50"},
        {"0", "销售2024-03-05-0012 0.00"},
        {"1.005", "销售2024-03-05-0012 1.01"},
        {"1.0049", "销售2024-03-05-0012 1.00"},
        {"-2.005", "销售2024-03-05-0012 -2.01"},
        {"-0.004", "销售2024-03-05-0012 0.00"},
        {"90071992547409.93", "销售2024-03-05-0012 90071992547409.93"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(documentQrText(QStringLiteral("销售2024-03-05-0012"), QString::fromLatin1(c.total)),
            QString::fromUtf8(c.text))
            << c.total;
    }
}

// The sums are found through the 金额 title; without that column there is nothing to add up, and a
// label falls back to the caption given in the template. The page number does not depend on it.
// doc.alignments still has three entries here for two columns.
TEST_F(PrintLayoutTest, WithoutAnAmountColumnTheSumLabelsKeepTheirCaptions)
{
    doc.titles = {QStringLiteral("商品名称"), QStringLiteral("数量")};
    doc.lines = {{QStringLiteral("甲"), QStringLiteral("3")}};
    const QStringList texts = textsOf(layout().pages.at(0));
    for (const char *caption : {"本页", "本页大写", "此单", "此单大写"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(texts.contains(QStringLiteral("页码:第1页,共1页")));
}

// SetUp adds no lines, so the layout has to make a page out of an empty list, with sums of zero
// instead of captions.
TEST_F(PrintLayoutTest, ADocumentWithoutLinesStillPrintsOnePage)
{
    const PrintLayout result = layout();
    ASSERT_EQ(result.pages.size(), 1u);
    const QStringList texts = textsOf(result.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral(" 0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("零元整")));
}

TEST_F(PrintLayoutTest, NegativeSumsAndTheirCapitals)
{
    doc.lines = {{QStringLiteral("退"), QStringLiteral("-1"), QStringLiteral("-12.05")}};
    const QStringList texts = textsOf(layout().pages.at(0));
    EXPECT_TRUE(texts.contains(QStringLiteral("-12.05")));
    EXPECT_TRUE(texts.contains(QStringLiteral("负壹拾贰元伍分整")));
}

TEST_F(PrintLayoutTest, DottedTemplateLinesAndGridLineStyles)
{
    addLines(1);
    // Returns copies, because the layouts passed in below are temporaries that are gone once the
    // statement ends.
    const auto lines = [](const PrintLayout &l) {
        std::vector<PrintOp> result;
        for (const PrintOp &op : l.pages.at(0).ops) {
            if (op.kind == PrintOp::Kind::Line)
                result.push_back(op);
        }
        return result;
    };
    std::vector<PrintOp> solid = lines(layout());
    // The template's own line of style 3 is the one dotted line.
    EXPECT_EQ(std::count_if(solid.begin(), solid.end(), [](const PrintOp &op) { return op.dotted; }), 1);
    // Style 2 changes how the grid lines are drawn and not how many there are, so the count has to
    // match the solid run.
    tmpl.DrawStyle = 2;
    std::vector<PrintOp> dotted = lines(layout());
    EXPECT_EQ(dotted.size(), solid.size());
    EXPECT_TRUE(std::all_of(dotted.begin(), dotted.end(), [](const PrintOp &op) { return op.dotted; }));
    // Other styles draw no grid lines at all.
    tmpl.DrawStyle = 1;
    // The one line left is the template's own, which does not follow the grid's DrawStyle.
    EXPECT_EQ(lines(layout()).size(), 1u);
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

// The shipped receipt for an 80 mm roll: one page however many lines, as long as they need, with
// the grid's columns the receipt names and the totals, the QR code and the thanks below the lines.
class ReceiptLayoutTest : public PrintLayoutTest {
protected:
    void SetUp() override
    {
        PrintLayoutTest::SetUp();
        ASSERT_TRUE(LoadFromInI(sourcePath(QStringLiteral("data/PrintTemplate/销售小票.ini")), QString(), tmpl));
        doc.titles = {QStringLiteral("流水号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
            QStringLiteral("计量单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
        doc.alignments = {1, 1, 0, 0, 1, 1, 1};
        doc.widths = {40, 40, 120, 40, 40, 40, 60};
    }
    void addReceiptLines(int n)
    {
        for (int i = 1; i <= n; ++i)
            doc.lines.push_back({QString::number(100 + i), QString::number(i), QStringLiteral("货品%1").arg(i),
                QStringLiteral("个"), QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("3.0000")});
    }
    int topOf(const PrintPage &page, const QString &text)
    {
        for (const PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text && op.text == text)
                return op.y;
        }
        ADD_FAILURE() << text.toStdString() << " not printed";
        return -1;
    }
};

TEST_F(ReceiptLayoutTest, OnePageAsLongAsItsLinesWithTheReceiptsColumnsAndTotals)
{
    EXPECT_TRUE(tmpl.Roll);
    EXPECT_EQ(tmpl.PageWidth, 4535); // 80 mm
    int previousHeight = 0, previousThanks = 0;
    for (const int lines : {1, 3, 40}) {
        SCOPED_TRACE(lines);
        doc.lines.clear();
        addReceiptLines(lines);
        const PrintLayout result = layout();
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_EQ(result.pageWidth, 302);
        EXPECT_GE(result.pageHeight, previousHeight);
        EXPECT_EQ(result.PageHeightTwips, result.pageHeight * 15);
        const PrintPage &page = result.pages[0];
        const QStringList texts = textsOf(page);
        for (const char *title : {"商品名称", "数量", "单价", "金额"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
        for (const char *left : {"流水号", "商品编号", "计量单位", "101", "个"})
            EXPECT_FALSE(texts.contains(QString::fromUtf8(left))) << left;
        EXPECT_TRUE(texts.contains(QStringLiteral("货品%1").arg(lines)));
        EXPECT_TRUE(texts.contains(QStringLiteral("城南五金店")));
        EXPECT_TRUE(texts.contains(doc.Number));
        EXPECT_TRUE(texts.contains(doc.DateText));
        const QString total = QString::number(3 * lines);
        EXPECT_TRUE(texts.contains(QStringLiteral(" ") + total)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.endsWith(u'整'); }));
        // What stands below the grid stays below its last line, and on the page.
        const int lastLine = topOf(page, QStringLiteral("货品%1").arg(lines));
        const int thanks = topOf(page, QStringLiteral("谢谢惠顾,欢迎再来!"));
        EXPECT_GT(topOf(page, QStringLiteral("合计:")), lastLine);
        const PrintOp *qr = find(page, PrintOp::Kind::QR);
        ASSERT_TRUE(qr);
        EXPECT_GT(qr->y, lastLine);
        EXPECT_GT(thanks, qr->y);
        EXPECT_LT(thanks, result.pageHeight);
        EXPECT_GE(thanks, previousThanks);
        previousHeight = result.pageHeight;
        previousThanks = thanks;
    }
}

} // namespace
} // namespace kovra::test
