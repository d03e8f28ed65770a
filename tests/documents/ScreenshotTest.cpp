// The stock panel of a sales issue as an operator sees it, drawn offscreen. With
// KOVRA_SCREENSHOT_DIR set, the picture is also saved there (docs/screenshots).
#include "../partners/DemoShopControls.h"

#include "documents/UCStockSelect.h"

#include "FilterMC.h"

#include <QDir>
#include <QImage>

using namespace kovra;
using namespace kovra::test;

namespace {

class StockPanelPicture : public DemoShopControls { };

TEST_F(StockPanelPicture, ASalesIssueShowsTheLotsInStock)
{
    auto *panel = new UCStockSelect(query, &host);
    panel->setGeometry(0, 0, 800, 420);
    int loads = 0;
    QObject::connect(panel->FilterMC1, &FilterMC::DoCountAndSum, panel, [&] { ++loads; });
    showHost();
    panel->setMode(3);
    panel->setSelectedUnitSn(7);
    panel->StartToWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads >= 1; }, 5000));
    const QImage image = panel->grab().toImage();
    EXPECT_EQ(image.size(), panel->size() * image.devicePixelRatio());
    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("stock-panel.png"))));
    }
}

} // namespace
