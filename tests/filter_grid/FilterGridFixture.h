#pragma once

// Shared by the filter-grid tests: a fresh database holding a few partners, items and ledger rows,
// the library-wide connection set to it, the recording platform, and a small host that builds
// its own boxes, grid, fuzzy switch and timer.

#include "CPublic.h"
#include "Engine.h"
#include "FilterHost.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace kovra::test {

// Partners 1-8; their mnemonic columns hold what the program stores (text, "|", initials, r/l -> n).
inline const char *const PartnerRows[] = {
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('华东五金建材', '华东', -1, 0, '华东五金建材|hdwjjc')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('城南五金店', '城南', -1, -1, '城南五金店|cnwjd')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('建材批发中心', '建材', 0, -1, '建材批发中心|jcpfzx')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('李四海鲜行', '李四', 0, -1, '李四海鲜行|nshxh')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('', '空名', 0, 0, '')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "(NULL, '无名', 0, 0, NULL)",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('五金批发商行', '五批', -1, 0, '五金批发商行|wjpfshx')",
    "INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码) VALUES "
    "('Hardware 100% _Co', 'HW', 0, -1, 'Handwane 100% _Co|hwc')",
};

// Ledger rows 1-6: 数量, 日期, 是否上账.
inline const char *const LedgerRows[] = {
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(1, -1, 'A1', #2012-05-22 09:15:00#, 1, 1, 1, 5, 2.5)",
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(2, -1, 'A2', #2012-05-22 00:00:00#, 1, 1, 2, 10, 1)",
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(3, 0, 'A3', #2012-05-23 00:00:00#, 2, 3, 1, -2, 3)",
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(4, 0, 'A4', #2012-05-21 23:59:59#, 2, 3, 2, 0.25, 4)",
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(5, -1, 'A5', NULL, 3, 1, 3, 12.5, 1)",
    "INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) VALUES "
    "(6, -1, 'A6', #2013-01-01 00:00:00#, 3, 3, 3, -7, 1)",
};

inline const char *const ItemRows[] = {
    "INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES ('螺丝钉', '盒', '螺丝', 'nsd')",
    "INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES ('螺母', '盒', '螺母', 'nm')",
    "INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES ('扳手', '把', '扳手', 'bs')",
};

// Base is ::testing::Test, or kovra::test::BackendTest for a test run on both backends.
template <typename Base = ::testing::Test> class FilterGridFixture : public Base {
protected:
    FilterGridFixture()
    {
        reloadLibStrings();
        for (const char *sql : PartnerRows)
            db->execute(QString::fromUtf8(sql));
        for (const char *sql : LedgerRows)
            db->execute(QString::fromUtf8(sql));
        for (const char *sql : ItemRows)
            db->execute(QString::fromUtf8(sql));
    }

    // The first column of every row of a query, as text.
    QStringList column(const QString &sql)
    {
        auto rs = db->openRecordset(sql);
        QStringList out;
        while (!rs->EOF()) {
            out << rs->text(0);
            rs->MoveNext();
        }
        return out;
    }

    // Every row of every table, as text: tells whether anything changed.
    QString allData()
    {
        QString out;
        const QString tables = db.backend() == Backend::Server
            ? QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() "
                             "and table_type = 'BASE TABLE' order by table_name")
            : QStringLiteral(
                "select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by name");
        for (const QString &table : column(tables)) {
            auto rs = db->openRecordset(QStringLiteral("select * from [") + table + QStringLiteral("]"));
            out += table + u'\n';
            while (!rs->EOF()) {
                for (int c = 0; c < rs->fieldCount(); ++c)
                    out += rs->text(c) + u'\t';
                out += u'\n';
                rs->MoveNext();
            }
        }
        return out;
    }

    ScopedRecordingPlatform recording;

private:
    TestDatabase &makeDatabase()
    {
        if constexpr (std::is_base_of_v<BackendTest, Base>)
            return this->database();
        m_ownDatabase = std::make_unique<TestDatabase>();
        return *m_ownDatabase;
    }
    std::unique_ptr<TestDatabase> m_ownDatabase;

protected:
    TestDatabase &db = makeDatabase();
    ScopedLibraryShop library {&db.connection()};
    CPublic pub;
};

using FilterGridTest = FilterGridFixture<>;

// A screen that builds its own quick-filter boxes, grid, fuzzy switch and timer.
class TestHost : public QWidget, public FilterHost {
public:
    TestHost()
    {
        grid = new KovraCell(this);
        fuzzy = new QCheckBox(this);
        fuzzy->setChecked(true);
        timer = new QTimer(this);
        timer->setInterval(600);
        auto *first = new UTextbox(this);
        first->setGeometry(0, 20, 85, 25);
        boxes.push_back(first);
    }

    int fastFilterCount() const override { return int(boxes.size()); }
    UTextbox *FastFilter(int Index) const override
    {
        return Index >= 0 && Index < int(boxes.size()) ? boxes[std::size_t(Index)] : nullptr;
    }
    UTextbox *addFastFilter(int Index) override
    {
        while (int(boxes.size()) <= Index) {
            auto *box = new UTextbox(this);
            box->setGeometry(boxes.front()->geometry());
            boxes.push_back(box);
        }
        return boxes[std::size_t(Index)];
    }
    KovraCell *MC() const override { return grid; }
    QCheckBox *ChkBlur() const override { return fuzzy; }
    QTimer *TimDelay() const override { return timer; }
    bool hasSetMCColour() const override { return bool(colour); }
    void SetMCColour() override { colour(); }
    QString hostName() const override { return QStringLiteral("TestHost"); }

    KovraCell *grid;
    QCheckBox *fuzzy;
    QTimer *timer;
    std::vector<UTextbox *> boxes;
    std::function<void()> colour;
};

} // namespace kovra::test
