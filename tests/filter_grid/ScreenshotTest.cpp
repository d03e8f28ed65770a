#include "FilterGridFixture.h"
#include "FilterMC.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

// The item list as the offscreen platform shows it, two boxes filled. With KOVRA_DEMO_DB naming a
// demo shop database (KovraNewDB --demo) the list shows its items; with KOVRA_SCREENSHOT_DIR set
// the picture is written there (docs/screenshots holds the committed one).
TEST_F(FilterGridTest, ScreenshotOfTheItemListWithTwoBoxesFilled)
{
    const QString demo = qEnvironmentVariable("KOVRA_DEMO_DB");
    std::unique_ptr<Connection> demoDb;
    QTemporaryDir copyDir;
    if (!demo.isEmpty()) {
        const QString copy = copyDir.filePath(QStringLiteral("kovraDB.mdb"));
        ASSERT_TRUE(QFile::copy(demo, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        demoDb = openDatabase(copy);
        pub.setCdb(demoDb.get());
    }
    const QString name = demo.isEmpty() ? QStringLiteral("螺") : QStringLiteral("水");
    const QString unit = demo.isEmpty() ? QStringLiteral("盒") : QStringLiteral("瓶");

    FilterMC fmc;
    fmc.setObjectName(QStringLiteral("FilterMC1"));
    fmc.resize(560, 240);
    QObject::connect(
        &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
        [](QString &Openstr, int &) { Openstr = QStringLiteral("select * from 商品信息 where 1=2"); },
        Qt::DirectConnection);
    QObject::connect(
        &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
        [&](QString &Openstr) {
            Openstr = QStringLiteral("select * from 商品信息 where 1=1 ")
                + ClsKovraCellExt().MakeOpenstr(fmc, fmc.MC()->GetCols()) + QStringLiteral(" ORDER BY 商品编号 ");
        },
        Qt::DirectConnection);
    fmc.show();
    fmc.Load(false);
    fmc.MC()->SetColsWidth({70, 180, 70, 120, 120});
    fmc.FastFilter(1)->setText(name);
    fmc.FastFilter(2)->setText(unit);
    fmc.RefreshMC();
    ASSERT_GE(fmc.MC()->GetRows(), 2);
    EXPECT_EQ(fmc.FastFilter(1)->BackColor(), FastFilterColorManyValues);
    EXPECT_EQ(fmc.FastFilter(2)->BackColor(), FastFilterColorOneValue);
    EXPECT_EQ(fmc.FastFilter(3)->BackColor(), FastFilterColorEmpty);

    const QImage shot = fmc.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside each filled box, right of its text.
    auto pixel = [&](int box) {
        const UTextbox *b = fmc.FastFilter(box);
        return shot.pixelColor(b->x() + b->width() - 6, b->y() + b->height() / 2);
    };
    EXPECT_EQ(pixel(1), QColor(224, 224, 224));
    EXPECT_EQ(pixel(2), QColor(193, 255, 193));

    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("filter-grid-items.png"))));
    }
    pub.setCdb(&db.connection());
}

} // namespace
