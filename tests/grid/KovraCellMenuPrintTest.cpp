// The title-row menu and PrintGrid: onto an image (scale 6) and onto a PDF page read back
// through pdftoppm.

#include "ViewTestSupport.h"

#include "FrmPopMenu.h"
#include "QtPlatform.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;
using namespace kovra::test;

namespace {

class KovraCellMenuTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        platform.folder = sourcePath(QStringLiteral("data"));
        fill(3, 5);
        grid.SetHideCols(1);
        grid.SetTextByCell(QStringLiteral("b"), 1, 3);
        grid.SetTextByCell(QStringLiteral("c"), 2, 3);
        grid.SetTextByCell(QStringLiteral("a"), 3, 3);
        raised.clear();
    }
    void openMenuOn(int col)
    {
        QTest::mousePress(&grid, Qt::RightButton, {}, at(0, col));
        QTest::mouseRelease(&grid, Qt::RightButton, {}, at(0, col));
    }
    QMenu *menu() const { return grid.myMenu()->McPopMenu; }
    void choose(int item)
    {
        menu()->hide();
        grid.myMenu()->McPopSubMenu[item]->trigger();
    }
};

TEST_F(KovraCellMenuTest, SortItemsSortTheMenuColumnWithoutRedrawing)
{
    openMenuOn(3);
    choose(1);
    EXPECT_EQ(grid.GetTextByCell(1, 3), QStringLiteral("c"));
    EXPECT_EQ(grid.GetTextByCell(3, 3), QStringLiteral("a"));
    ASSERT_EQ(count("SortedByCol"), 1);
    EXPECT_EQ(raised.back().col, 3);
    EXPECT_TRUE(raised.back().desc);
    EXPECT_EQ(count("ReDraw"), 0) << "the host redraws";
    choose(0);
    EXPECT_EQ(grid.GetTextByCell(1, 3), QStringLiteral("a"));
}

TEST_F(KovraCellMenuTest, CopyItemsCopyTheColumnOrTheVisibleGrid)
{
    openMenuOn(3);
    choose(2);
    EXPECT_EQ(platform.clipboard, QStringLiteral("D\r\nb\r\nc\r\na\r\n"));
    choose(3);
    EXPECT_TRUE(platform.clipboard.startsWith(QStringLiteral("A\tB\tC\tD\t\r\nr1c0\t")));
    EXPECT_FALSE(platform.clipboard.contains(QStringLiteral("E"))) << "the hidden column stays out";
}

TEST_F(KovraCellMenuTest, WidthItemsSetTightOrStretchedWidthsAndRedraw)
{
    openMenuOn(0);
    choose(4);
    const int tight = grid.GetColWidth(0);
    EXPECT_LT(tight, 100);
    EXPECT_EQ(count("ReDraw"), 1);
    choose(5);
    int sum = 0;
    for (int c = 0; c <= grid.GetCols() - grid.GetHideCols(); ++c)
        sum += grid.GetColWidth(c);
    EXPECT_EQ(sum, grid.width() - 20);
}

TEST_F(KovraCellMenuTest, ExportItemSavesUnderTheWindowsTitleAndShowsWhyItCouldNot)
{
    grid.setWindowTitle(QStringLiteral("库存清单"));
    QTemporaryDir dir;
    platform.saveAnswers = {dir.filePath(QStringLiteral("库存清单")), dir.filePath(QStringLiteral("missing/库存清单"))};
    openMenuOn(1);
    choose(6);
    ASSERT_EQ(platform.saveRequests.size(), 1u);
    EXPECT_EQ(platform.saveRequests[0].initialName, QStringLiteral("库存清单"));
    EXPECT_EQ(platform.saveRequests[0].filters[0].first, QStringLiteral("Excel工作簿(*.xlsx)"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("库存清单.xlsx"))));
    // The file written is named, so that the operator finds it.
    EXPECT_EQ(platform.messageTexts(),
        QStringList {QStringLiteral("已保存到文件:") + dir.filePath(QStringLiteral("库存清单.xlsx"))});
    EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);

    platform.clearMessages();
    choose(6);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith(dir.filePath(QStringLiteral("missing/库存清单.xlsx: "))))
        << platform.messages[0].text.toStdString();
    // Cancelled: nothing written, nothing said.
    platform.clearMessages();
    choose(6);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(KovraCellMenuTest, ItemsAreOwnerDrawnWithCaptionsAndIcons)
{
    openMenuOn(1);
    const QStringList captions {QStringLiteral("升序排列"), QStringLiteral("降序排列"), QStringLiteral("复制此列"),
        QStringLiteral("复制全部"), QStringLiteral("自动设置表格列宽(紧缩)"), QStringLiteral("自动设置表格列宽(松散)"),
        QStringLiteral("导出到文件...")};
    ASSERT_EQ(grid.myMenu()->McPopSubMenu.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(grid.myMenu()->McPopSubMenu[i]->text(), captions[i]);
    EXPECT_EQ(menu()->sizeHint().width(), OwnDrawMenu::ItemWidth);
    const QList<QAction *> actions = menu()->actions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_TRUE(actions[8]->isSeparator()) << "the export entry stands apart at the end";
    EXPECT_EQ(actions[9], grid.myMenu()->McPopSubMenu[6]);
    for (QAction *a : actions)
        EXPECT_EQ(menu()->actionGeometry(a).height(), a->isSeparator() ? 5 : 30) << a->text().toStdString();
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(grid.myMenu()->McPopSubMenu[i]->icon().isNull()) << i;

    // Drawn in the flat colours: the normal item's fill and the icon column's first edge line.
    const QImage shot = menu()->grab().toImage();
    const QRect first = menu()->actionGeometry(actions[0]);
    EXPECT_EQ(codeFromColor(shot.pixelColor(first.left() + 100, first.top() + 2)), 15790320);
    EXPECT_EQ(codeFromColor(shot.pixelColor(first.left() + 26, first.top() + 10)), 14935010);
    const QRect separator = menu()->actionGeometry(actions[2]);
    EXPECT_EQ(codeFromColor(shot.pixelColor(separator.left() + 60, separator.top() + 2)), 14737632);
    menu()->hide();
}

// An English desktop, a language-less one and a zh_TW one all show the whole simplified menu, each
// item with its own icon (an empty caption would give every item the last icon set).
TEST_F(KovraCellMenuTest, EveryLocaleShowsTheSimplifiedCaptionsWithTheirOwnIcons)
{
    const QStringList captions {QStringLiteral("升序排列"), QStringLiteral("降序排列"), QStringLiteral("复制此列"),
        QStringLiteral("复制全部"), QStringLiteral("自动设置表格列宽(紧缩)"), QStringLiteral("自动设置表格列宽(松散)"),
        QStringLiteral("导出到文件...")};
    for (const char *locale : {"en_US", "C", "zh_TW"}) {
        platform.languageId = languageIdForLocale(QLocale(QString::fromLatin1(locale)));
        reloadLibStrings();
        KovraCell other;
        other.resize(300, 230);
        other.show();
        QTest::mousePress(&other, Qt::RightButton, {}, QPoint(20, 5));
        QStringList shown;
        QStringList icons;
        for (const auto &item : other.myMenu()->OwnDrawMenu1->items()) {
            if (item.submenu || item.action->isSeparator())
                continue;
            shown << item.caption;
            icons << QFileInfo(item.iconPath).fileName();
        }
        EXPECT_EQ(shown, captions) << locale;
        EXPECT_EQ(icons.first(), QStringLiteral("2.ico")) << locale;
        EXPECT_EQ(icons.size(), 7) << locale;
        other.myMenu()->McPopMenu->hide();
    }
    platform.languageId = LangSimplifiedChinese;
    reloadLibStrings();
}

// ---------------------------------------------------------------------------------------------

class KovraCellPrintTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        fill(3, 3);
        grid.SetBackColorByCell(255, 1, 1); // red behind row 1, column 1
    }
    QImage printToImage(int drawWidth, bool transparent, int drawStyle = 0)
    {
        QImage page(2600, 1500, QImage::Format_RGB32);
        page.fill(QColor(255, 0, 255));
        QPainter painter(&page);
        painter.setPen(Qt::black);
        grid.PrintGrid(0, 0, painter, drawWidth, transparent, drawStyle);
        return page;
    }
    static std::int32_t at(const QImage &image, int x, int y) { return codeFromColor(image.pixelColor(x, y)); }

    static constexpr std::int32_t Magenta = 0xFF00FF;
};

TEST_F(KovraCellPrintTest, AnotherSurfaceIsDrawnAtScaleSixWithTheGivenLineWidth)
{
    const QImage page = printToImage(2, false);
    const KovraCellModel::Extents ext = grid.model().drawExtents();
    const int X1 = ext.X * 6 + 2 * 2 - 1;
    EXPECT_EQ(at(page, 0, 100), 0) << "the frame";
    EXPECT_EQ(at(page, 1, 100), 0);
    EXPECT_NE(at(page, 2, 100), 0) << "two pixels thick";
    EXPECT_EQ(at(page, X1, 100), 0);
    EXPECT_EQ(at(page, X1 + 1, 100), Magenta) << "nothing beyond the frame";
    EXPECT_EQ(at(page, 40, 30), grid.GetFixedRowBackColor()) << "title band";
    // Row 1 column 1 spans screen x 100..199, y 19..37: its background is red.
    EXPECT_EQ(at(page, 100 * 6 + 40, 19 * 6 + 20), 255);
    // The bar under the title row, 2 thick from 19 x 6, in the title grid colour.
    EXPECT_EQ(at(page, 300, 19 * 6 + 1), grid.GetFixedRowGirdColor());
    EXPECT_NE(at(page, 300, 19 * 6 + 2), grid.GetFixedRowGirdColor());
}

TEST_F(KovraCellPrintTest, AMergedRowIsFilledAcrossInTheColourOfItsFirstCell)
{
    grid.SetBackColorByCell(65280, 2, 0); // green behind row 2's first cell
    grid.SetBackColorByCell(16711680, 2, 2); // blue behind its last
    grid.SetRowIsMergeCols(2, true);
    const QImage page = printToImage(2, false);
    // Row 2 spans screen y 38..56; its last column x 200..299.
    EXPECT_EQ(at(page, 200 * 6 + 40, 38 * 6 + 20), 65280);
    EXPECT_EQ(at(page, 100 * 6 + 40, 19 * 6 + 20), 255) << "row 1 keeps its own cells";
}

TEST_F(KovraCellPrintTest, TransparentPrintingKeepsThePageButDrawsLinesAndTexts)
{
    const QImage page = printToImage(-1, true);
    EXPECT_EQ(at(page, 40, 30), Magenta) << "no title band";
    EXPECT_EQ(at(page, 100 * 6 + 40, 19 * 6 + 20), Magenta) << "no cell background";
    EXPECT_EQ(at(page, 0, 100), 0) << "the frame";
    EXPECT_EQ(at(page, 300, 19 * 6 + 2), grid.GetFixedRowGirdColor());
    bool text = false;
    for (int y = 19 * 6 + 8; y < 38 * 6 && !text; ++y)
        for (int x = 8; x < 99 * 6 && !text; ++x)
            text = at(page, x, y) == 0;
    EXPECT_TRUE(text) << "row 1's text in the pen's colour";
}

TEST_F(KovraCellPrintTest, DottedLinesAndUnknownStyles)
{
    const QImage dotted = printToImage(2, false, 2);
    // Bars of length 2e every 4e: pixels 0..3 drawn, 4..7 not, 8..11 drawn.
    EXPECT_EQ(at(dotted, 2, 0), 0);
    EXPECT_NE(at(dotted, 5, 0), 0);
    EXPECT_EQ(at(dotted, 9, 0), 0);
    const QImage none = printToImage(2, false, 7);
    EXPECT_NE(at(none, 0, 100), 0) << "no frame with another style";
    EXPECT_EQ(at(none, 40, 30), grid.GetFixedRowBackColor()) << "backgrounds still filled";
}

TEST_F(KovraCellPrintTest, APdfPageShowsTheGridAtThePrintersScale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    grid.SetTextByCell(QStringLiteral("进销存"), 1, 0);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        QPainter painter(&printer);
        painter.setPen(Qt::black);
        grid.PrintGrid(20, 30, painter);
    }
    // At 96 dots an inch one screen pixel of the grid is one pixel of the rendered page.
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());

    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 80; };
    auto near = [&](int x, int y, std::int32_t code) {
        const QColor c = page.pixelColor(x, y), want = colorFromCode(code);
        return std::abs(c.red() - want.red()) < 12 && std::abs(c.green() - want.green()) < 12
            && std::abs(c.blue() - want.blue()) < 12;
    };
    const KovraCellModel::Extents ext = grid.model().drawExtents();
    EXPECT_TRUE(dark(20, 30 + 40)) << "the frame's left side";
    EXPECT_TRUE(dark(20 + 100, 30)) << "the frame's top";
    EXPECT_TRUE(dark(20 + ext.X + 1, 30 + 40)) << "the frame's right side";
    EXPECT_FALSE(dark(20 + ext.X + 4, 30 + 40));
    EXPECT_TRUE(near(20 + 30, 30 + 9, grid.GetFixedRowBackColor())) << "the title band";
    EXPECT_TRUE(near(20 + 150, 30 + 28, 255)) << "the red cell";
    EXPECT_TRUE(near(20 + 150, 30 + 47, 16777215)) << "a white cell";
    // Row 1's text lies inside its printed cell, left-aligned.
    bool text = false;
    for (int y = 30 + 20; y < 30 + 37 && !text; ++y)
        for (int x = 20 + 2; x < 20 + 60 && !text; ++x)
            text = dark(x, y);
    EXPECT_TRUE(text);
    bool farRight = false;
    for (int y = 30 + 20; y < 30 + 37; ++y)
        for (int x = 20 + 70; x < 20 + 98; ++x)
            farRight = farRight || dark(x, y);
    EXPECT_FALSE(farRight) << "nothing at the right end of a left-aligned cell";
}

} // namespace
