// Pictures of the partner list on the demo shop and of the item editor with an owner's column,
// grabbed offscreen; written to $KOVRA_SCREENSHOT_DIR when it is set.

#include "MasterDataFixture.h"

#include "shop_file/ShopDatabase.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using MasterDataScreenshot = MasterDataTest;

TEST_F(MasterDataScreenshot, PartnerList)
{
    useDemoShop();
    open(MasterKind::Partners);
    list->resize(980, 460);
    list->FilterMC1->RefreshMC();
    ASSERT_GT(gridRows(), 0);
    const QImage shot = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A supplier's 作为供货商 cell is drawn green.
    const int row = rowOf(u8("作为供货商"), u8("是"));
    ASSERT_GT(row, 0);
    const RECT cell = grid().GetCellRect(row, grid().GetColNumByCap(u8("作为供货商")));
    const QPoint inGrid = grid().mapTo(list.get(), QPoint(cell.Left + 3, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(shot.pixelColor(inGrid), QColor(209, 241, 207));
    saveScreenshot(shot, "partner-list.png");
}

TEST_F(MasterDataScreenshot, ItemEditorWithAnOwnersColumn)
{
    useDemoShop();
    for (const QStringList &view : rows(u8("select name from sqlite_master where type='view'")))
        db->execute(u8("DROP VIEW [") + view.front() + u8("]"));
    db->execute(u8("ALTER TABLE 商品信息 RENAME COLUMN 商品助记码 TO 产地"));
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 商品助记码 TEXT"));
    shop_file::createSavedQueries(*db);
    shop_file::rebuildViews(*db);
    db->execute(u8("UPDATE 商品信息 SET 产地 = '山东青岛'"));
    open(MasterKind::Items);
    grid().SetSelectedSingleRow(2);
    click(list->CmdEdit);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(field(u8("产地")));
    EXPECT_EQ(field(u8("产地"))->Text(), u8("山东青岛"));
    EXPECT_EQ(editor->labInfosTit[5]->text(), u8("产地:"));
    type(field(u8("计量单位")), u8("箱"));
    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(shot.height(), editor->cmdAdd->geometry().bottom());
    saveScreenshot(shot, "item-editor.png");
}

} // namespace
} // namespace kovra::test
