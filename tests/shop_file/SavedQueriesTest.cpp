// The saved queries of a new database on real rows: the posting checks, the price reference,
// the lot's cost and the partner's stock.
#include "ShopFixture.h"

#include "Currency.h"
#include "TextRules.h"

#include <optional>

using namespace kovra;
using kovra::test::Backend;
using kovra::test::BackendShopFixture;

namespace {

enum Partner { Supplier = 1, CustomerA = 2, CustomerB = 3 };

struct LedgerRow {
    int lot;
    int kind;
    int partner;
    const char *quantity; // signed, as stored
    bool posted = true;
    bool isVoid = false;
};

struct Request {
    int lot;
    const char *quantity;
};

struct Refusal {
    QString lot, asked, available;
};

struct PostingCase {
    const char *name;
    int kind; // 3: the stock check; 4: the sales-return check for CustomerA
    std::vector<LedgerRow> ledger;
    std::vector<Request> lines;
    std::optional<Refusal> refused;
};

// On a shop file and on a shop on a database server alike; Param as BackendShopFixture's.
template <typename Param> class SavedQueriesOn : public BackendShopFixture<Param> {
protected:
    void SetUp() override
    {
        BackendShopFixture<Param>::SetUp();
        if (this->IsSkipped())
            return;
        for (auto [name, supplier, customer] : {std::tuple {"供货商甲", -1, 0}, {"客户甲", 0, -1}, {"客户乙", 0, -1}}) {
            this->db->execute(
                "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) VALUES (?, ?, ?, ?)",
                {QString::fromUtf8(name), QString::fromUtf8(name), supplier, customer});
        }
        for (const char *item : {"可乐", "雪碧"}) {
            this->db->execute("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES (?, '瓶')", {QString::fromUtf8(item)});
        }
    }

    void addLedger(const LedgerRow &row, int item = 1, const char *price = "2", bool reference = false,
        const QString &date = QStringLiteral("2024-03-01 10:00:00"))
    {
        this->db->execute(
            "INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, "
            "单价, 作为单价参考, 制单人) VALUES (?, ?, ?, 'D', ?, ?, ?, ?, ?, ?, ?, 1)",
            {row.lot, row.posted ? -1 : 0, row.isVoid ? -1 : 0, date, row.partner, row.kind, item,
                QVariant::fromValue(*Currency::parse(QString::fromUtf8(row.quantity))),
                QVariant::fromValue(*Currency::parse(QString::fromUtf8(price))), reference ? -1 : 0});
    }

    void fillScratch(const std::vector<Request> &lines)
    {
        this->db->execute("DELETE FROM 单据临时检查表");
        for (const Request &line : lines) {
            this->db->execute("INSERT INTO 单据临时检查表 (流水号, 数量) VALUES (?, ?)",
                {line.lot, QVariant::fromValue(*Currency::parse(QString::fromUtf8(line.quantity)))});
        }
    }

    // The program's queries of the posting check, kinds 2 and 3 and kind 4.
    std::vector<QStringList> refusals(int kind, int partner)
    {
        if (kind == 4) {
            return this->rows(
                QStringLiteral("select * from 单据临时检查查询_退回 where 数量之合计>可退数量之合计 and 往来单位=")
                + QString::number(partner));
        }
        return this->rows(QStringLiteral("select * from 单据临时检查查询 where 数量之合计>库存数量"));
    }
};

const PostingCase PostingCases[] = {
    {"LotWithoutPostedRowHoldsZero", 3, {{1, 1, Supplier, "10", false}}, {{1, "2"}}, Refusal {"1", "2", "0"}},
    {"LotNeverSeenHoldsZero", 3, {}, {{7, "1"}}, Refusal {"7", "1", "0"}},
    {"UnpostedAndVoidLinesDoNotCount", 3,
        {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-8", false}, {1, 3, CustomerA, "-8", false, true}}, {{1, "10"}},
        std::nullopt},
    {"AboveStockAfterPostedSales", 3, {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-4"}, {1, 3, CustomerB, "-2"}},
        {{1, "5"}}, Refusal {"1", "5", "4"}},
    {"TwoLinesOfOneLotAreSummed", 3, {{1, 1, Supplier, "5"}}, {{1, "3"}, {1, "4"}}, Refusal {"1", "7", "5"}},
    {"TwoLinesWithinStockPass", 3, {{1, 1, Supplier, "5"}}, {{1, "3"}, {1, "2"}}, std::nullopt},
    {"OnlyTheFailingLotIsReported", 3, {{1, 1, Supplier, "5"}, {2, 1, Supplier, "5"}}, {{1, "5"}, {2, "6"}},
        Refusal {"2", "6", "5"}},
    {"DecimalsAddUpExactly", 3, {{1, 1, Supplier, "0.1"}, {1, 1, Supplier, "0.2"}}, {{1, "0.3"}}, std::nullopt},
    {"DecimalsCancelExactly", 3, {{1, 1, Supplier, "0.1"}, {1, 1, Supplier, "0.2"}, {1, 3, CustomerA, "-0.3"}},
        {{1, "0.0001"}}, Refusal {"1", "0.0001", "0"}},
    {"ReturnAboveWhatIsLeftOfThePurchase", 4, {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-5"}, {1, 4, CustomerA, "4"}},
        {{1, "2"}}, Refusal {"1", "2", "1"}},
    {"ReturnOfWhatIsLeftPasses", 4, {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-5"}, {1, 4, CustomerA, "4"}},
        {{1, "1"}}, std::nullopt},
    {"ReturnFromALotTheCustomerNeverBoughtFrom", 4, {{1, 1, Supplier, "10"}, {1, 3, CustomerB, "-6"}}, {{1, "1"}},
        Refusal {"1", "1", "0"}},
    {"ReturnCountsNeitherUnpostedNorVoidSales", 4,
        {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-2"}, {1, 3, CustomerA, "-5", false},
            {1, 3, CustomerA, "-5", false, true}},
        {{1, "3"}}, Refusal {"1", "3", "2"}},
    {"ReturnLinesOfOneLotAreSummed", 4, {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-5"}}, {{1, "3"}, {1, "3"}},
        Refusal {"1", "6", "5"}},
    {"ReturnIgnoresAPurchaseReturnOfTheLot", 4,
        {{1, 1, Supplier, "10"}, {1, 3, CustomerA, "-5"}, {1, 2, CustomerA, "-3"}}, {{1, "5"}}, std::nullopt},
};

void PrintTo(const PostingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingCheck : public SavedQueriesOn<std::tuple<Backend, PostingCase>> { };

using SavedQueries = SavedQueriesOn<Backend>;
KOVRA_ON_BOTH_BACKENDS(SavedQueries);

} // namespace

TEST_P(PostingCheck, RefusesExactlyTheLotsAboveWhatIsAvailable)
{
    const PostingCase &c = testCase();
    for (const LedgerRow &row : c.ledger) {
        addLedger(row);
    }
    fillScratch(c.lines);
    const auto refused = refusals(c.kind, CustomerA);
    if (!c.refused) {
        EXPECT_TRUE(refused.empty()) << refused.front().join(",").toStdString();
        return;
    }
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].mid(0, 3), (QStringList {c.refused->lot, c.refused->asked, c.refused->available}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PostingCheck,
    ::testing::Combine(kovra::test::BothBackends, ::testing::ValuesIn(PostingCases)), [](const auto &info) {
        return std::string(std::get<1>(info.param).name)
            + (std::get<0>(info.param) == Backend::File ? "_File" : "_Server");
    });

TEST_P(SavedQueries, CheckViewsHaveTheColumnsTheProgramReads)
{
    EXPECT_EQ(columns("单据临时检查查询"), (QStringList {"流水号", "数量之合计", "库存数量"}));
    EXPECT_EQ(columns("单据临时检查查询_退回"), (QStringList {"流水号", "数量之合计", "可退数量之合计", "往来单位"}));
    EXPECT_EQ(columns("往来单价查询"), (QStringList {"往来单位", "商品编号", "单价", "单据属性"}));
    EXPECT_EQ(columns("流水号成本来源查询"), (QStringList {"流水号", "单价", "往来单位"}));
}

TEST_P(SavedQueries, ReturnCheckGivesEveryPartnerARowPerLot)
{
    addLedger({1, 1, Supplier, "10"});
    addLedger({1, 3, CustomerB, "-6"});
    fillScratch({{1, "2"}});
    EXPECT_EQ(rows("select 往来单位, 可退数量之合计 from 单据临时检查查询_退回 order by 往来单位"),
        (std::vector<QStringList> {{"1", "0"}, {"2", "0"}, {"3", "6"}}));
}

TEST_P(SavedQueries, ReferencePriceIsTheLatestPostedReferenceLine)
{
    addLedger({1, 3, CustomerA, "-1"}, 1, "3", true, "2024-03-01 10:00:00");
    addLedger({1, 3, CustomerA, "-1"}, 1, "3.5", true, "2024-03-02 09:00:00");
    addLedger({1, 3, CustomerA, "-1", false}, 1, "9", true, "2024-03-05 09:00:00"); // draft
    addLedger({1, 3, CustomerA, "-1"}, 1, "7", false, "2024-03-06 09:00:00"); // not a reference
    addLedger({1, 3, CustomerB, "-1"}, 1, "4", true, "2024-03-07 09:00:00"); // another customer
    const QString query
        = QStringLiteral("SELECT 单价 from 往来单价查询 where 往来单位=%1 and 商品编号=%2 and 单据属性=3");
    EXPECT_EQ(rows(query.arg(CustomerA).arg(1)), (std::vector<QStringList> {{"3.5"}}));
    EXPECT_EQ(rows(query.arg(CustomerB).arg(1)), (std::vector<QStringList> {{"4"}}));
    EXPECT_TRUE(rows(query.arg(CustomerA).arg(2)).empty());

    // Two reference lines of one document share the date: the later row wins.
    addLedger({1, 3, CustomerA, "-1"}, 2, "5", true, "2024-03-08 09:00:00");
    addLedger({1, 3, CustomerA, "-1"}, 2, "5.5", true, "2024-03-08 09:00:00");
    EXPECT_EQ(rows(query.arg(CustomerA).arg(2)), (std::vector<QStringList> {{"5.5"}}));

    // A later purchase from him and a later return of his are no reference for a sale; the
    // purchase is one for the next purchase.
    addLedger({2, 1, CustomerA, "5"}, 1, "2", true, "2024-03-09 09:00:00");
    addLedger({1, 4, CustomerA, "1"}, 1, "3", true, "2024-03-10 09:00:00");
    EXPECT_EQ(rows(query.arg(CustomerA).arg(1)), (std::vector<QStringList> {{"3.5"}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单价 from 往来单价查询 where 往来单位=%1 and 商品编号=1 and 单据属性=1")
                       .arg(CustomerA)),
        (std::vector<QStringList> {{"2"}}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT 单价 from 往来单价查询 where 单据属性<>1 and 单据属性<>3")).empty());
}

TEST_P(SavedQueries, CostSourceIsTheReceiptLineOfEachLot)
{
    addLedger({1, 1, Supplier, "10"}, 1, "2.2");
    addLedger({1, 3, CustomerA, "-4"}, 1, "3");
    addLedger({2, 1, Supplier, "5", false}, 2, "1.5");
    addLedger({1, 4, CustomerA, "1"}, 1, "3");
    EXPECT_EQ(rows("select 流水号, 单价, 往来单位 from 流水号成本来源查询 order by 流水号"),
        (std::vector<QStringList> {{"1", "2.2", "1"}, {"2", "1.5", "1"}}));
}

TEST_P(SavedQueries, PartnerStockLinesUpWithTheStockView)
{
    addLedger({1, 1, Supplier, "10"}, 1);
    addLedger({2, 1, CustomerB, "4"}, 2); // item 2 only through another partner
    addLedger({1, 3, CustomerA, "-3", false}, 1);

    EXPECT_EQ(columns("指定往来单位商品库存查询"), columns("库存数量_商品信息") + QStringList {"往来单位"});
    EXPECT_EQ(rows("select 流水号, 商品编号, 商品名称, 库存数量 from 指定往来单位商品库存查询 where 往来单位=1 "),
        (std::vector<QStringList> {{"1", "1", "可乐", "10"}}));
    // A drafted sale is no business with the customer yet.
    EXPECT_TRUE(rows("select * from 指定往来单位商品库存查询 where 往来单位=2 ").empty());
}
