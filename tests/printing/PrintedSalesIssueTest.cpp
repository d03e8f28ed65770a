// A sales issue of 23 lines on the delivered template of ten lines a page, written through Qt's
// PDF output: three pages, each with its page number and page sum, the QR code reading the number
// and the total; the same pages as the real queue prints them (CupsPrintTest), where no CUPS runs.
// With KOVRA_SCREENSHOT_DIR set, the preview is saved there as a picture (docs/screenshots).

#include "SalesIssuePages.h"

#include "printing/FrmPrintPreview.h"
#include "printing/PrintReplay.h"

#include "CPublic.h"
#include "CodePage936.h"
#include "KovraCell.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "ZbarDecoder.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

TEST(PrintedSalesIssueTest, ThreePagesOnTheDeliveredTemplate)
{
    const Poppler poppler;
    if (!poppler.installed())
        GTEST_SKIP() << "poppler-utils are not installed";
    ScopedRecordingPlatform desktop;
    DeliveredSalesIssue issue;
    ASSERT_TRUE(issue.loaded);
    const QImage &seal = issue.seal;
    const PrintLayout layout = issue.layout();
    ASSERT_EQ(layout.pages.size(), 3u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sales.pdf"));
    ASSERT_TRUE(writeLayoutToPdf(layout, pdf, seal));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString text = poppler.text(pdf, p + 1);
        for (const char *expected : SalesIssuePageTexts[p])
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(SalesIssueTotalCapitals));
        EXPECT_TRUE(text.contains(QStringLiteral("城南五金店")));
        EXPECT_EQ(searchableTextFaults(text), QString()) << text.toStdString();
    }

    const QString picture = poppler.render(pdf, 1, 200, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(picture.isEmpty());
    const auto decoded = zbarDecodeFile(picture);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, toCp936(SalesIssueQrText));
}

// The preview as the operator sees it: the page on its grey backdrop, the frame naming the printer,
// and the lines grid at the template's size showing on each page the lines that page prints.
TEST(PrintedSalesIssueTest, ThePreviewOfTheFirstPage)
{
    ScopedRecordingPlatform desktop;
    desktop.printers = {QStringLiteral("Office-PDF")};
    DeliveredSalesIssue issue;
    ASSERT_TRUE(issue.loaded);
    const PrintTemplate &tmpl = issue.tmpl;
    FrmPrintPreview preview(PreviewDocument {tmpl, salesIssue(), &issue.pub, issue.printed},
        QStringLiteral("Office-PDF"), issue.seal, QString());
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 620);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::qWait(50);
    const QImage image = preview.grab().toImage();
    EXPECT_EQ(preview.F->title(), QStringLiteral("操作       当前列印机:Office-PDF    (可在\"参数设置\"中选择打印机)"));
    // Right of the page, the backdrop.
    const QPoint beside = preview.P2->viewport()->mapTo(&preview, QPoint(preview.p1->width() + 20, 20));
    EXPECT_EQ(image.pixelColor(beside * image.devicePixelRatio()), QColor(0xE0, 0xE0, 0xE0));
    // The page itself is white, the seal's own background seen through.
    const QPoint page = preview.p1->mapTo(&preview, QPoint(tmpl.SealX + 3, tmpl.SealY + 3));
    EXPECT_EQ(image.pixelColor(page * image.devicePixelRatio()), QColor(Qt::white));
    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("print-preview.png"))));
    }

    KovraCell *grid = preview.MC;
    ASSERT_NE(grid, nullptr);
    // 243 pixels of rows 22 high: the title row and ten lines, as on paper.
    EXPECT_EQ(grid->geometry(), QRect(tmpl.GridX, tmpl.GridY, tmpl.GridWidth, tmpl.GridHeight));
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(grid->GetTopRow(), 1 + 10 * page) << page;
        EXPECT_EQ(grid->GetTextByCell(grid->GetTopRow(), 3), QString::number(1 + 10 * page)) << page;
        QTest::mouseClick(preview.CmdPage[1], Qt::LeftButton);
    }
}

} // namespace
} // namespace kovra::test
