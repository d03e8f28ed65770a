// The grid read through Qt's accessibility as a screen reader reads it: the demo shop's items in
// both storage modes, the titles as column headers, the hidden columns left out, sorting, and the
// current cell and the selection as the keys and the mouse move them.

#include "AccessibilitySupport.h"
#include "MasterDataFixture.h"
#include "ViewTestSupport.h"

#include "ClsKovraCellExt.h"

using namespace kovra;
using namespace kovra::test;

namespace {

const QString ItemsSetUp = QStringLiteral("select 商品编号, 商品名称, 计量单位, 商品助记码 from 商品信息 where 1=2");
const QString Items = QStringLiteral("select 商品编号, 商品名称, 计量单位, 商品助记码 from 商品信息 order by 商品编号");

QAccessibleTableInterface *tableOf(KovraCell &grid)
{
    QAccessibleInterface *iface = accessible(&grid);
    return iface ? iface->tableInterface() : nullptr;
}

class DemoItemsGrid : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        useDemoShop();
        expected = rows(Items);
        ASSERT_GE(expected.size(), 3u);
    }
    void setUpColumns(KovraCell &mc)
    {
        int hideCols = 1;
        ext.GetMCTitleAndTpye(nullptr, mc, ItemsSetUp, hideCols, QString(), titleTexts, titleRefs);
        // The mnemonic column is kept out of sight, as the lists keep it.
        mc.SetHideCols(1);
    }
    // The shown columns of a row as the database has it.
    QStringList expectedRow(int row) const { return expected[std::size_t(row - 1)].mid(0, 3); }

    ClsKovraCellExt ext;
    KovraTextMatrix titleTexts, texts;
    KovraTextRefTable titleRefs, refs;
    std::vector<QStringList> expected;
};

TEST_F(DemoItemsGrid, AClientReadsTheRowsTheTitlesAndEachShownCellButNotTheHiddenColumn)
{
    KovraCell mc;
    setUpColumns(mc);
    ext.LoadDBRecordsetToMC2(nullptr, mc, Items);
    QAccessibleInterface *iface = accessible(&mc);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    QAccessibleTableInterface *table = iface->tableInterface();
    ASSERT_NE(table, nullptr);

    EXPECT_EQ(table->rowCount(), int(expected.size()));
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(rowTexts(table, 2), expectedRow(3));
    EXPECT_EQ(table->cellAt(2, 3), nullptr);
    EXPECT_EQ(table->cellAt(int(expected.size()), 0), nullptr);

    QAccessibleInterface *cell = table->cellAt(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->parent(), iface);
    EXPECT_EQ(iface->child(iface->indexOfChild(cell)), cell);
    QAccessibleTableCellInterface *tableCell = cell->tableCellInterface();
    ASSERT_NE(tableCell, nullptr);
    EXPECT_EQ(tableCell->rowIndex(), 2);
    EXPECT_EQ(tableCell->columnIndex(), 1);
    const QList<QAccessibleInterface *> headers = tableCell->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.front()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(headers.front()->text(QAccessible::Name), QStringLiteral("商品名称"));
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("商品编号"));
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("计量单位"));
    // Every row's cells, headers first, are the table's children.
    EXPECT_EQ(iface->childCount(), (int(expected.size()) + 1) * 3);
}

TEST_F(DemoItemsGrid, AfterASortTheTextsFollowTheRowsAndTheClientIsToldOfIt)
{
    KovraCell mc;
    setUpColumns(mc);
    ext.LoadDBRecordsetToMC2(nullptr, mc, Items);
    QAccessibleTableInterface *table = tableOf(mc);
    ASSERT_NE(table, nullptr);
    const QStringList before = rowTexts(table, 2);

    ListeningClient client;
    mc.SortByCol(0, true, true);
    const int n = int(expected.size());
    EXPECT_EQ(rowTexts(table, 0), expectedRow(n));
    EXPECT_EQ(rowTexts(table, 2), expectedRow(n - 2));
    EXPECT_NE(rowTexts(table, 2), before);
    EXPECT_FALSE(client.of(&mc, QAccessible::TableModelChanged).empty());
}

TEST_F(DemoItemsGrid, InShadowModeTheTextsAreTheCallersOwn)
{
    KovraCell mc;
    mc.SetShadowMode(true);
    setUpColumns(mc);
    ext.LoadDBRecordsetToMC(nullptr, mc, Items, texts, refs);
    QAccessibleTableInterface *table = tableOf(mc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), int(expected.size()));
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(rowTexts(table, 2), expectedRow(3));
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("商品名称"));

    // The grid refers to the caller's texts, so a change there is what the client reads next.
    texts.at(3, 1) = QStringLiteral("改过的名称");
    EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("改过的名称"));
    // Shadow mode has no current cell and no editor: asking must raise no refusal.
    EXPECT_EQ(accessible(&mc)->focusChild(), nullptr);
    EXPECT_FALSE(table->cellAt(2, 1)->state().focused);
    EXPECT_TRUE(desktop.messageTexts().isEmpty()) << desktop.messageTexts().join(u'\n').toStdString();
}

class GridCursor : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        grid.resize(600, Height);
        fill(5, 4);
        grid.SetEditableByCol(McColEditableWrite, 0, 1);
        grid.SetHideCols(1);
        grid.ReDrawGrid();
        table = tableOf(grid);
        ASSERT_NE(table, nullptr);
    }
    bool focusedAt(int row, int col) const { return table->cellAt(row, col)->state().focused; }
    void key(Qt::Key k) { QTest::keyClick(editor(), k); }

    QAccessibleTableInterface *table = nullptr;
};

TEST_F(GridCursor, TheCurrentCellMovesWithTheArrowKeysAndTheEditorIsTheFocusedEditableChild)
{
    EXPECT_EQ(table->columnCount(), 3);
    ListeningClient client;
    click(2, 0);
    ASSERT_EQ(grid.GetCurRow(), 2);
    EXPECT_TRUE(focusedAt(1, 0));

    QAccessibleInterface *iface = accessible(&grid);
    QAccessibleInterface *focused = iface->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->object(), grid.TxtInputBox->TB);
    EXPECT_EQ(focused->role(), QAccessible::EditableText);
    EXPECT_TRUE(focused->state().editable);
    // The editor hangs under the grid as its last child.
    QAccessibleInterface *box = accessible(grid.TxtInputBox);
    EXPECT_EQ(iface->indexOfChild(box), iface->childCount() - 1);
    EXPECT_EQ(box->parent(), iface);

    client.announcements.clear();
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetCurRow(), 3);
    EXPECT_TRUE(focusedAt(2, 0));
    EXPECT_FALSE(focusedAt(1, 0));
    key(Qt::Key_Right);
    EXPECT_TRUE(focusedAt(2, 1));
    key(Qt::Key_Up);
    EXPECT_TRUE(focusedAt(1, 1));

    // Each move is announced as the focus on the cell's child index (titles first, 3 columns a row).
    std::vector<int> children;
    for (const Announcement &a : client.of(&grid, QAccessible::Focus))
        children.push_back(a.child);
    ASSERT_EQ(children, (std::vector<int> {3 * 3 + 0, 3 * 3 + 1, 2 * 3 + 1}));
    EXPECT_EQ(iface->child(children.back())->text(QAccessible::Name), grid.GetTextByCell(2, 1));
}

TEST_F(GridCursor, SelectedRowsAreReadAndAnnounced)
{
    ListeningClient client;
    // A client's first look sets what later changes are told against.
    grid.ReDrawGrid();
    grid.SetSelectMode(1);
    grid.SetSelectedSingleRow(4);
    EXPECT_EQ(table->selectedRows(), QList<int>({3}));
    EXPECT_EQ(table->selectedCellCount(), 3);
    EXPECT_TRUE(table->cellAt(3, 2)->state().selected);
    EXPECT_FALSE(table->cellAt(2, 2)->state().selected);
    const auto added = client.of(&grid, QAccessible::SelectionAdd);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front().child, 4 * 3);

    grid.SetSelectedSingleRow(2);
    EXPECT_EQ(table->selectedRows(), QList<int>({1}));
    EXPECT_EQ(client.of(&grid, QAccessible::SelectionRemove).size(), 1u);
}

TEST_F(GridCursor, RowsAddedOrRemovedResetTheTableForTheClient)
{
    ListeningClient client;
    QAccessibleInterface *last = table->cellAt(4, 0);
    ASSERT_NE(last, nullptr);
    grid.SetRows(3);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->cellAt(4, 0), nullptr);
    EXPECT_FALSE(client.of(&grid, QAccessible::TableModelChanged).empty());
}

TEST_F(GridCursor, NothingIsAnnouncedWhileNoClientListens)
{
    ListeningClient client(false);
    ASSERT_FALSE(QAccessible::isActive());
    click(2, 0);
    key(Qt::Key_Down);
    grid.SetSelectMode(1);
    grid.SetSelectedSingleRow(4);
    grid.SortByCol(0, true, true);
    grid.SetRows(2);
    for (const QAccessible::Event type : {QAccessible::Focus, QAccessible::SelectionAdd, QAccessible::SelectionRemove,
             QAccessible::SelectionWithin, QAccessible::TableModelChanged})
        EXPECT_TRUE(client.of(&grid, type).empty()) << type;
}

} // namespace
