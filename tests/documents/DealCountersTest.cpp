// Two counters posting at once on one shop, on a file and on a database server, each a process of
// its own through the real save: a lot's units are sold once, and no number or serial is given
// twice; and a counter killed while it saves leaves each document wholly there or not.
#include "documents/DealDocument.h"

#include "ChildProcess.h"
#include "DealChildProcess.h"
#include "TestDatabase.h"

#include <QSet>
#include <QThread>

#include <map>
#include <random>

using namespace kovra;
using namespace kovra::test;

namespace {

class DealCounters : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        TestDatabase &d = database();
        d.runScriptFiles({TenViewsScript, QStringLiteral("data/saved_queries.sql")});
        d->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('钢笔', '支')"));
        d->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('铅笔', '支')"));
        d->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('橡皮', '块')"));
        d->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 作为供货商) VALUES ('文具厂', -1)"));
        d->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 作为客户) VALUES ('书店', -1)"));
    }
    // What a counter opens: the file, or the server's connection string.
    QString shop() { return onServer() ? database().serverConnectionString() : database().path(); }

    QStringList column(const QString &sql)
    {
        QStringList values;
        for (const QStringList &row : database()->readTexts(sql).rows)
            values << row.value(0);
        return values;
    }

    // Both counters open the shop, then post `count` documents each at the same moment; what each
    // save returned, "<result> <number> <messages>".
    QStringList postTogether(const QStringList &document, int count)
    {
        const QStringList arguments
            = QStringList {QStringLiteral("post"), shop()} + document + QStringList {QString::number(count)};
        DealChild a(arguments);
        DealChild b(arguments);
        if (!a.ready() || !b.ready()) {
            ADD_FAILURE() << a.errors().toStdString() << b.errors().toStdString();
            return {};
        }
        a.go();
        b.go();
        EXPECT_TRUE(a.finish(600000) && b.finish(600000));
        EXPECT_EQ(a.errors() + b.errors(), QByteArray());
        QStringList results;
        for (QString r : a.lines() + b.lines())
            results << r.remove(0, 2);
        return results;
    }
};

TEST_P(DealCounters, TwoCountersReceivingAtOnceNeverShareANumberOrASerial)
{
    const int each = 100;
    const QStringList results = postTogether(
        {QString::number(DocPurchase), QStringLiteral("1"), QStringLiteral("new"), QStringLiteral("2")}, each);
    ASSERT_EQ(results.size(), 2 * each);
    QSet<QString> numbers;
    for (const QString &r : results) {
        EXPECT_TRUE(r.startsWith(QStringLiteral("0 "))) << r.toStdString();
        numbers << r.section(u' ', 1, 1);
    }
    EXPECT_EQ(numbers.size(), 2 * each);
    const QStringList stored = column(QStringLiteral("select 单据编号 from 流水清单"));
    const QStringList serials = column(QStringLiteral("select 流水号 from 流水清单"));
    EXPECT_EQ(stored.size(), 2 * each);
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), numbers);
    EXPECT_EQ(QSet<QString>(serials.begin(), serials.end()).size(), 2 * each);
    EXPECT_EQ(column(QStringLiteral("select Count(*) from 单据附加信息表")), QStringList {QString::number(2 * each)});
    EXPECT_EQ(column(QStringLiteral("select Count(*) from 单据临时检查表")), QStringList {"0"});
}

// 2 × 500 sales of one unit from a lot of 400: exactly 400 go through, every other is refused with
// the stock message, and the lot ends at 0.
TEST_P(DealCounters, TwoCountersSellingOneLotSellEachUnitOnce)
{
    database()->execute(QStringLiteral(
        "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
        "VALUES (1, -1, '采购2024-03-01-0001', #2024-03-01#, 1, 1, 1, 400, 1)"));
    const QStringList results
        = postTogether({QString::number(DocSales), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}, 500);
    ASSERT_EQ(results.size(), 1000);
    const QString refusal
        = QStringLiteral("出库数量不能大于库存数量!\r 流水号1的商品,要求出库数量为1,但当前库存仅有0,无法完成出库!");
    QSet<QString> sold;
    int refused = 0;
    for (const QString &r : results) {
        if (r.startsWith(QStringLiteral("0 "))) {
            sold << r.section(u' ', 1, 1);
        } else {
            ++refused;
            EXPECT_EQ(r.section(u' ', 0, 0), QStringLiteral("-1"));
            EXPECT_TRUE(r.endsWith(u' ' + refusal)) << r.toStdString();
        }
    }
    EXPECT_EQ(sold.size(), 400);
    EXPECT_EQ(refused, 600);
    const QStringList stored = column(QStringLiteral("select 单据编号 from 流水清单 where 单据属性=3"));
    EXPECT_EQ(stored.size(), 400);
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), sold);
    EXPECT_EQ(
        column(QStringLiteral("select Sum(数量) from 流水清单 where 是否上账=True and 流水号=1")), QStringList {"0"});
}

// On both backends: a counter killed at a seeded moment of its save leaves each document whole.
TEST_P(DealCounters, AKilledSaveLeavesEveryDocumentAsBeforeOrAsWritten)
{
    std::mt19937 moments(crashSeed());
    std::map<QString, int> lines; // number → lines of its last finished save
    for (int round = 0; round < 50; ++round) {
        DealChild child({QStringLiteral("crash"), shop(), QString::number(moments())});
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        QThread::msleep(moments() % 120);
        child.kill();
        const QStringList said = child.lines();
        QString pendingSn;
        int pendingLines = 0;
        for (const QString &l : said) {
            const QStringList p = l.split(u' ');
            if (p[0] == QLatin1String("B")) {
                pendingSn = p[1];
                pendingLines = p[2].toInt();
            } else if (p[0] == QLatin1String("C")) {
                lines[p[1]] = p[2].toInt();
                pendingSn.clear();
                pendingLines = 0;
            }
        }
        // What the file holds, per number.
        std::map<QString, int> stored;
        for (const QStringList &r :
            database()->readTexts(QStringLiteral("select 单据编号, Count(*) from 流水清单 group by 单据编号")).rows)
            stored[r[0]] = r[1].toInt();
        for (const auto &[sn, n] : stored) {
            auto it = lines.find(sn);
            if (it == lines.end()) {
                // Only the save cut off after its commit may be missing from the report.
                EXPECT_EQ(pendingSn, "new") << "round " << round << " " << sn.toStdString();
                EXPECT_EQ(n, pendingLines) << "round " << round << " " << sn.toStdString();
                lines[sn] = n;
            } else if (sn == pendingSn) {
                EXPECT_TRUE(n == it->second || n == pendingLines) << "round " << round << " " << sn.toStdString();
                it->second = n;
            } else {
                EXPECT_EQ(n, it->second) << "round " << round << " " << sn.toStdString();
            }
        }
        EXPECT_EQ(stored.size(), lines.size()) << "round " << round;
        EXPECT_EQ(column(QStringLiteral("select Count(*) from 单据附加信息表")),
            QStringList {QString::number(qsizetype(lines.size()))});
        EXPECT_EQ(column(QStringLiteral("select Count(*) from 单据临时检查表")), QStringList {"0"});
        if (HasFailure())
            break;
    }
    if (!onServer()) {
        EXPECT_EQ(column(QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
    }
    // Serials stay unique per purchase line however the saves were cut.
    const QStringList serials = column(QStringLiteral("select 流水号 from 流水清单"));
    EXPECT_EQ(QSet<QString>(serials.begin(), serials.end()).size(), serials.size());
    EXPECT_GT(lines.size(), 50u);
}

KOVRA_ON_BOTH_BACKENDS(DealCounters);

} // namespace
