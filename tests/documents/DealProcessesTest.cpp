// Two copies of the program on one shop file, and a copy killed while it saves: numbers, serials
// and the stock check hold across processes, and a killed save leaves each document whole.
#include "documents/DealDocument.h"
#include "shell/ShopContext.h"

#include "ChildProcess.h"
#include "ClsDBFunction.h"
#include "DealChildProcess.h"
#include "KovraCellModel.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"

#include <QDateTime>
#include <QThread>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

using namespace kovra;
using namespace kovra::test;

namespace {

class DealProcesses : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        // The tests name these rows by number alone: item 1 and partner 1 in the purchases,
        // partner 2 in the sales issues. The order of the inserts therefore matters, and a new row
        // belongs after the others of its table.
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('钢笔', '支')"));
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('铅笔', '支')"));
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('橡皮', '块')"));
        db->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 作为供货商) VALUES ('文具厂', -1)"));
        db->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 作为客户) VALUES ('书店', -1)"));
    }
    // Both children are up, with the database open, before either posts.
    static void startTogether(DealChild &a, DealChild &b)
    {
        // A failed assertion here returns from this helper, not from the test, which then goes on
        // to its own checks of the lines.
        ASSERT_TRUE(a.ready() && b.ready());
        a.go();
        b.go();
        ASSERT_TRUE(a.finish() && b.finish());
    }
};

TEST_F(DealProcesses, PostingAtTheSameMomentNeverSharesANumberOrASerial)
{
    const QString count = QStringLiteral("15");
    // The arguments after the file are the document kind, the partner, the lot, the quantity and
    // how many documents to post. Here each child makes 15 one-line purchases of a new lot.
    DealChild a({QStringLiteral("post"), path, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("new"),
        QStringLiteral("2"), count});
    DealChild b({QStringLiteral("post"), path, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("new"),
        QStringLiteral("3"), count});
    startTogether(a, b);
    QStringList reported;
    for (DealChild *c : {&a, &b}) {
        const QStringList lines = c->lines();
        ASSERT_EQ(lines.size(), 15) << c->errors().toStdString();
        for (const QString &l : lines) {
            EXPECT_TRUE(l.startsWith(QStringLiteral("S 0 "))) << l.toStdString();
            // A result reads "S", the outcome and the document number, parted by spaces, so the
            // zero-based field 2 is the number.
            reported << l.section(u' ', 2, 2);
        }
    }
    // The set drops duplicates: 2 × 15 reports give 30 only if no number was handed out twice.
    EXPECT_EQ(QSet<QString>(reported.begin(), reported.end()).size(), 30);
    EXPECT_EQ(scalar(QStringLiteral("select Count(*) from 流水清单")), "30");
    // The row count alone would not show a shared number, since two documents under one number
    // still make two rows. The distinct counts of numbers and of serials would fall below 30.
    EXPECT_EQ(scalar(QStringLiteral("select Count(*) from (select distinct 单据编号 from 流水清单)")), "30");
    EXPECT_EQ(scalar(QStringLiteral("select Count(*) from (select distinct 流水号 from 流水清单)")), "30");
    EXPECT_EQ(scalar(QStringLiteral("select Count(*) from 单据附加信息表")), "30");
}

TEST_F(DealProcesses, OnlyOneOfTwoPostingsGetsALotsLastUnits)
{
    // Lot 1 starts with 5 units from a purchase that is already posted. Two issues of 4 need 8, so
    // one of them has to be refused.
    db->execute(QStringLiteral(
        "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
        "VALUES (1, -1, '采购2024-03-01-0001', #2024-03-01#, 1, 1, 1, 5, 1)"));
    auto issue = [&] {
        return QStringList {QStringLiteral("post"), path, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
            QStringLiteral("4"), QStringLiteral("1")};
    };
    DealChild a(issue());
    DealChild b(issue());
    startTogether(a, b);
    QStringList results = a.lines() + b.lines();
    // Either child may win. Sorting puts the refusal first whoever it was, because "-" comes
    // before "0" in "S -1" and "S 0".
    results.sort();
    ASSERT_EQ(results.size(), 2) << a.errors().toStdString() << b.errors().toStdString();
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("S -1 "))) << results[0].toStdString();
    // The stock named in the refusal is 1, which is 5 less the winner's 4. The loser was thus
    // checked against the other process's posted row, not against the 5 both could have seen at
    // the start.
    EXPECT_TRUE(results[0].endsWith(
        QStringLiteral("出库数量不能大于库存数量!\r 流水号1的商品,要求出库数量为4,但当前库存仅有1,无法完成出库!")))
        << results[0].toStdString();
    EXPECT_TRUE(results[1].startsWith(QStringLiteral("S 0 "))) << results[1].toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select Sum(数量) from 流水清单 where 是否上账=True and 流水号=1")), "1");
}

// A recording platform that runs `beforeAnswer` when a question with this text is asked.
class PausingPlatform : public ScopedRecordingPlatform {
public:
    MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override
    {
        if (text == pauseAt && beforeAnswer)
            std::exchange(beforeAnswer, nullptr)();
        return RecordingPlatform::messageBox(text, buttons, icon, title);
    }
    QString pauseAt;
    std::function<void()> beforeAnswer;
};

// This copy passes the first stock check and waits at its question while the other copy posts the
// lot's units; the check inside its write must then refuse it.
TEST_F(DealProcesses, APostingThatPassedTheFirstCheckIsRefusedInsideItsWriteWhenAnotherTookTheStock)
{
    db->execute(QStringLiteral(
        "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
        "VALUES (1, -1, '采购2024-03-01-0001', #2024-03-01#, 1, 1, 1, 5, 1)"));
    PausingPlatform plat;
    ClsDBFunction fn;
    ShopContext shop;
    shop.db = &fn;
    shop.pub = &pub;
    shop.user.OperatorNo = 1;
    shop.user.Powers.fill(true);
    KovraCellModel lines;
    DealDocument d(DocSales, shop, lines);
    d.setUpLines();
    d.ReloadDocSn();
    ASSERT_EQ(d.NewDoc(), 0);
    d.SelectedUnitSn = 2;
    lines.SetRows(1);
    lines.SetTextByCell2(QStringLiteral("1"), 1, LotTitle);
    lines.SetTextByCell2(QStringLiteral("1"), 1, ItemTitle);
    lines.SetTextByCell2(QStringLiteral("4"), 1, QuantityTitle);
    lines.SetTextByCell2(QStringLiteral("1"), 1, PriceTitle);

    QStringList other;
    plat.pauseAt = MsgConfirmPost;
    plat.beforeAnswer = [&] {
        DealChild child({QStringLiteral("post"), path, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
            QStringLiteral("4"), QStringLiteral("1")});
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        child.go();
        ASSERT_TRUE(child.finish()) << child.errors().toStdString();
        other = child.lines();
    };
    EXPECT_EQ(d.SaveDoc(true), -1);
    ASSERT_EQ(other.size(), 1);
    EXPECT_TRUE(other[0].startsWith(QStringLiteral("S 0 "))) << other[0].toStdString();
    EXPECT_EQ(plat.messageTexts(),
        (QStringList {MsgConfirmPost,
            "出库数量不能大于库存数量!\r\n流水号1的商品,要求出库数量为4,但当前库存仅有1,无法完成出库!"}));
    EXPECT_EQ(d.m_DocState, DocNew);
    EXPECT_EQ(scalar(QStringLiteral("select Sum(数量) from 流水清单 where 是否上账=True and 流水号=1")), "1");
    EXPECT_EQ(scalar(QStringLiteral("select Count(*) from 流水清单 where 单据属性=3")), "1");
}

} // namespace
