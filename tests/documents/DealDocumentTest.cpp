// The life of a trade document driven without its screen, on a fresh shop: numbers, serials, the
// checks of a posting in their order, the stock check, unposting, voiding and the permissions.
#include "documents/DealDocument.h"
#include "shell/ShopContext.h"

#include "ClsDBFunction.h"
#include "KovraCellModel.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "shop_file/ShopDatabase.h"

#include <memory>

using namespace kovra;
using namespace kovra::test;

namespace {

// The same day as the clock set in Deal::SetUp, and the date inside the expected document numbers;
// change them together.
const QString Today = QStringLiteral("2024-03-05");

class Deal : public BackendShopFixture<Backend> {
protected:
    void SetUp() override
    {
        if (!db) {
            BackendShopFixture::SetUp();
            if (IsSkipped())
                return;
        }
        plat.fixedNow = QDateTime(QDate(2024, 3, 5), QTime(10, 30, 0));
        shop.db = &fn;
        shop.pub = &pub;
        shop.user.OperatorNo = 1;
        shop.user.Powers.fill(true);
        const QStringList items = columns(QStringLiteral("商品信息"));
        const QStringList ledger = columns(QStringLiteral("流水清单"));
        shop.ItemExtraCols = ExtraColumns::of(extraColumns(items, 3, false));
        shop.LedgerExtraCols = ExtraColumns::of(extraColumns(ledger, 13, false));
        shop.LedgerExtraMnemonicCols = ExtraColumns::of(extraColumns(ledger, 13, true));
        for (const char *name : {"钢笔", "铅笔", "橡皮"})
            db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES (?, '支')"),
                {QString::fromUtf8(name)});
        db->execute(QStringLiteral(
            "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商) VALUES ('文具厂', '文具厂', -1)"));
        db->execute(QStringLiteral(
            "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为客户) VALUES ('书店', '书店', -1)"));
    }

    // Opens a further document with line storage of its own and leaves the earlier ones open, like
    // several windows on one database. The returned reference stays valid when the vectors grow,
    // because they hold pointers. The new number is not stored yet; it is settled at the first
    // save.
    DealDocument &open(int kind)
    {
        models.push_back(std::make_unique<KovraCellModel>());
        docs.push_back(std::make_unique<DealDocument>(kind, shop, *models.back()));
        DealDocument &d = *docs.back();
        d.setUpLines();
        d.ReloadDocSn();
        EXPECT_EQ(d.NewDoc(), 0);
        return d;
    }
    // Finds the lines by the address of the document, so it works only for one that came from
    // open().
    KovraCellModel &lines(const DealDocument &d)
    {
        for (std::size_t i = 0; i < docs.size(); ++i)
            if (docs[i].get() == &d)
                return *models[i];
        throw std::logic_error("no such document");
    }
    void addLine(
        DealDocument &d, const QString &lot, int item, const QString &qty, const QString &price = QStringLiteral("1"))
    {
        KovraCellModel &m = lines(d);
        // Rows count from 1 and AddRow is given the last existing row: with two lines r is 3,
        // AddRow gets 2 and the cells of row 3 are filled.
        const int r = m.GetRows() + 1;
        m.AddRow(r - 1);
        m.SetTextByCell2(lot, r, QStringLiteral("流水号"));
        m.SetTextByCell2(QString::number(item), r, QStringLiteral("商品编号"));
        m.SetTextByCell2(qty, r, QStringLiteral("数量"));
        m.SetTextByCell2(price, r, QStringLiteral("单价"));
    }
    // A posted purchase of `qty` of item 1 from the supplier; its lot serial.
    QString bought(const QString &qty)
    {
        DealDocument &d = open(DocPurchase);
        d.SelectedUnitSn = 1;
        addLine(d, NotAssignedSerial, 1, qty, QStringLiteral("2"));
        // Queued before the save, which asks for confirmation while it runs.
        plat.answers.push_back(MsgAnswer::Yes);
        EXPECT_EQ(d.SaveDoc(true), 0);
        // The save has put the assigned serial into the line in place of NotAssignedSerial. The
        // document stays in docs and its question in plat.messages, so callers clear the messages
        // before they check their own.
        return lines(d).GetTextByCell2(1, QStringLiteral("流水号"));
    }
    // Posts a document with one line of item 1 at price 1 for each pair of lot and quantity, and
    // returns its number.
    QString post(int kind, int partner, const std::vector<std::pair<QString, QString>> &lotQty)
    {
        DealDocument &d = open(kind);
        d.SelectedUnitSn = partner;
        for (const auto &[lot, qty] : lotQty)
            addLine(d, lot, 1, qty);
        plat.answers.push_back(MsgAnswer::Yes);
        EXPECT_EQ(d.SaveDoc(true), 0) << plat.messageTexts().join(QLatin1Char('|')).toStdString();
        return d.DocSn;
    }
    QString stock(const QString &lot)
    {
        // Issues are stored as negative quantities, so a plain sum over the posted rows is the
        // stock: 5 bought and 3 sold give 2. Nz turns the null sum of a lot without posted rows
        // into 0.
        return scalar(QStringLiteral("SELECT Nz(Sum(数量),0) FROM 流水清单 WHERE 是否上账=True AND 流水号=?"), {lot});
    }
    QString ledgerCount() { return scalar(QStringLiteral("SELECT Count(*) FROM 流水清单")); }

    ScopedRecordingPlatform plat;
    ClsDBFunction fn;
    ShopContext shop;
    // Members are destroyed in reverse order, so the documents go before the lines, the shop and
    // the platform they work with.
    std::vector<std::unique_ptr<KovraCellModel>> models;
    std::vector<std::unique_ptr<DealDocument>> docs;
};

TEST_P(Deal, NumbersRunPerKindAndDayAndStayTakenByAVoidDocument)
{
    DealDocument &first = open(DocPurchase);
    EXPECT_EQ(first.DocSn, "采购2024-03-05-0001");
    EXPECT_EQ(first.DocDate, Today);
    EXPECT_EQ(first.m_DocState, DocNew);
    first.SelectedUnitSn = 1;
    addLine(first, NotAssignedSerial, 1, QStringLiteral("1"));
    EXPECT_EQ(first.SaveDoc(false), 0);
    EXPECT_EQ(first.m_DocState, DocUnposted);
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(first.voidFromButton(), 0);
    EXPECT_EQ(first.m_DocState, DocVoid);
    EXPECT_EQ(first.DocSnList, QStringList {"采购2024-03-05-0001#"});

    EXPECT_EQ(open(DocPurchase).DocSn, "采购2024-03-05-0002");
    EXPECT_EQ(open(DocSales).DocSn, "销售2024-03-05-0001");
    EXPECT_EQ(open(DocPurchaseReturn).DocSn, "退出2024-03-05-0001");
    EXPECT_EQ(open(DocSalesReturn).DocSn, "退回2024-03-05-0001");
}

TEST_P(Deal, ANumberTakenMeanwhileIsSkippedAtTheFirstSave)
{
    DealDocument &d = open(DocSales);
    EXPECT_EQ(d.DocSn, "销售2024-03-05-0001");
    db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 单据属性) VALUES ('销售2024-03-05-0001', 3)"));
    d.SelectedUnitSn = 2;
    addLine(d, QStringLiteral("0"), 1, QStringLiteral("1"));
    EXPECT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(d.DocSn, "销售2024-03-05-0002");
}

TEST_P(Deal, AllNumbersOfTheDayTakenRefuseTheSaveAndWriteNothing)
{
    Transaction t(*db);
    for (int i = 1; i <= 999; ++i)
        db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 单据属性) VALUES (?, 1)"),
            {QStringLiteral("采购2024-03-05-%1").arg(i, 4, 10, QLatin1Char('0'))});
    t.commit();
    DealDocument &d = open(DocPurchase);
    EXPECT_EQ(d.DocSn, "");
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    EXPECT_EQ(d.SaveDoc(false), -1);
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, "今日此类单据编号已用完,无法保存!");
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ledgerCount(), "999");
}

TEST_P(Deal, SerialsAreBasePlusPositionAndKeptOnLaterSaves)
{
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 单据属性) VALUES (57, 'x', 1)"));
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    for (int item : {1, 2, 3})
        addLine(d, NotAssignedSerial, item, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    const QString serials
        = QStringLiteral("select 流水号 from 流水清单 where 单据编号='采购2024-03-05-0001' order by 流水号");
    auto lots = [&] {
        QStringList r;
        for (const QStringList &row : rows(serials))
            r << row[0];
        return r.join(QLatin1Char(','));
    };
    EXPECT_EQ(lots(), "58,59,60");
    // A line added later gets the then largest serial plus its position; the others keep theirs.
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 单据属性) VALUES (70, 'y', 1)"));
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(lots(), "58,59,60,74");
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(lots(), "58,59,60,74");
    EXPECT_EQ(d.m_DocState, DocPosted);
    EXPECT_EQ(
        scalar(QStringLiteral("select Count(*) from 流水清单 where 单据编号='采购2024-03-05-0001' and 是否上账=True")),
        "4");
}

// A line deleted or dragged before a re-save: the new line's serial is above every one in use,
// the document's own old rows included, and no two lines ever share a lot.
TEST_P(Deal, ARemovedOrMovedLineNeverHandsItsSerialToANewOne)
{
    if (onServer())
        GTEST_SKIP()
            << "a server gives a document's lines back in its own order: 交易单据查询 has no key to keep theirs";
    const struct {
        const char *name;
        bool drag; // else delete line 1
        const char *serials; // in grid order after the re-save
    } cases[] = {{"delete", false, "59,60,63"}, {"drag", true, "61,58,59,60"}};
    for (const auto &c : cases) {
        db->execute(QStringLiteral("DELETE FROM 流水清单"));
        db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 单据属性) VALUES (57, 'x', 1)"));
        DealDocument &d = open(DocPurchase);
        d.SelectedUnitSn = 1;
        for (int item : {1, 2, 3})
            addLine(d, NotAssignedSerial, item, QStringLiteral("1"));
        ASSERT_EQ(d.SaveDoc(false), 0);
        KovraCellModel &m = lines(d);
        if (!c.drag)
            m.DelRow(1);
        addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
        if (c.drag)
            m.MoveRow(m.GetRows(), 1);
        ASSERT_EQ(d.SaveDoc(false), 0) << c.name;
        QStringList shown;
        for (int r = 1; r <= m.GetRows(); ++r)
            shown << m.GetTextByCell2(r, QStringLiteral("流水号"));
        EXPECT_EQ(shown.join(u','), QString::fromUtf8(c.serials)) << c.name;
        EXPECT_EQ(
            scalar(QStringLiteral("select Count(*) from (select distinct 流水号 from 流水清单 where 单据属性=1)")),
            QString::number(m.GetRows() + 1))
            << c.name;
    }
}

// Two items must never share a lot: a unit of C bought once cannot be sold twice from "its" lot.
TEST_P(Deal, AReSavedReceiptKeepsEachItemInItsOwnLot)
{
    DealDocument &receipt = open(DocPurchase);
    receipt.SelectedUnitSn = 1;
    addLine(receipt, NotAssignedSerial, 1, QStringLiteral("10"));
    addLine(receipt, NotAssignedSerial, 2, QStringLiteral("1"));
    ASSERT_EQ(receipt.SaveDoc(false), 0);
    lines(receipt).DelRow(1);
    addLine(receipt, NotAssignedSerial, 3, QStringLiteral("1"));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(receipt.SaveDoc(true), 0);
    EXPECT_EQ(rows(QStringLiteral("select 流水号, 商品编号 from 流水清单 order by 流水号")),
        (std::vector<QStringList> {{"2", "2"}, {"4", "3"}}));

    plat.clearMessages();
    DealDocument &issue = open(DocSales);
    issue.SelectedUnitSn = 2;
    addLine(issue, QStringLiteral("4"), 3, QStringLiteral("2"));
    EXPECT_EQ(issue.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {"出库数量不能大于库存数量!\r\n流水号4的商品,要求出库数量为2,但当前库存仅有1,无法完成出库!"});
}

TEST_P(Deal, APostingChecksPartnerLinesQuantityAndPriceInOrder)
{
    const struct {
        int partner;
        const char *qty, *price;
        bool line;
        const char *message;
        MsgIcon icon;
    } cases[] = {
        {0, "1", "1", true, "必须选择往来单位!", MsgIcon::Critical},
        {1, "1", "1", false, "单据中至少要有一个项目!", MsgIcon::Critical},
        {1, "0", "-1", true, "数量不能小于或等于0", MsgIcon::Exclamation},
        {1, "-2", "1", true, "数量不能小于或等于0", MsgIcon::Exclamation},
        {1, "", "1", true, "数量不能小于或等于0", MsgIcon::Exclamation},
        {1, "1", "-0.01", true, "单价不能小于0", MsgIcon::Exclamation},
        {1, "abc", "1", true, "数量必须是数字", MsgIcon::Exclamation},
        {1, "1e15", "1", true, "数量超出范围", MsgIcon::Exclamation},
        {1, "1", "abc", true, "单价必须是数字", MsgIcon::Exclamation},
        {1, "1", "1e15", true, "单价超出范围", MsgIcon::Exclamation},
        {1, "100000000", "100000000", true, "金额超出范围", MsgIcon::Exclamation},
    };
    for (const auto &c : cases) {
        plat.clearMessages();
        DealDocument &d = open(DocPurchase);
        d.SelectedUnitSn = c.partner;
        if (c.line)
            addLine(d, NotAssignedSerial, 1, QString::fromUtf8(c.qty), QString::fromUtf8(c.price));
        EXPECT_EQ(d.SaveDoc(true), -1) << c.message;
        ASSERT_EQ(plat.messages.size(), 1u) << c.message;
        EXPECT_EQ(plat.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(plat.messages[0].icon, c.icon);
        EXPECT_EQ(d.m_DocState, DocNew);
    }
    EXPECT_EQ(ledgerCount(), "0");
}

TEST_P(Deal, APriceOfZeroPostsAndAnUnpostedSaveTakesAnyQuantity)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("0"), QStringLiteral("-3"));
    EXPECT_EQ(d.SaveDoc(false), 0);
    EXPECT_TRUE(plat.messages.empty());
    lines(d).SetTextByCell2(QStringLiteral("2"), 1, QStringLiteral("数量"));
    lines(d).SetTextByCell2(QStringLiteral("0"), 1, QStringLiteral("单价"));
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(plat.messageTexts(), QStringList {"确认要上账吗?\r\n请尽可能确定此单据中所有内容正确,并且无遗漏内容!"});
    EXPECT_EQ(plat.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(d.m_DocState, DocPosted);
}

// An unposted save takes any amount, but no text that is none: it would be stored as 0.
TEST_P(Deal, AnUnpostedSaveStoresNoTextThatIsNoAmount)
{
    DealDocument &d = open(DocSales);
    d.SelectedUnitSn = 2;
    addLine(d, QStringLiteral("1"), 1, QStringLiteral("-1e3"), QStringLiteral("abc"));
    EXPECT_EQ(d.SaveDoc(false), -1);
    EXPECT_EQ(plat.messageTexts(), QStringList {"单价必须是数字"});
    EXPECT_EQ(ledgerCount(), "0");
    lines(d).SetTextByCell2(QString(), 1, QStringLiteral("单价"));
    EXPECT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(rows(QStringLiteral("select 数量, 单价 from 流水清单")), (std::vector<QStringList> {{"1000", "0"}}));
}

TEST_P(Deal, AnsweringNoToThePostingQuestionWritesNothing)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    plat.answers.push_back(MsgAnswer::No);
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(ledgerCount(), "0");
    EXPECT_EQ(d.m_DocState, DocNew);
}

TEST_P(Deal, TwoLinesOfOneLotAreCheckedTogetherAgainstItsStock)
{
    if (onServer())
        GTEST_SKIP()
            << "a server gives a document's lines back in its own order: 交易单据查询 has no key to keep theirs";
    const QString lot = bought(QStringLiteral("5"));
    plat.clearMessages();
    DealDocument &d = open(DocSales);
    d.SelectedUnitSn = 2;
    addLine(d, lot, 1, QStringLiteral("3"));
    addLine(d, lot, 1, QStringLiteral("4"));
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {
            "出库数量不能大于库存数量!\r\n流水号" + lot + "的商品,要求出库数量为7,但当前库存仅有5,无法完成出库!"});
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM 单据临时检查表")), "0");

    lines(d).SetTextByCell2(QStringLiteral("2"), 2, QStringLiteral("数量"));
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(stock(lot), "0");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM 单据临时检查表")), "0");
    // Shown as typed, stored negative.
    EXPECT_EQ(lines(d).GetTextByCell2(1, QStringLiteral("数量")), "3");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sum(数量) FROM 流水清单 WHERE 单据属性=3")), "-5");
}

// The lines reach the check in batches: the lot that falls short is found in the last one as in
// the first, and one lot's lines in two batches still count together.
TEST_P(Deal, ALongDocumentsLinesAreCheckedTogetherAcrossTheBatches)
{
    const QString lot = bought(QStringLiteral("150"));
    const QString last = bought(QStringLiteral("1"));
    DealDocument &d = open(DocSales);
    d.SelectedUnitSn = 2;
    for (int i = 0; i < 150; ++i)
        addLine(d, lot, 1, QStringLiteral("1"));
    addLine(d, last, 1, QStringLiteral("2"));
    plat.clearMessages();
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {
            "出库数量不能大于库存数量!\r\n流水号" + last + "的商品,要求出库数量为2,但当前库存仅有1,无法完成出库!"});
    lines(d).SetTextByCell2(QStringLiteral("1"), 151, QStringLiteral("数量"));
    addLine(d, lot, 1, QStringLiteral("1"));
    plat.clearMessages();
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_TRUE(plat.messageTexts().value(0).contains("流水号" + lot + "的商品,要求出库数量为151,但当前库存仅有150"))
        << plat.messageTexts().join(u'|').toStdString();
    lines(d).SetRows(151);
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0) << plat.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(stock(lot), "0");
    EXPECT_EQ(stock(last), "0");
}

TEST_P(Deal, APurchaseReturnIsCheckedAgainstTheLotsStock)
{
    const QString lot = bought(QStringLiteral("2"));
    plat.clearMessages();
    DealDocument &d = open(DocPurchaseReturn);
    d.SelectedUnitSn = 1;
    addLine(d, lot, 1, QStringLiteral("2.5"));
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {
            "出库数量不能大于库存数量!\r\n流水号" + lot + "的商品,要求出库数量为2.5,但当前库存仅有2,无法完成出库!"});
}

TEST_P(Deal, APurchaseReturnGivesBackOnlyLotsBoughtFromItsSupplier)
{
    db->execute(QStringLiteral(
        "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商) VALUES ('二厂', '二厂', -1)"));
    const QString lot = bought(QStringLiteral("5"));
    plat.clearMessages();
    DealDocument &d = open(DocPurchaseReturn);
    d.SelectedUnitSn = 3;
    addLine(d, lot, 1, QStringLiteral("1"));
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {"退出的商品必须是从该供货商购进的!\r\n流水号" + lot + "的商品不是从二厂购进的,无法完成退出!"});
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(stock(lot), "5");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM 单据临时检查表")), "0");
    d.SelectedUnitSn = 1;
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(stock(lot), "4");
}

TEST_P(Deal, ASalesReturnTakesBackOnlyWhatTheCustomerBoughtAndHasNotReturned)
{
    const QString lot = bought(QStringLiteral("10"));
    post(DocSales, 2, {{lot, QStringLiteral("5")}});
    post(DocSalesReturn, 2, {{lot, QStringLiteral("4")}});
    plat.clearMessages();
    DealDocument &d = open(DocSalesReturn);
    d.SelectedUnitSn = 2;
    addLine(d, lot, 1, QStringLiteral("2"));
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {"退回数量不能大于曾经销售的数量!\r\n流水号" + lot
            + "的商品,要求退回数量为2,但仅有1的销售数量,无法完成退回!"});
    lines(d).SetTextByCell2(QStringLiteral("1"), 1, QStringLiteral("数量"));
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(stock(lot), "10");
}

TEST_P(Deal, UnpostingASalesIssuePutsItsQuantitiesBackAtOnce)
{
    const QString lot = bought(QStringLiteral("5"));
    DealDocument &d = open(DocSales);
    d.SelectedUnitSn = 2;
    addLine(d, lot, 1, QStringLiteral("3"));
    int refreshed = 0;
    d.stockChanged = [&] { ++refreshed; };
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(stock(lot), "2");
    plat.clearMessages();
    EXPECT_EQ(d.UnpostDoc(d.DocSn), 0);
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(stock(lot), "5");
    EXPECT_EQ(d.m_DocState, DocUnposted);
    EXPECT_EQ(d.DocSnList, QStringList {d.DocSn + "*"});
    EXPECT_EQ(refreshed, 2);
}

TEST_P(Deal, UnpostingAPurchaseWhoseLotWasTakenFromIsRefused)
{
    const QString lot = bought(QStringLiteral("5"));
    DealDocument &purchase = *docs.back();
    const QString issue = post(DocSales, 2, {{lot, QStringLiteral("3")}});
    plat.clearMessages();
    EXPECT_EQ(purchase.UnpostDoc(purchase.DocSn), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {"流水号" + lot + "的商品已被单据" + issue + "使用,解除上账后库存将小于0,无法解除上账!"});
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(purchase.m_DocState, DocPosted);
    EXPECT_EQ(stock(lot), "2");
    // Once the issue is unposted the purchase may be too.
    ASSERT_EQ(docs.back()->UnpostDoc(issue), 0);
    EXPECT_EQ(purchase.UnpostDoc(purchase.DocSn), 0);
    EXPECT_EQ(stock(lot), "0");
}

TEST_P(Deal, UnpostingASalesReturnWhoseUnitsWereSoldAgainIsRefused)
{
    const QString lot = bought(QStringLiteral("5"));
    post(DocSales, 2, {{lot, QStringLiteral("5")}});
    const QString giveBack = post(DocSalesReturn, 2, {{lot, QStringLiteral("2")}});
    DealDocument &returned = *docs.back();
    const QString resold = post(DocSales, 2, {{lot, QStringLiteral("2")}});
    plat.clearMessages();
    EXPECT_EQ(returned.UnpostDoc(giveBack), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {"流水号" + lot + "的商品已被单据" + resold + "使用,解除上账后库存将小于0,无法解除上账!"});
    EXPECT_EQ(stock(lot), "0");
}

TEST_P(Deal, UnpostingASaleThatWasReturnedFromIsRefusedWhileNoOtherSaleCoversTheReturn)
{
    const QString lot = bought(QStringLiteral("10"));
    const QString issue = post(DocSales, 2, {{lot, QStringLiteral("5")}});
    DealDocument &sale = *docs.back();
    const QString giveBack = post(DocSalesReturn, 2, {{lot, QStringLiteral("2")}});
    DealDocument &returned = *docs.back();
    ASSERT_EQ(stock(lot), "7");
    plat.clearMessages();
    EXPECT_EQ(sale.UnpostDoc(issue), -1);
    EXPECT_EQ(plat.messageTexts(),
        QStringList {
            "流水号" + lot + "的商品已被单据" + giveBack + "退回,解除上账后退回数量将大于销售数量,无法解除上账!"});
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(sale.m_DocState, DocPosted);
    EXPECT_EQ(stock(lot), "7");

    // A second sale to him covers the return: the first may go.
    const QString second = post(DocSales, 2, {{lot, QStringLiteral("3")}});
    EXPECT_EQ(sale.UnpostDoc(issue), 0);
    EXPECT_EQ(stock(lot), "9");
    // Without the return nothing holds the second sale.
    ASSERT_EQ(returned.UnpostDoc(giveBack), 0);
    EXPECT_EQ(docs.back()->UnpostDoc(second), 0);
    EXPECT_EQ(stock(lot), "10");
}

TEST_P(Deal, AVoidDocumentStaysFinal)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    plat.answers = {MsgAnswer::No};
    EXPECT_EQ(d.voidFromButton(), -1);
    EXPECT_EQ(d.m_DocState, DocUnposted);
    ASSERT_EQ(d.VoidDoc(d.DocSn), 0);
    EXPECT_EQ(d.m_DocState, DocVoid);
    plat.clearMessages();
    plat.answers = {MsgAnswer::Yes};
    EXPECT_EQ(d.SaveDoc(true), -1);
    EXPECT_EQ(d.SaveDoc(false), -1);
    EXPECT_EQ(d.UnpostDoc(d.DocSn), 0);
    EXPECT_EQ(d.VoidDoc(d.DocSn), 0);
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(rows(QStringLiteral("select 是否上账, 是否作废 from 流水清单")),
        (std::vector<QStringList> {{"False", "True"}}));
}

TEST_P(Deal, ADocumentPostedOrVoidedByAnotherCopyIsNotOverwritten)
{
    const struct {
        bool post;
        const char *message, *flags;
    } cases[] = {{true, "已上账的单据不能修改!", "True"}, {false, "已作废的单据不能修改!", "False"}};
    for (const auto &c : cases) {
        DealDocument &mine = open(DocPurchase);
        mine.SelectedUnitSn = 1;
        addLine(mine, NotAssignedSerial, 1, QStringLiteral("1"));
        ASSERT_EQ(mine.SaveDoc(false), 0);
        DealDocument &other = open(DocPurchase);
        ASSERT_TRUE(other.LoadDoc(mine.DocSn));
        plat.answers = {MsgAnswer::Yes};
        ASSERT_EQ(c.post ? other.SaveDoc(true) : other.VoidDoc(other.DocSn), 0);
        plat.clearMessages();
        addLine(mine, NotAssignedSerial, 2, QStringLiteral("1"));
        EXPECT_EQ(mine.SaveDoc(false), -1);
        EXPECT_EQ(plat.messageTexts(), QStringList {QString::fromUtf8(c.message)});
        EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(scalar(QStringLiteral("select Count(*) from 流水清单 where 单据编号=?"), {mine.DocSn}), "1");
        EXPECT_EQ(scalar(QStringLiteral("select 是否上账 from 流水清单 where 单据编号=?"), {mine.DocSn}), c.flags);
        // The screen shows what is stored now.
        EXPECT_EQ(mine.m_DocState, c.post ? DocPosted : DocVoid);
        EXPECT_EQ(lines(mine).GetRows(), 1);
    }
}

TEST_P(Deal, EachMissingPermissionIsRefusedWithItsMessageAndNothingWritten)
{
    const struct {
        int kind, power;
        const char *message;
    } cases[] = {
        {1, 2, "无权限建立新单据!"},
        {2, 15, "无权保存单据!"},
        {3, 29, "无权上账单据!"},
        {4, 43, "无权将单据解除上账!"},
        {3, 35, "无权作废!"},
        {1, 7, "无权将单据解除上账!"},
        {2, 17, "无权上账单据!"},
        {4, 39, "无权保存单据!"},
    };
    const QString lot = bought(QStringLiteral("5"));
    const QString issue = post(DocSales, 2, {{lot, QStringLiteral("1")}});
    for (const auto &c : cases) {
        plat.clearMessages();
        shop.user.Powers.fill(true);
        DealDocument &d = open(c.kind);
        d.SelectedUnitSn = c.kind <= 2 ? 1 : 2;
        if (c.power % 12 != 2) // a new document with a line would ask to be saved first
            addLine(d, lot, 1, QStringLiteral("1"));
        if (c.power % 12 == 7) { // unposting needs a posted document
            ASSERT_TRUE(d.LoadDoc(c.kind == 1 ? docs[0]->DocSn : issue));
        }
        if (c.power % 12 == 11) { // voiding an unposted one
            ASSERT_EQ(d.SaveDoc(false), 0);
        }
        const QString count = ledgerCount();
        shop.user.Powers[c.power] = false;
        int r = 0;
        switch (c.power - 12 * (c.kind - 1)) {
        case 2:
            r = d.newDocFromButton();
            break;
        case 3:
            r = d.saveFromButton(false);
            break;
        case 5:
            r = d.saveFromButton(true);
            break;
        case 7:
            r = d.unpostFromButton();
            break;
        case 11:
            r = d.voidFromButton();
            break;
        }
        EXPECT_EQ(r, -2) << c.message;
        EXPECT_EQ(plat.messageTexts(), QStringList {QString::fromUtf8(c.message)});
        EXPECT_EQ(plat.messages.back().icon, MsgIcon::None);
        EXPECT_EQ(ledgerCount(), count);
        EXPECT_EQ(stock(lot), "4");
    }
}

TEST_P(Deal, AnotherUsersDocumentIsPostedOnlyWithTheOthersPermissionAndKeepsItsMaker)
{
    shop.user.OperatorNo = 2;
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    shop.user.OperatorNo = 3;
    shop.user.Powers[6] = false;
    EXPECT_EQ(d.SaveDoc(true), -2);
    shop.user.Powers[6] = true;
    shop.user.Powers[5] = false;
    plat.answers.push_back(MsgAnswer::Yes);
    EXPECT_EQ(d.SaveDoc(true), 0);
    EXPECT_EQ(d.DocMaker, 2);
    EXPECT_EQ(scalar(QStringLiteral("select Max(制单人) from 流水清单")), "2");
}

TEST_P(Deal, TheRemarkIsStoredAsTypedAndTheListMarksEachState)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    const QString remark = QStringLiteral("它's \"引号\"\r\n第二行 ' or 1=1 --");
    d.Remark = remark;
    ASSERT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(scalar(QStringLiteral("select 备注 from 单据附加信息表")), remark);
    d.Remark = QStringLiteral("换了");
    ASSERT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(rows(QStringLiteral("select 单据编号, 备注 from 单据附加信息表")),
        (std::vector<QStringList> {{"采购2024-03-05-0001", "换了"}}));

    DealDocument &posted = open(DocPurchase);
    posted.SelectedUnitSn = 1;
    addLine(posted, NotAssignedSerial, 1, QStringLiteral("1"));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(posted.SaveDoc(true), 0);
    DealDocument &voided = open(DocPurchase);
    voided.SelectedUnitSn = 1;
    addLine(voided, NotAssignedSerial, 1, QStringLiteral("1"));
    ASSERT_EQ(voided.SaveDoc(false), 0);
    ASSERT_EQ(voided.VoidDoc(voided.DocSn), 0);
    QStringList list = voided.DocSnList;
    list.sort();
    EXPECT_EQ(list, (QStringList {"采购2024-03-05-0001*", "采购2024-03-05-0002", "采购2024-03-05-0003#"}));
    EXPECT_EQ(voided.DocSnList.value(voided.DocSnListIndex), "采购2024-03-05-0003#");
    EXPECT_EQ(DealDocument::stripMark(QStringLiteral("采购2024-03-05-0003#")), "采购2024-03-05-0003");

    // Read back: the header from the rows, the remark, the state.
    ASSERT_TRUE(voided.LoadDoc(QStringLiteral("采购2024-03-05-0001")));
    EXPECT_EQ(voided.Remark, "换了");
    EXPECT_EQ(voided.m_DocState, DocUnposted);
    EXPECT_EQ(voided.SelectedUnitSn, 1);
    EXPECT_EQ(voided.DocMaker, 1);
    EXPECT_EQ(voided.DocDate, Today);
    EXPECT_TRUE(voided.SavePrice);
}

TEST_P(Deal, AMissingNumberKeepsTheShownDocument)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 2, QStringLiteral("3"), QStringLiteral("2.5"));
    d.DoCountAndSum();
    EXPECT_EQ(lines(d).GetTextByCell2(1, QStringLiteral("金额")), "7.5000");
    EXPECT_EQ(d.AmountSum.toString(), "7.5");
    EXPECT_EQ(d.QuantitySum.toString(), "3");
    EXPECT_FALSE(d.LoadDoc(QStringLiteral("采购2024-03-05-0009")));
    EXPECT_EQ(plat.messageTexts(), QStringList {"显示单据失败,请检查是否有编号为采购2024-03-05-0009的单据"});
    EXPECT_EQ(plat.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(d.DocSn, "采购2024-03-05-0001");
    EXPECT_EQ(d.m_DocState, DocNew);
    EXPECT_EQ(lines(d).GetRows(), 1);
}

TEST_P(Deal, AFailedWriteKeepsThePreviousRows)
{
    DealDocument &d = open(DocPurchase);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    const auto before = rows(QStringLiteral("select * from 流水清单"));
    // The database owner's rule refuses the second line's row half-way through the save.
    refuseRowsWith(*db, QStringLiteral("流水清单"), QStringLiteral("商品编号"), 3);
    addLine(d, NotAssignedSerial, 3, QStringLiteral("1"));
    plat.clearMessages();
    EXPECT_EQ(d.SaveDoc(false), -1);
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].title, "Application Error");
    EXPECT_TRUE(plat.messages[0].text.endsWith("in KovraDB.FrmDeals.SaveDoc at line 6"))
        << plat.messages[0].text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select * from 流水清单")), before);
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_P(Deal, TheLargestSerial)
{
    EXPECT_EQ(GetMaxStreamSn(*db), 0);
    const QString lot = bought(QStringLiteral("5"));
    EXPECT_EQ(GetMaxStreamSn(*db), lot.toInt());
}

// A partner who is supplier and customer: a sale is preset with what he was sold at, a purchase
// with what he was bought from at, whatever came last; returns preset nothing.
TEST_P(Deal, APickedLineStartsWithTheReferencePriceOfItsOwnDirection)
{
    db->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) "
                               "VALUES ('百货', '百货', -1, -1)"));
    const int both = 3;
    auto presets = [&] {
        QStringList out;
        for (int kind : {DocPurchase, DocPurchaseReturn, DocSales, DocSalesReturn}) {
            DealDocument &d = open(kind);
            d.SelectedUnitSn = both;
            const std::optional<Currency> p = d.presetPrice(1);
            out << (p ? p->toString() : QStringLiteral("-"));
        }
        return out.join(u',');
    };
    EXPECT_EQ(presets(), "0,-,0,-");
    const QString lot = bought(QStringLiteral("10"));
    DealDocument &sale = open(DocSales);
    sale.SelectedUnitSn = both;
    addLine(sale, lot, 1, QStringLiteral("3"), QStringLiteral("9"));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(sale.SaveDoc(true), 0);
    DealDocument &purchase = open(DocPurchase);
    purchase.SelectedUnitSn = both;
    addLine(purchase, NotAssignedSerial, 1, QStringLiteral("1"), QStringLiteral("2"));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(purchase.SaveDoc(true), 0);
    // His return is priced from the lot and kept as reference, but is none.
    DealDocument &giveBack = open(DocSalesReturn);
    giveBack.SelectedUnitSn = both;
    addLine(giveBack, lot, 1, QStringLiteral("1"), QStringLiteral("5"));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(giveBack.SaveDoc(true), 0);
    EXPECT_EQ(presets(), "2,-,9,-");
    EXPECT_EQ(GetLatestUnitPrice(*db, 1, both, DocSalesReturn), Currency::fromInt(9));
    EXPECT_EQ(GetLatestUnitPrice(*db, 1, both, DocPurchaseReturn), Currency::fromInt(2));
    EXPECT_EQ(GetLatestUnitPrice(*db, 2, both, DocSales), Currency());
    EXPECT_EQ(GetLatestUnitPrice(*db, 1, 1, DocPurchase), Currency::fromInt(2));
}

TEST_P(Deal, ClosingOrANewDocumentAsksAboutAnUnsavedNewOne)
{
    DealDocument &d = open(DocPurchase);
    EXPECT_TRUE(d.mayClose());
    EXPECT_TRUE(plat.messages.empty());
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    // Yes, but the save is refused (no partner): the closing is cancelled.
    plat.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(d.mayClose());
    EXPECT_EQ(plat.messageTexts(), (QStringList {"当前单据未暂存,是否暂存?", "必须选择往来单位!"}));
    EXPECT_EQ(plat.messages[0].buttons, MsgButtons::YesNo);
    plat.answers = {MsgAnswer::No};
    EXPECT_TRUE(d.mayClose());
    d.SelectedUnitSn = 1;
    plat.answers = {MsgAnswer::Yes};
    EXPECT_EQ(d.newDocFromButton(), 0);
    EXPECT_EQ(ledgerCount(), "1");
    EXPECT_EQ(d.DocSn, "采购2024-03-05-0002");
    EXPECT_EQ(lines(d).GetRows(), 0);
}

TEST_P(Deal, ASaveRefusedForLackOfPermissionKeepsTheNewDocumentAndSaysSo)
{
    DealDocument &d = open(DocSales);
    d.SelectedUnitSn = 2;
    addLine(d, QStringLiteral("0"), 1, QStringLiteral("1"));
    const QString sn = d.DocSn;
    shop.user.Powers[docPermission(DocSales, PowerSaveOwn)] = false;
    for (bool closing : {true, false}) {
        plat.clearMessages();
        plat.answers = {MsgAnswer::Yes};
        if (closing)
            EXPECT_FALSE(d.mayClose());
        else
            EXPECT_EQ(d.newDocFromButton(), -1);
        EXPECT_EQ(plat.messageTexts(), (QStringList {"当前单据未暂存,是否暂存?", "无权保存单据!"}));
        EXPECT_EQ(plat.messages[1].icon, MsgIcon::None);
        EXPECT_EQ(d.m_DocState, DocNew);
        EXPECT_EQ(d.DocSn, sn);
        EXPECT_EQ(lines(d).GetRows(), 1);
    }
    EXPECT_EQ(ledgerCount(), "0");
}

KOVRA_ON_BOTH_BACKENDS(Deal);

} // namespace

namespace {

// A shop whose owner added a batch column and its mnemonic to the ledger, with the views rebuilt.
class DealExtraColumns : public Deal {
protected:
    void SetUp() override
    {
        BackendShopFixture::SetUp();
        if (IsSkipped())
            return;
        db->execute(QStringLiteral("ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT"));
        db->execute(QStringLiteral("ALTER TABLE 流水清单 ADD COLUMN 批号助记码 TEXT"));
        shop_file::rebuildViews(*db);
        Deal::SetUp();
    }
};

TEST_P(DealExtraColumns, TheBatchIsWrittenWithItsMnemonicAndShownAgain)
{
    EXPECT_EQ(shop.LedgerExtraCols.list, QStringList {"批号"});
    EXPECT_EQ(shop.LedgerExtraMnemonicCols.list, QStringList {"批号助记码"});
    DealDocument &d = open(DocPurchase);
    EXPECT_GE(lines(d).GetColNumByCap(QStringLiteral("批号")), 0);
    // Typed into a purchase only.
    EXPECT_EQ(lines(d).GetEditableByCol(lines(d).GetColNumByCap(QStringLiteral("批号"))), McColEditableWrite);
    d.SelectedUnitSn = 1;
    addLine(d, NotAssignedSerial, 1, QStringLiteral("1"));
    lines(d).SetTextByCell2(QStringLiteral("红色L"), 1, QStringLiteral("批号"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(rows(QStringLiteral("select 批号, 批号助记码 from 流水清单")),
        (std::vector<QStringList> {{"红色L", "红色n|hsn"}}));
    EXPECT_EQ(lines(d).GetTextByCell2(1, QStringLiteral("批号")), "红色L");

    DealDocument &sale = open(DocSales);
    EXPECT_EQ(lines(sale).GetEditableByCol(lines(sale).GetColNumByCap(QStringLiteral("批号"))), McColEditableReadOnly);
}

KOVRA_ON_BOTH_BACKENDS(DealExtraColumns);

// The rows of a save go in batches: every line keeps its place, its new serial and its values
// across a batch's end, and an extra value its column cannot take is left out of that row alone.
struct DealNumericExtra : Deal {
    void SetUp() override
    {
        BackendShopFixture::SetUp();
        if (IsSkipped())
            return;
        db->execute(QStringLiteral("ALTER TABLE 流水清单 ADD COLUMN 件数 LONG"));
        shop_file::rebuildViews(*db);
        Deal::SetUp();
    }
};

TEST_P(DealNumericExtra, ALongSaveKeepsEveryLineAndLeavesOutOnlyAValueItsColumnCannotTake)
{
    for (const int bad : {-1, 3, 41}) {
        SCOPED_TRACE(bad);
        db->execute(QStringLiteral("DELETE FROM 流水清单"));
        DealDocument &d = open(DocPurchase);
        d.SelectedUnitSn = 1;
        constexpr int Lines = 45;
        for (int i = 1; i <= Lines; ++i) {
            addLine(d, NotAssignedSerial, 1 + i % 3, QString::number(i), QString::number(i % 7));
            lines(d).SetTextByCell2(
                i == bad ? QStringLiteral("几件") : QString::number(10 * i), i, QStringLiteral("件数"));
        }
        plat.answers.push_back(MsgAnswer::Yes);
        ASSERT_EQ(d.SaveDoc(true), 0);
        const std::vector<QStringList> stored
            = rows(QStringLiteral("select 流水号, 商品编号, 数量, 单价, 件数, 是否上账 from 流水清单 order by 编号"));
        ASSERT_EQ(stored.size(), std::size_t(Lines));
        const int firstLot = stored.front().value(0).toInt();
        for (int i = 1; i <= Lines; ++i) {
            const QStringList expected {QString::number(firstLot + i - 1), QString::number(1 + i % 3),
                QString::number(i), QString::number(i % 7), i == bad ? QString() : QString::number(10 * i),
                QStringLiteral("True")};
            EXPECT_EQ(stored[std::size_t(i - 1)], expected) << "line " << i;
        }
    }
}

KOVRA_ON_BOTH_BACKENDS(DealNumericExtra);

} // namespace

// The number list kept up to date by hand after each change of this program equals the list a
// full refill reads, entry for entry and in the refill's order, with the same selection; a change
// made through another connection refills it.
TEST_P(Deal, TheNumberListKeptByHandEqualsARefill)
{
    if (onServer())
        GTEST_SKIP() << "the list is kept by hand against the file's data version; a server refills it";
    const QString lot = bought(QStringLiteral("10"));
    // Numbers around today's, two with letters that order otherwise with case than without, and
    // one whose rows carry different flags, as an older program could leave them.
    const char *const stored[][3]
        = {{"销售2024-03-04-0001", "-1", "0"}, {"销售2024-03-06-0001", "0", "-1"}, {"销售a-1", "-1", "0"},
            {"销售B-1", "0", "0"}, {"销售2024-03-05-0009", "-1", "0"}, {"销售2024-03-05-0009", "0", "0"}};
    for (const auto &row : stored)
        db->execute(
            QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, "
                           "商品编号, 数量) VALUES (?, ?, ?, ?, '2024-03-04 09:00:00', 2, 3, 1, -1)"),
            {lot, QString::fromUtf8(row[1]), QString::fromUtf8(row[2]), QString::fromUtf8(row[0])});

    DealDocument &d = open(DocSales);
    QStringList box = d.DocSnList; // what the screen's box holds, changed only by the splices
    int splices = 0;
    d.listSpliced = [&](int at, int removed, int inserted) {
        ++splices;
        for (int i = 0; i < removed; ++i)
            box.removeAt(at);
        for (int i = 0; i < inserted; ++i)
            box.insert(at + i, d.DocSnList[at + i]);
    };
    d.listReloaded = [&] { box = d.DocSnList; };
    KovraCellModel witnessLines;
    DealDocument witness(DocSales, shop, witnessLines);
    auto expectRefilled = [&](const char *step) {
        witness.DocSn = d.DocSn;
        witness.ReloadDocSn();
        EXPECT_EQ(d.DocSnList, witness.DocSnList) << step;
        EXPECT_EQ(d.DocSnListIndex, witness.DocSnListIndex) << step;
        EXPECT_EQ(box, d.DocSnList) << step;
    };

    ASSERT_TRUE(d.LoadDoc(QStringLiteral("销售B-1")));
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(d.SaveDoc(true), 0) << plat.messageTexts().join(QLatin1Char('|')).toStdString();
    expectRefilled("a number with letters posted");
    ASSERT_EQ(d.NewDoc(), 0);
    d.SelectedUnitSn = 2;
    addLine(d, lot, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    expectRefilled("saved");
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(d.SaveDoc(true), 0);
    expectRefilled("posted");
    ASSERT_EQ(d.UnpostDoc(d.DocSn), 0);
    expectRefilled("unposted");
    ASSERT_EQ(d.VoidDoc(d.DocSn), 0);
    expectRefilled("voided");
    ASSERT_EQ(d.NewDoc(), 0);
    d.SelectedUnitSn = 2;
    addLine(d, lot, 1, QStringLiteral("1"));
    ASSERT_EQ(d.SaveDoc(false), 0);
    EXPECT_EQ(d.DocSn, "销售2024-03-05-0002");
    expectRefilled("a second one saved");
    EXPECT_EQ(splices, 6);

    // Another copy of the program stores a number of this kind: the next change refills.
    {
        auto other = m_shop->open();
        other->execute(
            QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 单据属性, 商品编号, 数量) "
                           "VALUES (?, 0, 0, '销售2024-03-05-0005', 3, 1, -1)"),
            {lot});
    }
    plat.answers.push_back(MsgAnswer::Yes);
    ASSERT_EQ(d.SaveDoc(true), 0);
    expectRefilled("after another copy's number");
    EXPECT_TRUE(d.DocSnList.contains("销售2024-03-05-0005*"));
    EXPECT_EQ(splices, 6);
    ASSERT_EQ(d.UnpostDoc(d.DocSn), 0);
    expectRefilled("spliced again");
    EXPECT_EQ(splices, 7);
}
