// Replaying laid-out pages: bars and dashes in device pixels, the seal's background, and a page
// written through Qt's PDF output read back with pdftotext.

#include "TemplateFiles.h"

#include "printing/PrintReplay.h"

#include "CPublic.h"
#include "CodePage936.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "ZbarDecoder.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

QImage replayed(const PrintPage &page, double k, QSize size = QSize(200, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    replayPage(painter, page, k);
    return image;
}

bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

TEST(PrintReplayTest, LinesAreBarsOfTheirScaledWidthAndDotsAreDashesOfTwiceIt)
{
    PrintPage page;
    page.ops = {lineOp(10, 10, 60, 10, 1, false), lineOp(10, 40, 60, 40, 1, true), lineOp(90, 10, 90, 30, 1, false)};
    const QImage image = replayed(page, 2);
    // Solid: x 20 … 120 at y 20, two pixels thick.
    EXPECT_TRUE(dark(image, 20, 20) && dark(image, 120, 21) && dark(image, 70, 21));
    EXPECT_FALSE(dark(image, 70, 22) || dark(image, 121, 20) || dark(image, 19, 20));
    // Dotted: dashes of 4 every 8 pixels from x 20, cut at x 120.
    for (int x = 20; x <= 120; ++x)
        EXPECT_EQ(dark(image, x, 80), (x - 20) % 8 < 4) << x;
    EXPECT_FALSE(dark(image, 124, 80));
    // Vertical: x 180 … 181 from y 20 to 60.
    EXPECT_TRUE(dark(image, 181, 20) && dark(image, 180, 60));
    EXPECT_FALSE(dark(image, 182, 40) || dark(image, 180, 61));
}

// A surface that could not be made (a page too large for memory) leaves the painter inactive: the
// page draws nothing and throws nothing, since the screen page is drawn inside a paint event.
TEST(PrintReplayTest, AnInactivePainterDrawsNothing)
{
    PrintPage page;
    PrintOp qr;
    qr.kind = PrintOp::Kind::QR;
    qr.text = QStringLiteral("销售2024-03-05-0012 1234.50");
    page.ops.push_back(qr);
    QPainter painter;
    EXPECT_NO_THROW(replayPage(painter, page, 1.0));
}

TEST(PrintReplayTest, TheScreenSealShowsOnlyWhatDiffersFromItsCornerPixel)
{
    QImage seal(4, 4, QImage::Format_RGB32);
    seal.fill(qRgb(250, 250, 250));
    seal.setPixel(1, 2, qRgb(200, 0, 0));
    const QImage shown = sealWithoutBackground(seal);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 0);
    EXPECT_EQ(shown.pixel(1, 2), qRgba(200, 0, 0, 255));
    EXPECT_TRUE(sealWithoutBackground(QImage()).isNull());
}

class PdfPageTest : public ::testing::Test {
protected:
    ScopedRecordingPlatform desktop;
    TemplateFiles files;
};

TEST_F(PdfPageTest, APageWrittenThroughQtsPdfOutputHoldsItsTexts)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    PrintTemplate tmpl;
    ASSERT_TRUE(LoadFromInI(
        files.write(PageKeys
            + QStringLiteral("[McInfo]\nVisible=True\nx=30\ny=120\nWidth=850\nHeight=115\nDrawStyle=0\nDrawWidth=1\n"
                             "[QR]\nPrintQR=1\nx=780\ny=10\n[Seal]\nPrintSeal=1\nx=600\ny=300\n"
                             "Lab///30///20///宋体///False///16///公司///公司名称内容//////2///850///30\n"
                             "Lab///30///340///宋体///False///9///页///页码//////0///0///0\n"
                             "Lab///30///360///宋体///False///9///本页///本页金额大写内容//////0///0///0\n"
                             "Text///30///420///60///80///宋体///10///备注一二三四五六七八九十///x///t///False\n")),
        QString(), tmpl));
    PrintDocument doc;
    doc.CompanyName = QStringLiteral("城南五金店");
    doc.Number = QStringLiteral("销售2024-03-05-0012");
    doc.titles = {QStringLiteral("商品名称"), QStringLiteral("金额")};
    for (int i = 1; i <= 7; ++i)
        doc.lines.push_back({QStringLiteral("螺丝%1").arg(i), QStringLiteral("10")});
    CPublic pub;
    // (115 - 1) / 19 - 1 = 5 lines a page.
    const QImage seal(sourcePath(QStringLiteral("data/PrintTemplate/Seal.png")));
    ASSERT_FALSE(seal.isNull());
    const PrintLayout layout = layoutDocument(tmpl, doc, pub, QDate(2024, 3, 5), seal.size());
    ASSERT_EQ(layout.pages.size(), 2u);
    const QString pdf = files.path(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writeLayoutToPdf(layout, pdf, seal));

    const auto pageText = [&](int page) {
        QProcess run;
        run.start(pdftotext,
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        run.waitForFinished(30000);
        return QString::fromUtf8(run.readAllStandardOutput()).remove(u' ');
    };
    const QString first = pageText(1);
    const QString second = pageText(2);
    EXPECT_TRUE(first.contains(QStringLiteral("城南五金店"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("页码:第1页,共2页"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("伍拾元整")));
    EXPECT_TRUE(first.contains(QStringLiteral("螺丝5")));
    EXPECT_FALSE(first.contains(QStringLiteral("螺丝6")));
    EXPECT_TRUE(first.contains(QStringLiteral("备注")));
    EXPECT_TRUE(second.contains(QStringLiteral("页码:第2页,共2页"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("贰拾元整")));
    EXPECT_TRUE(second.contains(QStringLiteral("螺丝7")));

    // The first page as a 300 dpi picture: the QR code reads the number and the total in code page
    // 936, and the seal's red star sits where the template puts the seal (its centre, 125 x 122 of
    // the full picture, at 1 / 2.083333 on the page from 600, 300).
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QString png = files.path(QStringLiteral("page"));
    ASSERT_EQ(QProcess::execute(pdftoppm,
                  {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                      QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      pdf, png}),
        0);
    const QImage rendered(png + QStringLiteral(".png"));
    ASSERT_FALSE(rendered.isNull());
    const auto decoded = zbarDecodeFile(png + QStringLiteral(".png"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, toCp936(QStringLiteral("销售2024-03-05-0012 70.00")));
    const double k = 300.0 / 96.0;
    const QColor star = rendered.pixelColor(int((600 + 125 / 2.083333) * k), int((300 + 122 / 2.083333) * k));
    EXPECT_GT(star.red(), 150);
    EXPECT_LT(star.green(), 100);
    EXPECT_EQ(rendered.pixelColor(int(590 * k), int(300 * k)), QColor(Qt::white));
}

} // namespace
} // namespace kovra::test
