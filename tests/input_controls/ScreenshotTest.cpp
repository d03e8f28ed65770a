/*
 * Renders the date controls to images, checks their placement and size, and can keep the images as
 * files. Both tests pass their picture to one save step, which does nothing unless a folder is
 * configured, so the checks run either way.
 */
#include "InputControlsFixture.h"

#include "DTPicker.h"
#include "MyDate.h"
#include "MyDatePickerS.h"

#include <QDir>
#include <QPainter>

using namespace kovra;

namespace {

// Grabs the controls as the offscreen platform shows them; with KOVRA_SCREENSHOT_DIR set the
// pictures are written there (docs/screenshots holds the committed ones).
class ScreenshotTest : public InputControlsTest {
protected:
    void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // A failed assertion here leaves only this function; the calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
    }
};

TEST_F(ScreenshotTest, DatePickerWithItsCalendarOpen)
{
    QWidget window;
    window.setGeometry(50, 50, 300, 200);
    window.setAutoFillBackground(true);
    DTPicker picker(&window);
    picker.setGeometry(10, 10, 150, 22);
    picker.setCanBeEmpty(true);
    window.show();
    QTest::mouseClick(picker.Picture1, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(picker.isCalendarOpen());

    // The calendar is a window of its own and is missing from this grab, so it is painted in
    // below. Both images get the same format because QImage comparison takes the format into
    // account.
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The position of a top-level window is in screen coordinates, so the origin of the host
    // window is subtracted.
    const QPoint at = picker.MyDate1->pos() - window.mapToGlobal(QPoint(0, 0));
    const QImage calendar = picker.MyDate1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // What the calendar window shows is its retained surface.
    EXPECT_EQ(calendar.copy(0, 0, 269, 155), picker.MyDate1->surface());
    QPainter p(&shot);
    p.drawImage(at, calendar);
    p.end();
    // The picker starts at y 10 and is 22 high, so the calendar opens directly beneath it at y 32.
    EXPECT_EQ(at, QPoint(10, 32));
    save(shot, QStringLiteral("date-picker-calendar-open.png"));
}

TEST_F(ScreenshotTest, DateRangePickerInStyleOne)
{
    MyDatePickerS range;
    range.setStyle(1);
    range.show();
    const QImage shot = range.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(419, 44));
    save(shot, QStringLiteral("date-range-picker-style1.png"));
}

} // namespace
