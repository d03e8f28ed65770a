#pragma once

// A fresh shop (or the demo shop on it) with the manager and two clerks, and the master-data
// screens opened as the main menu opens them, with their editors shown without waiting.

#include "master_data/FrmMasterEdit.h"
#include "master_data/FrmMasterList.h"

#include "FilterMC.h"
#include "ShopScreenFixture.h"
#include "shop_file/DemoShop.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace kovra::test {

class MasterDataTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        if (IsSkipped())
            return;
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (1, '管理员', 'secret1')"));
        db->execute(
            u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 职位, 密码) VALUES (2, '张三', '店员', 'secret2')"));
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (3, '李四', 'secret3')"));
    }

    void TearDown() override
    {
        list.reset();
        ShopScreenTest::TearDown();
    }

    // The demo shop on the fresh one, as KovraNewDB makes it with its demo.
    void useDemoShop()
    {
        db->execute(u8("DELETE FROM 用户信息表"));
        shop_file::addDemoShop(*db, shop_file::generateDemoPasswords(), QDate(2024, 3, 15));
    }

    FrmMasterList &open(MasterKind kind, const ShopContext &shop)
    {
        list = std::make_unique<FrmMasterList>(kind, shop);
        list->runEditor = [this](FrmMasterEdit *e) {
            editor = e;
            e->show();
        };
        list->resize(1000, 640);
        list->show();
        list->FilterMC1->RefreshMC();
        desktop.clearMessages();
        return *list;
    }
    FrmMasterList &open(MasterKind kind) { return open(kind, operatorWithout(1)); }

    KovraCell &grid() { return *list->FilterMC1->MC(); }
    int gridRows() { return grid().GetRows(); }
    QStringList gridColumn(const QString &title) { return column(grid(), title); }
    int rowOf(const QString &title, const QString &text)
    {
        for (int r = 1; r <= grid().GetRows(); ++r) {
            if (grid().GetTextByCell2(r, title) == text)
                return r;
        }
        return 0;
    }

    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The editor's text box bound to this column.
    UTextbox *field(const QString &column)
    {
        for (auto &[index, box] : editor->TxtInfos) {
            if (box->property("Tag").toString() == column)
                return box;
        }
        return nullptr;
    }

    // Every row of every master table, to tell that nothing changed.
    QString masterData()
    {
        QString out;
        for (const char *table : {"商品信息", "往来单位信息", "用户信息表"}) {
            for (const QStringList &row : rows(u8("select * from ") + u8(table)))
                out += row.join(u'\t') + u'\n';
        }
        return out;
    }

    std::unique_ptr<FrmMasterList> list;
    QPointer<FrmMasterEdit> editor;
};

} // namespace kovra::test
