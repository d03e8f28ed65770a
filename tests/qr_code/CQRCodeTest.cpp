#include "CQRCode.h"
#include "ZbarDecoder.h"

#include "CodePage936.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

const QRgb Untouched = qRgb(200, 0, 0);
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

QImage canvas(int w, int h, int dpi = 96)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Untouched);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The drawn area: pixels that are no longer the canvas colour.
QRect drawnRect(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Untouched)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(CQRCode, DrawsEachModuleAsAZoomSizedSquare)
{
    CQRCode qr;
    qr.SetSourceStr(QStringLiteral("KOVRA"));
    const CQRCode::QRMatrix m = qr.GetQRBytes(QStringLiteral("KOVRA"));
    ASSERT_EQ(m.size(), 21u);
    QImage image = canvas(200, 150);
    qr.DrawBytesToPictureBox(image, 3, 100, 50);

    EXPECT_EQ(drawnRect(image), QRect(100, 50, 63, 63));
    // The top-left module (finder, dark) covers pixels 100-102 x 50-52.
    for (int x = 100; x <= 102; ++x)
        for (int y = 50; y <= 52; ++y)
            EXPECT_EQ(image.pixel(x, y), Black);
    // Every module is painted in full, light ones white, along the first index as x.
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            for (int p : {0, 2}) {
                const QRgb expected = m[x][y] ? Black : White;
                ASSERT_EQ(image.pixel(100 + x * 3 + p, 50 + y * 3 + p), expected) << x << "," << y;
            }
}

TEST(CQRCode, ZoomOfZeroOrLessCountsAsOne)
{
    CQRCode qr;
    qr.SetSourceStr(QStringLiteral("12"));
    for (int zoom : {0, -5}) {
        QImage image = canvas(40, 40);
        qr.DrawBytesToPictureBox(image, zoom);
        EXPECT_EQ(drawnRect(image), QRect(0, 0, 21, 21)) << zoom;
    }
}

TEST(CQRCode, DrawsInDevicePixelsWhateverThePaintersTransform)
{
    CQRCode qr;
    qr.SetSourceStr(QStringLiteral("12"));
    QImage image = canvas(100, 100);
    QPainter painter(&image);
    painter.scale(2, 2);
    painter.translate(5, 5);
    qr.DrawBytesToPictureBox(painter, 2, 10, 20);
    // The caller's transform is back once the symbol is drawn.
    EXPECT_EQ(painter.transform(), QTransform().scale(2, 2).translate(5, 5));
    painter.end();
    EXPECT_EQ(drawnRect(image), QRect(10, 20, 42, 42));
}

TEST(CQRCode, DrawingWithoutASymbolFailsAndDrawsNothing)
{
    CQRCode qr;
    QImage image = canvas(50, 50);
    int zoom = 10;
    EXPECT_THROW(qr.DrawBytesToPictureBox(image, 2), kovra::QRCodeError);
    EXPECT_THROW(qr.DrawBytesToPrinter(image, 0, 0, zoom), kovra::QRCodeError);
    EXPECT_EQ(zoom, 10);

    qr.SetSourceStr(QStringLiteral("A"));
    qr.SetSourceStr(QString());
    EXPECT_THROW(qr.DrawBytesToPictureBox(image, 2), kovra::QRCodeError);
    QPainter painter(&image);
    EXPECT_THROW(qr.DrawBytesToPrinter(painter), kovra::QRCodeError);
    painter.end();
    EXPECT_TRUE(drawnRect(image).isNull());
}

TEST(CQRCode, TooLongATextDrawsOneWhiteSquare)
{
    CQRCode qr;
    qr.SetSourceStr(QString(3000, u'z'));
    QImage image = canvas(20, 20);
    qr.DrawBytesToPictureBox(image, 4, 2, 2);
    EXPECT_EQ(drawnRect(image), QRect(2, 2, 4, 4));
    EXPECT_EQ(image.pixel(3, 3), White);
}

TEST(CQRCode, GetQRBytesLeavesTheKeptSymbolAlone)
{
    CQRCode qr;
    qr.SetSourceStr(QStringLiteral("A"));
    EXPECT_EQ(qr.GetQRBytes(QString(300, u'a')).size(), std::size_t(4 * 13 + 17));
    EXPECT_TRUE(qr.GetQRBytes(QString()).empty());
    QImage image = canvas(30, 30);
    qr.DrawBytesToPictureBox(image, 1);
    EXPECT_EQ(drawnRect(image), QRect(0, 0, 21, 21));
}

TEST(CQRCode, IsStringNumericIsTheSharedTest)
{
    CQRCode qr;
    EXPECT_TRUE(qr.IsStringNumeric(QStringLiteral(" -12.5 ")));
    EXPECT_FALSE(qr.IsStringNumeric(QString()));
    EXPECT_FALSE(qr.IsStringNumeric(QStringLiteral("12a")));
}

struct ModuleSizeCase {
    int zoom;
    int dpi;
    int moduleSize;
};

TEST(CQRCode, PrinterModuleSizeKeepsThePrintedSize)
{
    const ModuleSizeCase cases[] = {
        {10, 600, 10},
        {3, 600, 3},
        {5, 300, 2},
        {7, 300, 4},
        {3, 300, 2},
        {1, 300, 1},
        {10, 1200, 20},
        {10, 72, 1},
        {20, 96, 3},
        {10, 360, 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CQRCode::printerModuleSize(c.zoom, c.dpi), c.moduleSize) << c.zoom << " @ " << c.dpi;
}

TEST(CQRCode, PrinterHandsBackTheModuleSizeUsed)
{
    CQRCode qr;
    qr.SetSourceStr(QStringLiteral("12"));
    struct Case {
        int dpi, zoomIn, zoomOut;
    };
    for (const Case &c :
        {Case {300, -1, 5}, Case {600, -1, 10}, Case {300, 5, 2}, Case {600, 0, 1}, Case {600, -3, 1}}) {
        QImage page = canvas(400, 400, c.dpi);
        int zoom = c.zoomIn;
        qr.DrawBytesToPrinter(page, 7, 9, zoom);
        EXPECT_EQ(zoom, c.zoomOut) << c.dpi << " " << c.zoomIn;
        EXPECT_EQ(drawnRect(page), QRect(7, 9, 21 * c.zoomOut, 21 * c.zoomOut)) << c.dpi << " " << c.zoomIn;
    }
    QImage page = canvas(400, 400, 300);
    qr.DrawBytesToPrinter(page);
    EXPECT_EQ(drawnRect(page), QRect(0, 0, 21 * 5, 21 * 5));
}

// A printed page read back by a real reader: the PDF printer at 300 dpi, rendered by pdftoppm.
TEST(CQRCode, PrintedSymbolDecodes)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    const QString text = QStringLiteral("购进入库单 购进202403150002");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        QPainter painter(&printer);
        CQRCode qr;
        qr.SetSourceStr(text);
        int zoom = -1;
        qr.DrawBytesToPrinter(painter, 300, 300, zoom);
        EXPECT_EQ(zoom, 5);
    }
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const auto decoded = kovra::test::zbarDecodeFile(dir.filePath(QStringLiteral("page.png")));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, kovra::toCp936(text));
}
