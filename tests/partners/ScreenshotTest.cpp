// The partner list as an operator sees it, drawn offscreen. With KOVRA_SCREENSHOT_DIR set, the
// picture is also saved there (docs/screenshots).
#include "DemoShopControls.h"

#include "partners/FrmUnitSelect.h"
#include "partners/UCUnitSelect.h"

#include "FilterMC.h"

#include <QDir>
#include <QImage>
#include <QTimer>

using namespace kovra;
using namespace kovra::test;

namespace {

class PartnerListPicture : public DemoShopControls { };

TEST_F(PartnerListPicture, TheListOfASalesDocumentShowsItsCustomers)
{
    auto *box = new UCUnitSelect(query, &host);
    box->setGeometry(10, 10, 200, 24);
    box->setShowSupplier(false);
    showHost();
    QImage image;
    QTimer::singleShot(0, box, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->unitList() && box->unitList()->isVisible(); }, 5000));
        FrmUnitSelect &list = *box->unitList();
        QTest::qWait(50);
        image = list.grab().toImage();
        list.hide();
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(611, 577) * image.devicePixelRatio());
    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("partner-select.png"))));
    }
}

} // namespace
