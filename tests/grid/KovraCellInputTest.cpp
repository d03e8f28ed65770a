// The in-cell editor, the keys, the mouse and the drop-down list, driven by real events.

#include "ViewTestSupport.h"

#include "DTPicker.h"
#include "FrmPopMenu.h"

#include <QListWidget>
#include <QMenu>
#include <QScrollBar>

#include <memory>

using namespace kovra;
using namespace kovra::test;

namespace {

constexpr int ColStr = 0;
constexpr int ColNum = 1;
constexpr int ColBool = 2;
constexpr int ColReadOnly = 3;
constexpr int ColNoSave = 4;

class KovraCellInputTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        grid.resize(600, Height);
        fill(5, 5);
        grid.SetFormatByCol(McColFormatNum, ColNum);
        grid.SetFormatByCol(McColFormatBool, ColBool);
        grid.SetEditableByCol(McColEditableWrite, ColStr, ColBool);
        grid.SetEditableByCol(McColEditableWriteButCanNotSave, ColNoSave);
        for (int r = 1; r <= 5; ++r) {
            grid.SetTextByCell(QString::number(r * 10), r, ColNum);
            grid.SetTextByCell(LibStrings().StrTure, r, ColBool);
        }
        grid.ReDrawGrid();
        raised.clear();
    }
    void type(const QString &text) { QTest::keyClicks(editor(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(editor(), k, mods); }
    void retype(const QString &text)
    {
        editor()->selectAll();
        key(Qt::Key_Delete);
        type(text);
    }
};

TEST_F(KovraCellInputTest, AClickPutsTheFramedEditorOverTheCellShowingItsText)
{
    click(2, ColStr);
    EXPECT_EQ(grid.GetCurRow(), 2);
    EXPECT_EQ(grid.GetCurCol(), ColStr);
    const RECT rc = grid.GetCellRect(2, ColStr);
    EXPECT_FALSE(grid.TxtInputBox->isHidden());
    EXPECT_EQ(
        grid.TxtInputBox->geometry(), QRect(rc.Left - 1, rc.Top - 1, rc.Right - rc.Left + 2, rc.Bottom - rc.Top + 2));
    EXPECT_EQ(grid.Shape1->geometry(), QRect(rc.Left - 2, rc.Top - 2, rc.Right - rc.Left + 5, rc.Bottom - rc.Top + 5));
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("r2c0"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("r2c0"));

    click(3, ColReadOnly);
    EXPECT_EQ(grid.GetCurCol(), ColStr) << "the editor never goes to a read-only column";

    grid.SetFormatByCol(McColFormatDate, ColStr);
    click(4, ColStr);
    EXPECT_TRUE(grid.TxtInputBox->isHidden());
    EXPECT_FALSE(grid.DTP->isHidden());

    grid.VsScroll(1);
    grid.SetRows(20);
    grid.ShowLastRow();
    EXPECT_TRUE(grid.DTP->isHidden()) << "the current row scrolled out of view";
    EXPECT_TRUE(grid.Shape1->isHidden());
}

TEST_F(KovraCellInputTest, NonNumericTextRaisesInputCellErrKeepsTheCellAndStillMoves)
{
    click(2, ColNum);
    retype(QStringLiteral("abc"));
    raised.clear();
    key(Qt::Key_Return);
    ASSERT_EQ(names(), (std::vector<std::string> {"EventTriggered:InputCellErr", "InputCellErr", "InputBoxKeyPress"}));
    EXPECT_EQ(raised[1].row, 2);
    EXPECT_EQ(raised[1].col, ColNum);
    EXPECT_EQ(raised[1].errNum, 1);
    EXPECT_EQ(raised[0].oldValue, QStringLiteral("0"));
    EXPECT_EQ(raised[0].clickText, QStringLiteral("0"));
    EXPECT_EQ(grid.GetTextByCell(2, ColNum), QStringLiteral("20"));
    EXPECT_EQ(grid.GetCurRow(), 3);
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("30"));
}

TEST_F(KovraCellInputTest, NumbersAreStoredAsTypedAndAnEmptyEditorStoresTheEmptyText)
{
    click(2, ColNum);
    retype(QStringLiteral("12.50"));
    raised.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(2, ColNum), QStringLiteral("12.50"));
    ASSERT_EQ(names(), (std::vector<std::string> {"EventTriggered:InputCell", "InputCell", "InputBoxKeyPress"}));
    EXPECT_EQ(raised[1].oldValue, QStringLiteral("20"));
    EXPECT_EQ(raised[0].clickText, QStringLiteral("0"));
    EXPECT_TRUE(anyPixel(textRect(2, ColNum), 16711680)) << "the stored cell is redrawn, blue as its row is selected";

    retype(QString());
    key(Qt::Key_Up);
    EXPECT_EQ(grid.model().cellText(3, ColNum), QString());
    EXPECT_EQ(grid.GetTextByCell(3, ColNum), QStringLiteral("0"));
    EXPECT_EQ(grid.GetCurRow(), 2);
}

TEST_F(KovraCellInputTest, BooleanEditorHoldsOnlyYesOrNo)
{
    const QString yes = LibStrings().StrTure, no = LibStrings().StrFalse;
    struct Case {
        const char *typed;
        QString shown;
    };
    const Case cases[] = {{"S", yes}, {"s", yes}, {"1", yes}, {"0", no}, {"f", no}, {"F", no}, {"x", QString()}};
    click(2, ColBool);
    for (const Case &c : cases) {
        retype(QString::fromLatin1(c.typed));
        EXPECT_EQ(grid.GetInputBoxText(), c.shown) << c.typed;
    }
    raised.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(2, ColBool), yes) << "an empty editor stores nothing";
    EXPECT_EQ(count("InputCell"), 0);
    retype(QStringLiteral("0"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(3, ColBool), no);
}

TEST_F(KovraCellInputTest, AColumnThatCanNotSaveTakesTypingButStoresNothing)
{
    grid.SetCurRow(1);
    grid.SetCurCol(ColNoSave);
    grid.GetFgToInputBox();
    retype(QStringLiteral("typed"));
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("typed"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(1, ColNoSave), QStringLiteral("r1c4"));
    EXPECT_EQ(count("InputCell"), 0);
}

TEST_F(KovraCellInputTest, KeysMoveWithinTheDataAndOverReadOnlyColumns)
{
    struct Case {
        int row, col;
        Qt::Key key;
        int toRow, toCol;
    };
    const Case cases[] = {
        {5, ColStr, Qt::Key_Return, 5, ColStr}, // last row: no move
        {5, ColStr, Qt::Key_Down, 5, ColStr},
        {1, ColStr, Qt::Key_Up, 1, ColStr},
        {1, ColStr, Qt::Key_Left, 1, ColStr}, // nothing editable to the left
        {2, ColBool, Qt::Key_Right, 2, ColNoSave}, // skips the read-only column
        {2, ColNoSave, Qt::Key_Left, 2, ColBool},
        {2, ColNoSave, Qt::Key_Right, 2, ColNoSave},
        {3, ColNum, Qt::Key_Down, 4, ColNum},
        {3, ColNum, Qt::Key_Up, 2, ColNum},
    };
    for (const Case &c : cases) {
        click(c.row, c.col);
        key(c.key);
        EXPECT_EQ(grid.GetCurRow(), c.toRow) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(grid.GetCurCol(), c.toCol) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(grid.GetInputBoxText(), grid.GetTextByCell(c.toRow, c.toCol));
    }
}

TEST_F(KovraCellInputTest, MovingDownBelowTheWindowScrollsOneRow)
{
    grid.SetRows(30);
    grid.SetEditableByCol(McColEditableWrite, ColStr);
    click(10, ColStr);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetCurRow(), 11);
    EXPECT_EQ(grid.GetTopRow(), 2);
    EXPECT_EQ(grid.TxtInputBox->y(), grid.GetCellRect(11, ColStr).Top - 1);
    key(Qt::Key_Up);
    for (int i = 0; i < 9; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(grid.GetCurRow(), 1);
    EXPECT_EQ(grid.GetTopRow(), 1);
}

TEST_F(KovraCellInputTest, MovingRightPastTheWindowScrollsColumnsIntoView)
{
    fill(3, 8);
    grid.SetEditableByCol(McColEditableWrite, 0, 7);
    int hsScrolls = 0;
    QObject::connect(&grid, &KovraCell::HSScroll, &grid, [&] { ++hsScrolls; });
    click(1, 4);
    key(Qt::Key_Right);
    EXPECT_EQ(grid.GetCurCol(), 5);
    EXPECT_EQ(grid.GetLeftCol(), 1) << "column 5 ends at 599, beyond 600 less the bar's 19";
    key(Qt::Key_Right);
    EXPECT_EQ(grid.GetCurCol(), 6);
    EXPECT_EQ(grid.GetLeftCol(), 2);
    EXPECT_EQ(grid.HS->value(), 2);
    EXPECT_EQ(hsScrolls, 2);
    EXPECT_EQ(grid.TxtInputBox->x(), grid.GetCellRect(1, 6).Left - 1);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(grid.GetCurCol(), 2);
    EXPECT_EQ(grid.GetLeftCol(), 2) << "column 2 is still in view";
    key(Qt::Key_Left);
    EXPECT_EQ(grid.GetCurCol(), 1);
    EXPECT_EQ(grid.GetLeftCol(), 1);
    EXPECT_EQ(hsScrolls, 3);
}

TEST_F(KovraCellInputTest, ADateColumnStoresThePickersDate)
{
    grid.SetFormatByCol(McColFormatDate, ColStr);
    grid.SetTextByCell(QStringLiteral("2024-03-01"), 2, ColStr);
    click(2, ColStr);
    ASSERT_FALSE(grid.DTP->isHidden());
    EXPECT_EQ(grid.DTP->SelDate(), QStringLiteral("2024-03-01"));
    QLineEdit *box = grid.DTP->Txt->TB;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QStringLiteral("2024-05-06"));
    raised.clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(2, ColStr), QStringLiteral("2024-05-06"));
    EXPECT_EQ(count("InputCell"), 1);
    EXPECT_EQ(grid.GetCurRow(), 3);
}

struct DateKeyCase {
    const char *what;
    Qt::Key key;
    const char *typed;
    const char *stored; // into row 2
    int row, col; // where the editor goes
};

class DateEditorKeys : public KovraCellInputTest, public ::testing::WithParamInterface<DateKeyCase> { };

// A date typed into the date editor is stored by every key that moves on, as Enter stores it.
TEST_P(DateEditorKeys, StoreTheTypedDate)
{
    const auto &c = GetParam();
    grid.SetFormatByCol(McColFormatDate, ColNum);
    for (int r = 1; r <= 5; ++r)
        grid.SetTextByCell(QStringLiteral("2024-03-0%1").arg(r), r, ColNum);
    click(2, ColNum);
    QLineEdit *box = grid.DTP->Txt->TB;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, QString::fromUtf8(c.typed));
    raised.clear();
    QTest::keyClick(box, c.key);
    EXPECT_EQ(grid.GetTextByCell(2, ColNum), QString::fromUtf8(c.stored)) << c.what;
    EXPECT_EQ(count("InputCell"), 1) << c.what;
    EXPECT_EQ(grid.GetCurRow(), c.row) << c.what;
    EXPECT_EQ(grid.GetCurCol(), c.col) << c.what;
    if (c.col == ColNum) {
        EXPECT_EQ(grid.DTP->SelDate(), grid.GetTextByCell(c.row, ColNum)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(KovraCell, DateEditorKeys,
    ::testing::Values(DateKeyCase {"Enter", Qt::Key_Return, "2024-05-06", "2024-05-06", 3, ColNum},
        DateKeyCase {"Down", Qt::Key_Down, "2024-05-06", "2024-05-06", 3, ColNum},
        DateKeyCase {"Up", Qt::Key_Up, "2024-05-06", "2024-05-06", 1, ColNum},
        DateKeyCase {"Left", Qt::Key_Left, "2024-05-06", "2024-05-06", 2, ColStr},
        DateKeyCase {"Right", Qt::Key_Right, "2024-05-06", "2024-05-06", 2, ColBool},
        DateKeyCase {"compact digits, Down", Qt::Key_Down, "20240506", "2024-05-06", 3, ColNum},
        // The long form of a Chinese system is a date text as typed.
        DateKeyCase {"long form, Enter", Qt::Key_Return, "2024年5月6日", "2024年5月6日", 3, ColNum},
        DateKeyCase {
            "long form with a time, Up", Qt::Key_Up, "2024年5月6日 8:05:00", "2024年5月6日 8:05:00", 1, ColNum}));

TEST_F(KovraCellInputTest, CtrlDCopiesTheCellAboveAndEscDropsTheEdit)
{
    click(3, ColStr);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("r2c0"));
    ASSERT_EQ(count("InputBoxKeyPress"), 1);
    EXPECT_EQ(raised.back().key, 4);
    EXPECT_EQ(grid.GetTextByCell(3, ColStr), QStringLiteral("r3c0")) << "only the editor changed";

    click(1, ColStr);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("r1c0"));

    retype(QStringLiteral("dropped"));
    raised.clear();
    key(Qt::Key_Escape);
    EXPECT_EQ(grid.GetInputBoxText(), QStringLiteral("r1c0"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("r1c0"));
    ASSERT_EQ(count("InputBoxKeyPress"), 1);
    EXPECT_EQ(raised.back().key, 27);
    key(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextByCell(1, ColStr), QStringLiteral("r1c0"));
}

TEST_F(KovraCellInputTest, DraggingSelectsARangeAndCtrlInvertsIt)
{
    grid.SetRowIsSelected(1, true);
    QTest::mousePress(&grid, Qt::LeftButton, {}, at(2, ColReadOnly));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, at(5, ColReadOnly));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid.GetRowIsSelected(r), r >= 2) << r;
    EXPECT_TRUE(anyPixel(textRect(3, ColStr), 16711680)) << "selected rows are redrawn in blue";

    grid.SetRowIsSelected(3, false);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::ControlModifier, at(2, ColReadOnly));
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::ControlModifier, at(4, ColReadOnly));
    const bool expected[] = {false, false, false, true, false, true};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid.GetRowIsSelected(r), expected[r]) << r;
}

TEST_F(KovraCellInputTest, SingleRowModeSelectsOneRowAndTheKeysCarryIt)
{
    grid.SetSelectMode(1);
    grid.SetRowIsSelected(4, true);
    click(2, ColStr);
    EXPECT_EQ(grid.GetSelectedSingleRow(), 2);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid.GetRowIsSelected(r), r == 2) << r;
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetSelectedSingleRow(), 3);
    EXPECT_FALSE(grid.GetRowIsSelected(2));
    EXPECT_TRUE(grid.GetRowIsSelected(3));

    grid.SetSelectMode(2); // single row for the mouse only
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetSelectedSingleRow(), 3);
}

TEST_F(KovraCellInputTest, TheLeftEdgeAndColumnBordersResizeByDraggingAndDoubleClicks)
{
    // Over the left edge a press is a resize, not a MouseDown.
    QTest::mouseMove(&grid, QPoint(3, 5));
    EXPECT_EQ(grid.cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_EQ(count("MouseDown"), 0);

    // Qt's test double click delivers the double click alone; the release that follows a real one
    // is sent here.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(3, 5));
    std::vector<int> tight;
    for (int c = 0; c <= 4; ++c) {
        tight.push_back(grid.GetColWidth(c));
        EXPECT_LT(grid.GetColWidth(c), 100) << c;
        EXPECT_GE(grid.GetColWidth(c), 11) << c;
    }
    QTest::mouseMove(&grid, QPoint(3, 5));
    QTest::mouseDClick(&grid, Qt::RightButton, {}, QPoint(3, 5));
    QTest::mouseRelease(&grid, Qt::RightButton, {}, QPoint(3, 5));
    int sum = 0;
    for (int c = 0; c <= 4; ++c) {
        sum += grid.GetColWidth(c);
        EXPECT_GT(grid.GetColWidth(c), tight[std::size_t(c)]) << c;
    }
    EXPECT_EQ(sum, grid.width() - 20) << "stretched to fill the window";

    // A border dragged 30 pixels to the left of a 35-pixel column leaves it 11 wide.
    grid.SetColWidth(0, 35);
    grid.ReDrawGrid();
    QTest::mouseMove(&grid, QPoint(34, 5));
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(34, 5));
    QTest::mouseMove(&grid, QPoint(4, 5));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(4, 5));
    EXPECT_EQ(grid.GetColWidth(0), 11);

    grid.SetColWidth(0, 35);
    QTest::mouseMove(&grid, QPoint(34, 5));
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(34, 5));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(64, 5));
    EXPECT_EQ(grid.GetColWidth(0), 65);

    grid.SetCanResizeColWidth(false);
    QTest::mouseMove(&grid, QPoint(64, 5));
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(64, 5));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(90, 5));
    EXPECT_EQ(grid.GetColWidth(0), 65);
}

TEST_F(KovraCellInputTest, ARightPressOnATitleOpensTheMenuForThatColumn)
{
    QTest::mousePress(&grid, Qt::RightButton, {}, at(0, 3));
    ASSERT_GE(raised.size(), 2u);
    EXPECT_EQ(raised[0].name, "EventTriggered:MouseDown");
    EXPECT_EQ(raised[1].name, "MouseDown");
    EXPECT_EQ(raised[1].row, 0);
    EXPECT_EQ(raised[1].col, 3);
    EXPECT_EQ(grid.menuCol(), 3);
    EXPECT_TRUE(grid.myMenu()->McPopMenu->isVisible());
    grid.myMenu()->McPopMenu->hide();
}

TEST_F(KovraCellInputTest, TheDropDownListOffersTheColumnsDistinctTexts)
{
    grid.SetTextByCell(QStringLiteral("b"), 1, ColStr);
    grid.SetTextByCell(QStringLiteral("a"), 2, ColStr);
    grid.SetTextByCell(QStringLiteral("b"), 3, ColStr);
    grid.SetTextByCell(QString(), 4, ColStr);
    grid.SetTextByCell(QStringLiteral("a"), 5, ColStr);
    grid.ShowDropDownList(ColStr);
    QListWidget *list = grid.LisDropDownList;
    ASSERT_FALSE(list->isHidden());
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    EXPECT_EQ(items, (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("(空白)")}));

    const QRect second = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(list->isHidden());
    ASSERT_EQ(names(), (std::vector<std::string> {"EventTriggered:DropDownListClick", "DropDownListClick"}));
    EXPECT_EQ(raised[1].col, ColStr);
    EXPECT_EQ(raised[1].clickText, QStringLiteral("(空白)"));

    grid.SetRows(0);
    grid.ShowDropDownList(ColStr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(无数据)"));
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(list->isHidden());
}

TEST_F(KovraCellInputTest, ShadowModeHidesTheEditorAndRefusesItsMembers)
{
    grid.SetRows(0);
    grid.SetShadowMode(true);
    const QString text = QStringLiteral("ref");
    grid.SetRows(2);
    grid.SetTextByCellPtr(&text, 1, 0);
    click(1, ColStr);
    EXPECT_TRUE(grid.TxtInputBox->isHidden());
    EXPECT_TRUE(grid.Shape1->isHidden());
    EXPECT_EQ(count("MouseDown"), 1) << "the mouse events are still raised";
    grid.Clear(true, true);
    grid.SetBackColorByCell(255, 1, 0, -1, -1, true);
    EXPECT_TRUE(platform.messageTexts().isEmpty()) << "drawing and clearing ask nothing of the editor";

    EXPECT_EQ(grid.GetInputBoxText(), QString());
    grid.SetLockInputBox(true);
    EXPECT_FALSE(grid.GetLockInputBox());
    grid.FillInputBoxToCells();
    grid.GetFgToInputBox();
    EXPECT_EQ(platform.messageTexts(),
        (QStringList {QStringLiteral("error: Can't GetInputBoxText in ShadowMode!"),
            QStringLiteral("error: Can't SetLockInputBox in ShadowMode!"),
            QStringLiteral("error: Can't GetLockInputBox in ShadowMode!"),
            QStringLiteral("error: Can't FillInputBoxToCells in ShadowMode!"),
            QStringLiteral("error: Can't GetFgToInputBox in ShadowMode!")}));
    EXPECT_EQ(platform.messages.front().buttons, MsgButtons::Ok);
}

TEST_F(KovraCellInputTest, APendingEditIsStoredWhenTheGridIsDestroyed)
{
    auto doomed = std::make_unique<KovraCell>();
    doomed->resize(300, 230);
    doomed->show();
    doomed->SetTitTexts(QStringLiteral("A"), true);
    doomed->SetRows(2);
    doomed->SetColWidth(0, 100);
    doomed->SetEditableByCol(McColEditableWrite, 0);
    QString stored;
    KovraCell *raw = doomed.get(); // reset() clears the pointer before the grid is destroyed
    QObject::connect(
        raw, &KovraCell::InputCell, raw, [&](int &Row, int &Col, QString &) { stored = raw->GetTextByCell(Row, Col); },
        Qt::DirectConnection);
    const RECT rc = doomed->GetCellRect(1, 0);
    QTest::mouseClick(doomed.get(), Qt::LeftButton, {}, QPoint(rc.Left + 5, rc.Top + 5));
    QTest::keyClicks(doomed->TxtInputBox->TB, QStringLiteral("pending"));
    doomed.reset();
    EXPECT_EQ(stored, QStringLiteral("pending"));
}

TEST_F(KovraCellInputTest, LosingTheFocusStoresThePendingEdit)
{
    QWidget other;
    other.show();
    grid.activateWindow();
    click(2, ColStr);
    retype(QStringLiteral("left"));
    QApplication::setActiveWindow(&grid);
    grid.TxtInputBox->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid.isAncestorOf(QApplication::focusWidget()));
    QApplication::setActiveWindow(&other);
    other.setFocusPolicy(Qt::StrongFocus);
    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(grid.GetTextByCell(2, ColStr), QStringLiteral("left"));
}

} // namespace
