// The partner box and its partner list in a small host window over the demo shop, driven by keys
// and mouse as the operator drives them.
#include "DemoShopControls.h"

#include "partners/FrmUnitSelect.h"
#include "partners/UCUnitSelect.h"
#include "partners/UnitSelectLogic.h"

#include "FilterMC.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <functional>

using namespace kovra;
using namespace kovra::test;

namespace {

const QString AllPartners = QStringLiteral("1,2,3,4,5,6,7,8,9,10");

TEST(PartnerListSelect, KindsTickedAreOredInsideTheBracket)
{
    const struct {
        bool suppliers, customers;
        const char *filter;
        const char *expected;
    } cases[] = {
        {true, true, "",
            "SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1  and ( 1=2 or 作为供货商=-1 "
            "or 作为客户=-1 ) ORDER BY 往来单位编号"},
        {true, false, " and (x)",
            "SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1  and ( 1=2 or 作为供货商=-1 ) "
            "and (x) ORDER BY 往来单位编号"},
        {false, true, "",
            "SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1  and ( 1=2 or 作为客户=-1 ) "
            "ORDER BY 往来单位编号"},
        {false, false, "",
            "SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1  and ( 1=2 ) ORDER BY "
            "往来单位编号"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(partnerListRefreshSelect(c.suppliers, c.customers, QString::fromUtf8(c.filter)),
            QString::fromUtf8(c.expected));
}

TEST(ArrowKeys, MoveTheSelectionInsideTheList)
{
    const struct {
        int selected, rows;
        short key;
        int expected;
    } cases[] = {
        {1, 5, KeyCodeUp, 1},
        {2, 5, KeyCodeUp, 1},
        {5, 5, KeyCodeDown, 5},
        {4, 5, KeyCodeDown, 5},
        {0, 5, KeyCodeDown, 1},
        {0, 0, KeyCodeDown, 0},
        {3, 5, 13, 3},
        {3, 5, 37, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowAfterArrowKey(c.selected, c.rows, c.key), c.expected)
            << c.selected << " of " << c.rows << " key " << c.key;
}

class UnitSelect : public DemoShopControls {
protected:
    UnitSelect()
    {
        box = new UCUnitSelect(query, &host);
        box->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(&host);
        other->setObjectName(QStringLiteral("other"));
        other->setGeometry(10, 50, 200, 24);
        QObject::connect(box, &UCUnitSelect::Selected, box, [this] { ++selected; });
        showHost();
    }

    // Runs `body` once the partner list is up: it is modal, so the call that opens it returns
    // only after it closed. A list the body leaves open is closed so that the test goes on.
    void whileListOpen(std::function<void(FrmUnitSelect &)> body)
    {
        QTimer::singleShot(0, box, [this, body] {
            const bool up = QTest::qWaitFor([this] { return box->unitList() && box->unitList()->isVisible(); }, 5000);
            EXPECT_TRUE(up) << "the list did not open";
            if (!up)
                return;
            // A desktop activates each modal dialog it shows; the offscreen platform does so only
            // while no window is active, and none is once the list was hidden before.
            if (!box->unitList()->isActiveWindow())
                QApplication::setActiveWindow(box->unitList());
            body(*box->unitList());
            if (box->unitList()->isVisible()) {
                ADD_FAILURE() << "the list stayed open";
                box->unitList()->hide();
            }
        });
    }

    // The list as the operator sees it once it is up: the name box holds the focus.
    static void waitForFocus(FrmUnitSelect &list)
    {
        QTest::qWait(100);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.nameFilter() && list.nameFilter()->TB->hasFocus(); }, 5000));
    }

    static QStringList shown(FrmUnitSelect &list)
    {
        return gridColumn(*list.FilterMC1->MC(), QStringLiteral("往来单位编号"));
    }

    void pressEnterInBox()
    {
        box->UTextbox1->TB->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box->UTextbox1->TB, Qt::Key_Return);
    }

    // Opens the list and picks the partner with Enter after moving down `downs` rows.
    void pickWithKeys(int downs)
    {
        whileListOpen([downs](FrmUnitSelect &list) {
            waitForFocus(list);
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(list.nameFilter()->TB, Qt::Key_Down);
            QTest::keyClick(list.nameFilter()->TB, Qt::Key_Return);
        });
        pressEnterInBox();
        // As the desktop gives the activation back to the window the list was opened from.
        QApplication::setActiveWindow(&host);
    }

    UCUnitSelect *box = nullptr;
    QLineEdit *other = nullptr;
    int selected = 0;
};

TEST_F(UnitSelect, OneTypedCharacterAndEnterOpenTheListFilteredOnItWithTheFirstMatchSelected)
{
    typeInto(box->UTextbox1, QStringLiteral("批"));
    QStringList rows;
    int selectedRow = -1;
    whileListOpen([&](FrmUnitSelect &list) {
        waitForFocus(list);
        EXPECT_EQ(list.nameFilter()->Text(), QStringLiteral("批"));
        rows = shown(list);
        selectedRow = list.FilterMC1->MC()->GetSelectedSingleRow();
        QTest::keyClick(list.nameFilter()->TB, Qt::Key_Return);
    });
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Return);

    EXPECT_EQ(rows, QStringList({"3", "5"})); // 华润万家批发部, 宏远文具批发
    EXPECT_EQ(selectedRow, 1);
    EXPECT_EQ(box->SelectedUnitSn(), 3);
    EXPECT_EQ(box->SelectedUnitName(), QStringLiteral("华润万家批发部"));
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("华润万家批发部"));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(UnitSelect, TheListIsAFixedModalDialogCentredAndKeptBetweenOpenings)
{
    QString title;
    QSize size;
    bool modal = false;
    QPoint centreOffset;
    whileListOpen([&](FrmUnitSelect &list) {
        title = list.windowTitle();
        size = list.size();
        modal = list.isModal() && QApplication::activeModalWidget() == &list;
        centreOffset = list.frameGeometry().center() - list.screen()->availableGeometry().center();
        QTest::keyClick(list.nameFilter()->TB, Qt::Key_Escape);
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("往来单位选择"));
    EXPECT_EQ(size, QSize(611, 577));
    EXPECT_EQ(size, box->unitList()->minimumSize());
    EXPECT_EQ(size, box->unitList()->maximumSize());
    EXPECT_TRUE(modal);
    EXPECT_LE(centreOffset.manhattanLength(), 1);

    FrmUnitSelect *first = box->unitList();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    whileListOpen([](FrmUnitSelect &list) { QTest::keyClick(list.nameFilter()->TB, Qt::Key_Escape); });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(box->unitList(), first);
}

TEST_F(UnitSelect, DoubleClickEnterAndTheMiddleButtonOpenTheListOtherEventsDoNot)
{
    int openings = 0;
    QObject::connect(
        box, &UCUnitSelect::Selecting, box, [&](bool &) { ++openings; }, Qt::DirectConnection);
    auto closeIt = [](FrmUnitSelect &list) { list.hide(); };

    whileListOpen(closeIt);
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    whileListOpen(closeIt);
    pressEnterInBox();
    whileListOpen(closeIt);
    QTest::mouseClick(box->UTextbox1->TB, Qt::MiddleButton);
    EXPECT_EQ(openings, 3);

    QTest::mouseClick(box->UTextbox1->TB, Qt::LeftButton);
    QTest::mouseClick(box->UTextbox1->TB, Qt::RightButton);
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_A);
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(openings, 3);
}

TEST_F(UnitSelect, SelectingWithCancelKeepsTheListClosed)
{
    QObject::connect(
        box, &UCUnitSelect::Selecting, box,
        [](bool &Cancel) {
            EXPECT_FALSE(Cancel);
            Cancel = true;
        },
        Qt::DirectConnection);
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(box->unitList(), nullptr);
    EXPECT_EQ(selected, 0);
}

TEST_F(UnitSelect, APurchaseDocumentListsSuppliersOnlyAndItsTicksCannotBeChanged)
{
    box->setShowSupplier(true);
    box->setShowClient(false);
    box->setCanSetUnitStyle(false);
    QStringList rows, afterClick;
    bool supplierTicked = false, clientTicked = true, enabled = true;
    whileListOpen([&](FrmUnitSelect &list) {
        supplierTicked = list.ChkStyle[0]->isChecked();
        clientTicked = list.ChkStyle[1]->isChecked();
        enabled = list.ChkStyle[0]->isEnabled() || list.ChkStyle[1]->isEnabled();
        rows = shown(list);
        QTest::mouseClick(list.ChkStyle[1], Qt::LeftButton);
        afterClick = shown(list);
        clientTicked = clientTicked || list.ChkStyle[1]->isChecked();
        list.hide();
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);

    EXPECT_TRUE(supplierTicked);
    EXPECT_FALSE(clientTicked);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(rows, column(QStringLiteral("select 往来单位编号 from 往来单位信息 where 作为供货商=True order by 1")));
    EXPECT_EQ(rows, QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(afterClick, rows);
}

TEST_F(UnitSelect, AClickOnEitherTickRefreshesTheListAtOnce)
{
    QStringList customersOnly, none, all;
    whileListOpen([&](FrmUnitSelect &list) {
        all = shown(list);
        QTest::mouseClick(list.ChkStyle[0], Qt::LeftButton);
        customersOnly = shown(list);
        QTest::mouseClick(list.ChkStyle[1], Qt::LeftButton);
        none = shown(list);
        list.hide();
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(all.join(u','), AllPartners);
    EXPECT_EQ(customersOnly, QStringList({"6", "7", "8", "9", "10"}));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(UnitSelect, ArrowKeysMoveTheSelectionAndADoubleClickPicksARow)
{
    std::vector<int> trail;
    whileListOpen([&](FrmUnitSelect &list) {
        waitForFocus(list);
        KovraCell *mc = list.FilterMC1->MC();
        UTextbox *filter = list.nameFilter();
        trail.push_back(mc->GetSelectedSingleRow());
        QTest::keyClick(filter->TB, Qt::Key_Up);
        trail.push_back(mc->GetSelectedSingleRow());
        QTest::keyClick(filter->TB, Qt::Key_Down);
        QTest::keyClick(filter->TB, Qt::Key_Down);
        trail.push_back(mc->GetSelectedSingleRow());
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(filter->TB, Qt::Key_Down);
        trail.push_back(mc->GetSelectedSingleRow());
        QTest::keyClick(filter->TB, Qt::Key_Up);
        trail.push_back(mc->GetSelectedSingleRow());
        // The title row picks nothing; the fourth row does.
        QTest::mouseDClick(mc, Qt::LeftButton, {}, cellCentre(*mc, 0, 1));
        EXPECT_TRUE(list.isVisible());
        QTest::mouseDClick(mc, Qt::LeftButton, {}, cellCentre(*mc, 4, 1));
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(trail, std::vector<int>({1, 1, 3, 10, 9}));
    EXPECT_EQ(box->SelectedUnitSn(), 4);
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("鑫达日化经销部"));
}

TEST_F(UnitSelect, EscClearsTheFilterBoxFirstAndClosesTheListSecondKeepingThePick)
{
    pickWithKeys(1);
    ASSERT_EQ(box->SelectedUnitSn(), 2);
    ASSERT_EQ(selected, 1);

    QStringList afterFirstEsc;
    bool openAfterFirstEsc = false;
    box->UTextbox1->setText(QStringLiteral("便利"));
    whileListOpen([&](FrmUnitSelect &list) {
        waitForFocus(list);
        EXPECT_EQ(shown(list), QStringList({"7"}));
        QTest::keyClick(list.nameFilter()->TB, Qt::Key_Escape);
        openAfterFirstEsc = list.isVisible();
        afterFirstEsc << list.nameFilter()->Text();
        QTest::keyClick(list.nameFilter()->TB, Qt::Key_Escape);
    });
    pressEnterInBox();
    EXPECT_TRUE(openAfterFirstEsc);
    EXPECT_EQ(afterFirstEsc, QStringList({""}));
    EXPECT_EQ(box->unitList()->SelectedUnits, 2);
    EXPECT_EQ(box->SelectedUnitSn(), 2);
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("金丰粮油贸易有限公司"));
    EXPECT_EQ(selected, 1);
}

TEST_F(UnitSelect, PickingTheSamePartnerAgainRaisesNoSelectedAnotherRaisesItOnce)
{
    pickWithKeys(0);
    EXPECT_EQ(box->SelectedUnitSn(), 1);
    EXPECT_EQ(selected, 1);

    // The box shows the name, which filters the list down to that partner.
    pickWithKeys(0);
    EXPECT_EQ(box->SelectedUnitSn(), 1);
    EXPECT_EQ(selected, 1);

    box->UTextbox1->setText(QString());
    pickWithKeys(5);
    EXPECT_EQ(box->SelectedUnitSn(), 6);
    EXPECT_EQ(selected, 2);
}

TEST_F(UnitSelect, EscInTheBoxEmptiesTheTextAndLeavingTheBoxShowsThePartnerAgain)
{
    pickWithKeys(6);
    ASSERT_EQ(box->SelectedUnitSn(), 7);
    typeInto(box->UTextbox1, QStringLiteral("xyz"));
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Escape);
    EXPECT_EQ(box->UTextbox1->Text(), QString());
    EXPECT_EQ(box->SelectedUnitSn(), 7);
    EXPECT_EQ(box->SelectedUnitName(), QStringLiteral("东街便利店"));

    typeText(box->UTextbox1->TB, QStringLiteral("abc"));
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("东街便利店"));
    EXPECT_EQ(selected, 1);
}

TEST_F(UnitSelect, WritingANumberLooksUpItsNameAndZeroClearsTheBoxAndTheRememberedPick)
{
    box->setSelectedUnitSn(8);
    EXPECT_EQ(box->SelectedUnitSn(), 8);
    EXPECT_EQ(box->SelectedUnitName(), QStringLiteral("阳光小学食堂"));
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("阳光小学食堂"));

    // A number that names no partner changes nothing.
    for (qint32 missing : {999, -1})
        box->setSelectedUnitSn(missing);
    EXPECT_EQ(box->SelectedUnitSn(), 8);
    EXPECT_EQ(box->UTextbox1->Text(), QStringLiteral("阳光小学食堂"));

    box->UTextbox1->setText(QString());
    pickWithKeys(8);
    ASSERT_EQ(box->unitList()->SelectedUnits, 9);
    box->setSelectedUnitSn(0);
    EXPECT_EQ(box->SelectedUnitSn(), 0);
    EXPECT_EQ(box->SelectedUnitName(), QString());
    EXPECT_EQ(box->UTextbox1->Text(), QString());
    EXPECT_EQ(box->unitList()->SelectedUnits, 0);

    // Closing the list without a pick now gives no partner.
    whileListOpen([](FrmUnitSelect &list) { list.hide(); });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(box->SelectedUnitSn(), 0);
    EXPECT_EQ(selected, 1); // only the list's pick of 9: writing raises nothing
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(UnitSelect, QuotesBracketsAndPercentInTheTypedNameChangeNoQueryMeaning)
{
    typeInto(box->UTextbox1, QStringLiteral("城'[南]%"));
    QStringList rows;
    QString filter;
    whileListOpen([&](FrmUnitSelect &list) {
        filter = list.nameFilter()->Text();
        rows = shown(list);
        list.hide();
    });
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Return);
    EXPECT_EQ(filter, QStringLiteral("城南%"));
    EXPECT_EQ(rows, QStringList({"6"}));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(column(QStringLiteral("select count(*) from 往来单位信息")), QStringList({"10"}));
}

TEST_F(UnitSelect, TheListsColumnWidthsAreStoredUnderItsCaptionWhenTheBoxGoesAway)
{
    whileListOpen([](FrmUnitSelect &list) {
        list.FilterMC1->MC()->SetColWidth(1, 222);
        list.hide();
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    const QString widths = ClsKovraCellExt::colsWidthText(*box->unitList()->FilterMC1->MC());
    delete box;
    EXPECT_EQ(settings.GetFile(QStringLiteral("往来单位选择"), QStringLiteral("ColWidth")), widths);
    EXPECT_TRUE(widths.split(u',').contains(QStringLiteral("222")));

    // A new box's list starts with them.
    box = new UCUnitSelect(query, &host);
    box->show();
    int width = 0;
    whileListOpen([&](FrmUnitSelect &list) {
        width = list.FilterMC1->MC()->GetColWidth(1);
        list.hide();
    });
    QTest::mouseDClick(box->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(width, 222);
}

TEST_F(UnitSelect, TheTextBoxFollowsEnabled)
{
    box->setEnabled(false);
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(box->UTextbox1->TB->isEnabled());
    box->setEnabled(true);
    EXPECT_TRUE(box->UTextbox1->TB->isEnabled());
}

} // namespace
