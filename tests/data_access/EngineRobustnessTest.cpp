// Garbage SQL never crashes the translator, the column typer or the recordsets: it fails with an
// EngineError or runs.

#include "Engine.h"
#include "TestDatabase.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kovra;

class EngineRobustness : public kovra::test::BackendTest { };
KOVRA_ON_BOTH_BACKENDS(EngineRobustness);

TEST_P(EngineRobustness, RandomTextsFailCleanly)
{
    kovra::test::TestDatabase &db = database();
    db.runScriptFiles({QStringLiteral("data/saved_queries.sql"), kovra::test::TenViewsScript});
    const char *pieces[] = {"select", "SELECT", "*", "from", "流水清单", "商品信息", "where", "1=2", "(", ")", ",", ".",
        "AS", "x", "[a.b]", "[", "]", "#2024-1-1#", "#", "'", "\"", "True", "Sum(", "数量", "Create View v As",
        "GROUP BY", "HAVING", "LEFT JOIN", "ON", "=", "-", "+", "?", "DateDiff(\"d\",", "TOP 3", "ORDER BY", "union",
        "(select", "Max(", "&", "Mod", "流水号成本来源查询", "AS 较新", "'It''s'", ";", "--", "/*",
        "单据临时检查查询_退回", "RIGHT JOIN", "RIGHT", "OUTER", "JOIN", "INSERT INTO 流水清单 (数量, 日期) VALUES (",
        "VALUES (", "UPDATE 流水清单 SET 数量 =", "SET"};
    const int n = int(sizeof(pieces) / sizeof(*pieces));
    QRandomGenerator rng(42);
    for (int k = 0; k < 20000; ++k) {
        QString sql;
        const int length = rng.bounded(1, 14);
        for (int i = 0; i < length; ++i) {
            sql += QString::fromUtf8(pieces[rng.bounded(n)]);
            if (rng.bounded(3))
                sql += QLatin1Char(' ');
        }
        try {
            translateJet(sql);
        } catch (const EngineError &) {
        }
        if (k % 10 != 0)
            continue;
        try {
            auto rs = db->openRecordset(sql);
            for (; !rs->EOF(); rs->MoveNext())
                for (int c = 0; c < rs->fieldCount(); ++c)
                    rs->text(c);
        } catch (const EngineError &) {
        }
        try {
            db->readTexts(sql);
        } catch (const EngineError &) {
        }
        try {
            db->execute(sql, {QStringLiteral("abc"), 1.5});
        } catch (const EngineError &) {
        }
    }
    // the database is still whole
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 商品信息 where 1=2"))->fieldCount(), 6);
}
