#pragma once

// A fresh shop (or the demo shop on it) with the manager and two clerks, the recording platform,
// the settings file in the shop's folder, and the master-data screens opened as the main menu opens
// them, with their editors shown without waiting.

#include "master_data/FrmMasterEdit.h"
#include "master_data/FrmMasterList.h"

#include "ClsDBFunction.h"
#include "DemoShop.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "UTextbox.h"
#include "cIniFile.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace kovra::test {

inline QString u8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class MasterDataTest : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        desktop.folder = m_dir.path();
        ini.INIFile = m_dir.filePath(QStringLiteral("Setting.ini"));
        pub.setCmyIniFile(&ini);
        db->execute(u8("DELETE FROM 用户信息表"));
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (1, '管理员', 'secret1')"));
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 职位, 密码) VALUES (2, '张三', '店员', 'secret2')"));
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (3, '李四', 'secret3')"));
    }

    void TearDown() override
    {
        list.reset();
        pub.setCmyIniFile(nullptr);
        ShopFixture::TearDown();
    }

    // The demo shop on the fresh one, as KovraNewDB makes it with its demo.
    void useDemoShop()
    {
        db->execute(u8("DELETE FROM 用户信息表"));
        setup::addDemoShop(*db, setup::generateDemoPasswords(), QDate(2024, 3, 15));
    }

    // Operator `number` holding every permission but `denied`.
    ShopContext operatorWithout(qint32 number, std::initializer_list<int> denied = {})
    {
        ShopContext shop;
        shop.connection = db.get();
        shop.db = &dbf;
        shop.pub = &pub;
        shop.settingsFile = &ini;
        shop.user.OperatorNo = number;
        shop.user.OperatorName = u8("测试员");
        for (int p = 1; p <= 100; ++p)
            shop.user.Powers[p] = true;
        for (int p : denied)
            shop.user.Powers[p] = false;
        return shop;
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
    QStringList gridColumn(const QString &title)
    {
        QStringList out;
        for (int r = 1; r <= grid().GetRows(); ++r)
            out << grid().GetTextByCell2(r, title);
        return out;
    }
    int rowOf(const QString &title, const QString &text)
    {
        for (int r = 1; r <= grid().GetRows(); ++r) {
            if (grid().GetTextByCell2(r, title) == text)
                return r;
        }
        return 0;
    }

    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types into a box as the operator does, replacing what it holds.
    static void type(UTextbox *box, const QString &text)
    {
        box->TB->setFocus();
        box->TB->selectAll();
        QTest::keyClick(box->TB, Qt::Key_Delete);
        // Chinese reaches a box as an input method commits it; the rest as keys.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(box->TB, char(c.unicode()));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(box->TB, &commit);
            }
        }
    }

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

    ScopedRecordingPlatform desktop;
    cIniFile ini;
    ClsDBFunction dbf;
    std::unique_ptr<FrmMasterList> list;
    QPointer<FrmMasterEdit> editor;
};

} // namespace kovra::test
