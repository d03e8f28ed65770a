// A sales issue of 23 lines on the delivered template of ten lines a page, written through Qt's
// PDF output: three pages, each with its page number and page sum, the QR code reading the number
// and the total. With KOVRA_SCREENSHOT_DIR set, the first page is also saved there as a picture
// (docs/screenshots).

#include "printing/FrmPrintPreview.h"
#include "printing/PrintReplay.h"

#include "CPublic.h"
#include "CodePage936.h"
#include "Currency.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "ZbarDecoder.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

PrintDocument salesIssue()
{
    PrintDocument doc;
    doc.CompanyName = QStringLiteral("幸福小铺商贸有限公司");
    doc.PartnerName = QStringLiteral("城南五金店");
    doc.MakerName = QStringLiteral("张三");
    doc.DateText = QStringLiteral("2024-03-05");
    doc.Number = QStringLiteral("销售2024-03-05-0012");
    doc.titles = {QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
        QStringLiteral("单价"), QStringLiteral("金额")};
    doc.alignments = {0, 0, 2, 1, 1, 1};
    doc.widths = {30, 20, 8, 10, 12, 14};
    const QString items[] = {QStringLiteral("十字螺丝"), QStringLiteral("膨胀螺栓"), QStringLiteral("六角螺母"),
        QStringLiteral("平垫圈"), QStringLiteral("自攻螺钉")};
    const QString sizes[] = {QStringLiteral("M4×20"), QStringLiteral("M8×80"), QStringLiteral("M6"),
        QStringLiteral("Φ8"), QStringLiteral("ST4.2×25")};
    // Line i: i boxes at 2.5 each, so that each page's sum is easy to state.
    for (int i = 1; i <= 23; ++i) {
        const QString amount = Currency::parse(QString::number(i * 2.5)).value().toFixed4();
        doc.lines.push_back(
            {items[i % 5], sizes[i % 5], QStringLiteral("盒"), QString::number(i), QStringLiteral("2.5000"), amount});
    }
    return doc;
}

QString pdfText(const QString &pdftotext, const QString &pdf, int page)
{
    QProcess run;
    run.start(pdftotext,
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
            QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    // The CJK font maps some glyphs back to radicals (⾦ for 金, ⻚ for 页).
    return QString::fromUtf8(run.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2EDA), QChar(0x9875))
        .remove(u' ');
}

TEST(PrintedSalesIssueTest, ThreePagesOnTheDeliveredTemplate)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ScopedRecordingPlatform desktop;
    PrintTemplate tmpl;
    ASSERT_TRUE(LoadFromInI(templatePathForKind(sourcePath(QStringLiteral("data")), 3), QString(), tmpl));
    const QImage seal(sourcePath(QStringLiteral("data/PrintTemplate/Seal.png")));
    CPublic pub;
    const PrintLayout layout = layoutDocument(tmpl, salesIssue(), pub, QDate(2024, 3, 5), seal.size());
    ASSERT_EQ(layout.pages.size(), 3u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sales.pdf"));
    ASSERT_TRUE(writeLayoutToPdf(layout, pdf, seal));
    // Sums of 2.5 × i over lines 1–10, 11–20, 21–23; the whole document 690.
    const char *pageTexts[][3] = {
        {"页码:第1页,共3页", "137.5", "壹佰叁拾柒元伍角整"},
        {"页码:第2页,共3页", "387.5", "叁佰捌拾柒元伍角整"},
        {"页码:第3页,共3页", "165", "壹佰陆拾伍元整"},
    };
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString text = pdfText(pdftotext, pdf, p + 1);
        for (const char *expected : pageTexts[p])
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("陆佰玖拾元整")));
        EXPECT_TRUE(text.contains(QStringLiteral("城南五金店")));
    }

    const QString picture = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(QProcess::execute(pdftoppm,
                  {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"), QStringLiteral("1"),
                      QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      pdf, picture}),
        0);
    const auto decoded = zbarDecodeFile(picture + QStringLiteral(".png"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, toCp936(QStringLiteral("销售2024-03-05-0012 690.00")));

    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("printed-sales-issue.png"));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(picture + QStringLiteral(".png"), target));
    }
}

// The preview as the operator sees it: the page on its grey backdrop, the frame naming the printer.
TEST(PrintedSalesIssueTest, ThePreviewOfTheFirstPage)
{
    ScopedRecordingPlatform desktop;
    desktop.printers = {QStringLiteral("Office-PDF")};
    PrintTemplate tmpl;
    ASSERT_TRUE(LoadFromInI(templatePathForKind(sourcePath(QStringLiteral("data")), 3), QString(), tmpl));
    const QImage seal(sourcePath(QStringLiteral("data/PrintTemplate/Seal.png")));
    CPublic pub;
    FrmPrintPreview preview(
        layoutDocument(tmpl, salesIssue(), pub, QDate(2024, 3, 5), seal.size()), QStringLiteral("Office-PDF"), seal);
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 620);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::qWait(50);
    const QImage image = preview.grab().toImage();
    EXPECT_EQ(preview.F->title(), QStringLiteral("操作       当前列印机:Office-PDF"));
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
}

} // namespace
} // namespace kovra::test
