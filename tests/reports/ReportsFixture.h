#pragma once

// The demo shop, and the report screens opened as the main menu opens them, for an operator
// holding all but some permissions.

#include "FilterMC.h"
#include "ShopScreenFixture.h"
#include "shop_file/DemoShop.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace kovra::test {

class ReportsTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        if (IsSkipped())
            return;
        shop_file::addDemoShop(*db, shop_file::generateDemoPasswords(), QDate(2024, 3, 15));
    }

    void TearDown() override
    {
        screen.reset();
        ShopScreenTest::TearDown();
    }

    const ShopContext &operatorWithout(const std::vector<int> &denied = {})
    {
        return ShopScreenTest::operatorWithout(2, denied);
    }

    template <class Screen> Screen &open(Screen *made)
    {
        screen.reset(made);
        made->resize(1000, 640);
        made->show();
        made->FilterMC1->RefreshMC();
        desktop.clearMessages();
        return *made;
    }

    void closeScreen()
    {
        screen->close();
        screen.reset();
    }

    KovraCell &gridOf(FilterMC *filter) { return *filter->MC(); }
    static QStringList titles(KovraCell &grid)
    {
        QStringList out;
        for (int c = 0; c < grid.GetCols(); ++c)
            out << grid.GetTextByCell(0, c);
        return out;
    }

    // The caption's text has room beside the tick, as the style lays the box out.
    static bool captionFits(const QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return box->fontMetrics().horizontalAdvance(box->text()) <= room.width();
    }

    std::unique_ptr<QWidget> screen;
};

} // namespace kovra::test
