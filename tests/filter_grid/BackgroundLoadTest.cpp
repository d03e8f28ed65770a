// A list too long to read before the window is given back: its first rows show, the rest follow
// from the event loop, and at the end the grid holds what a load in one go gives.
#include "FilterGridFixture.h"
#include "FilterMC.h"

#include "ClsKovraCellExt.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

using namespace kovra;
using namespace kovra::test;

namespace {

constexpr int ManyItems = 20000;
// The fixture's own three items come first.
constexpr int ItemsListed = ManyItems + 3;
constexpr int ShownFirst = 50;

const QString ItemColumns = QStringLiteral("select 商品编号, 商品名称, 计量单位, 商品简称 from 商品信息 ");
// Units repeat in runs of three, so that the banding changes colour within the columns.
const QString ItemsInOrder = ItemColumns + QStringLiteral("where 1=1 ORDER BY 商品编号");

class BackgroundLoadTest : public FilterGridTest, public ::testing::WithParamInterface<bool> {
protected:
    BackgroundLoadTest()
    {
        Transaction t(db.connection());
        for (int i = 0; i < ManyItems; ++i)
            db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称) VALUES (?, ?, ?)"),
                {QStringLiteral("名字比标题长得多的商品%1").arg(i), QStringLiteral("单位%1").arg(i / 3 % 7),
                    i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("简%1").arg(i % 11))});
        t.commit();
        fmc = makeList(GetParam());
    }

    std::unique_ptr<FilterMC> makeList(bool shadow)
    {
        auto list = std::make_unique<FilterMC>();
        FilterMC *f = list.get();
        f->resize(700, 300);
        f->show();
        f->setRowsShownFirst(ShownFirst);
        QObject::connect(f, qOverload<>(&FilterMC::Load), f, [f, shadow] { f->MC()->SetShadowMode(shadow); });
        QObject::connect(
            f, &FilterMC::GetMCTitleAndTpye, f,
            [](QString &Openstr, int &) { Openstr = ItemColumns + QStringLiteral("where 1=2"); }, Qt::DirectConnection);
        // No widths stored: the list fits its first rows.
        QObject::connect(
            f, &FilterMC::SetFastFilter, f,
            [f] { ClsKovraCellExt().LoadMCColsWidth(*f->MC(), QStringLiteral("没有存过的列宽")); },
            Qt::DirectConnection);
        QObject::connect(
            f, qOverload<QString &>(&FilterMC::RefreshMC), f, [this](QString &Openstr) { Openstr = select; },
            Qt::DirectConnection);
        QObject::connect(f, &FilterMC::DoCountAndSum, f, [this, f] { counted.push_back(f->MC()->GetRows()); });
        f->Load(false);
        return list;
    }

    // What the loading of Part 5.2 gives in one go on a grid like the list's.
    static void loadAtOnce(KovraCell &grid, const QString &sql, bool shadow, KovraTextMatrix &texts,
        KovraTextRefTable &refs, KovraTextMatrix &titles, KovraTextRefTable &titleRefs)
    {
        grid.SetShadowMode(shadow);
        int hide = -1;
        ClsKovraCellExt().GetMCTitleAndTpye(
            nullptr, grid, ItemColumns + QStringLiteral("where 1=2"), hide, QString(), titles, titleRefs);
        ClsKovraCellExt().LoadDBRecordsetToMC(nullptr, grid, sql, texts, refs, true);
    }

    void expectSameAsAtOnce(const QString &sql)
    {
        KovraCell reference;
        KovraTextMatrix texts, titles;
        KovraTextRefTable refs, titleRefs;
        loadAtOnce(reference, sql, GetParam(), texts, refs, titles, titleRefs);
        const KovraCell &grid = *fmc->MC();
        ASSERT_EQ(grid.GetRows(), reference.GetRows());
        ASSERT_EQ(grid.GetCols(), reference.GetCols());
        for (int r = 1; r <= grid.GetRows(); ++r) {
            for (int c = 0; c <= grid.GetCols(); ++c) {
                ASSERT_EQ(grid.model().cellText(r, c), reference.model().cellText(r, c)) << r << ", " << c;
                ASSERT_EQ(grid.GetBackColorByCell(r, c), reference.GetBackColorByCell(r, c)) << r << ", " << c;
            }
        }
        if (GetParam()) {
            // The references the control keeps are those of the rows shown, as after a load in one go.
            ASSERT_EQ(fmc->CellTextsPtr.lastRow(), grid.GetRows());
            ASSERT_EQ(fmc->CellTextsPtr.texts(), &fmc->CellTexts);
            for (int r = 1; r <= grid.GetRows(); ++r)
                ASSERT_EQ(fmc->CellTexts.text(r, 1), grid.model().cellText(r, 1)) << r;
        }
        EXPECT_EQ(fmc->LabMCCount->text(), QStringLiteral("当前显示: 条目数=") + QString::number(grid.GetRows()));
    }

    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return !fmc->isReading(); }, 60000);
    }

    QString select = ItemsInOrder;
    std::vector<int> counted;
    std::unique_ptr<FilterMC> fmc;
};

TEST_P(BackgroundLoadTest, FirstRowsShowAtOnceAndTheEndHoldsWhatALoadInOneGoGives)
{
    // The host hears of every row that comes in while the list reads, once, in order.
    int heardUpTo = 0;
    QObject::connect(fmc.get(), &FilterMC::rowsRead, fmc.get(), [&](int firstRow, int lastRow) {
        EXPECT_EQ(firstRow, heardUpTo + 1);
        EXPECT_LE(lastRow, fmc->MC()->GetRows());
        heardUpTo = lastRow;
    });
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    const int shown = fmc->MC()->GetRows();
    EXPECT_EQ(heardUpTo, shown);
    EXPECT_GE(shown, ShownFirst);
    EXPECT_LT(shown, ItemsListed);
    EXPECT_EQ(fmc->MC()->GetTextByCell(1, 1), QStringLiteral("螺丝钉"));
    EXPECT_TRUE(fmc->LabMCCount->text().startsWith(QStringLiteral("正在读取... 当前显示: 条目数=")))
        << fmc->LabMCCount->text().toStdString();
    EXPECT_TRUE(counted.empty()) << "the sums wait for the last row";
    EXPECT_FALSE(platform().busy()) << "the window is usable while the rest is read";
    // The first screen is fitted as it shows, not when the last row comes.
    KovraCell &grid = *fmc->MC();
    std::vector<int> fitted;
    for (int c = 0; c <= grid.GetCols(); ++c)
        fitted.push_back(grid.GetColWidth(c));
    grid.SetColsWidthToFirstScreen(false, true);
    for (int c = 0; c <= grid.GetCols(); ++c)
        EXPECT_EQ(fitted[std::size_t(c)], grid.GetColWidth(c)) << c;

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(heardUpTo, ItemsListed);
    for (int c = 0; c <= grid.GetCols(); ++c)
        EXPECT_EQ(fitted[std::size_t(c)], grid.GetColWidth(c)) << c;
    EXPECT_EQ(counted, std::vector<int> {ItemsListed});
    expectSameAsAtOnce(ItemsInOrder);

    // A second refresh writes over the texts of the first and ends the same.
    heardUpTo = 0;
    fmc->RefreshMC();
    ASSERT_TRUE(waitForEnd());
    expectSameAsAtOnce(ItemsInOrder);
    EXPECT_TRUE(recording.messages.empty());
}

TEST_P(BackgroundLoadTest, ANewRefreshStopsTheOneStillReading)
{
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    const QString fewer = ItemColumns + QStringLiteral("where 商品编号 > 5000 ORDER BY 商品名称 DESC");
    select = fewer;
    fmc->RefreshMC();
    ASSERT_TRUE(waitForEnd());
    // Only the second load counts; none of the first load's rows is left below its rows.
    EXPECT_EQ(counted.size(), 1U);
    expectSameAsAtOnce(fewer);

    // A refresh that fails to open while the list still reads reports the failure and keeps the
    // rows shown.
    select = ItemsInOrder;
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    select = QStringLiteral("select 商品编号 from 没有这个表");
    fmc->RefreshMC();
    EXPECT_FALSE(fmc->isReading());
    ASSERT_EQ(recording.messages.size(), 1U);
    EXPECT_GE(fmc->MC()->GetRows(), ShownFirst);
}

TEST_P(BackgroundLoadTest, WhatReadsTheWholeListWaitsForIt)
{
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    EXPECT_TRUE(fmc->completeRows());
    EXPECT_FALSE(fmc->isReading());
    EXPECT_EQ(counted, std::vector<int> {ItemsListed});
    expectSameAsAtOnce(ItemsInOrder);

    // A click into the grid (a sort on the title, the menu's sums) first takes the rest of the list.
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    QTest::mouseClick(fmc->MC(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
    EXPECT_FALSE(fmc->isReading());
    EXPECT_EQ(fmc->MC()->GetRows(), ItemsListed);

    // So does a box's value list; a click into a box to type does not wait.
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    UTextbox *box = fmc->FastFilter(2);
    QTest::mouseClick(box->TB, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(fmc->isReading());
    QTest::mousePress(box->TB, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(box->TB, Qt::LeftButton, {}, QPoint(5, box->height() + 10));
    EXPECT_FALSE(fmc->isReading());
    ASSERT_TRUE(fmc->MC()->LisDropDownList->isVisible());
    // Units 单位0 .. 单位6 of the many items, and those of the fixture's three.
    EXPECT_EQ(fmc->MC()->LisDropDownList->count(), 9);
}

// A reader kept waiting: another process writes the file.
TEST_P(BackgroundLoadTest, TheWaitForTheWholeListCanBeCancelledAndTheReadingGoesOn)
{
    sqlite3 *writer = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(db->path()).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    EXPECT_EQ(fmc->MC()->GetRows(), 0);
    EXPECT_TRUE(fmc->LabMCCount->text().startsWith(QStringLiteral("正在读取...")));

    recording.cancelProgressAt = 0;
    EXPECT_FALSE(fmc->completeRows());
    EXPECT_EQ(recording.progressLabels, QStringList {QStringLiteral("正在读取...")});
    EXPECT_TRUE(fmc->isReading());
    EXPECT_FALSE(platform().busy());

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(writer);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(counted, std::vector<int> {ItemsListed});
    EXPECT_TRUE(recording.messages.empty());
}

TEST_P(BackgroundLoadTest, ClosingTheListStopsTheReadingAndFreesTheFile)
{
    fmc->RefreshMC();
    ASSERT_TRUE(fmc->isReading());
    fmc.reset();
    // A reader left behind would hold the file's shared lock, and this write would wait for it.
    EXPECT_EQ(db->execute(QStringLiteral("UPDATE 商品信息 SET 计量单位 = '箱' WHERE 商品编号 = 1")), 1);
    EXPECT_TRUE(counted.empty());
    EXPECT_TRUE(recording.messages.empty());
}

TEST_P(BackgroundLoadTest, InsideAnOpenTransactionTheListIsReadInOneGo)
{
    // Another connection would not see the rows written in it.
    Transaction t(db.connection());
    db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES ('未提交的商品')"));
    select = ItemColumns + QStringLiteral("where 商品名称 = '未提交的商品'");
    fmc->RefreshMC();
    EXPECT_FALSE(fmc->isReading());
    ASSERT_EQ(fmc->MC()->GetRows(), 1);
    EXPECT_EQ(counted, std::vector<int> {1});
}

INSTANTIATE_TEST_SUITE_P(Modes, BackgroundLoadTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "shadow" : "owning"; });

} // namespace
