#pragma once

// The demo shop with the recording platform and the settings file in the shop's folder, and the
// report screens opened as the main menu opens them, for an operator holding all but some
// permissions.

#include "ClsDBFunction.h"
#include "DemoShop.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "UTextbox.h"
#include "cIniFile.h"
#include "shell/ShopContext.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace kovra::test {

inline QString u8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ReportsTest : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        desktop.folder = m_dir.path();
        ini.INIFile = m_dir.filePath(QStringLiteral("Setting.ini"));
        pub.setCmyIniFile(&ini);
        db->execute(u8("DELETE FROM 用户信息表"));
        setup::addDemoShop(*db, setup::generateDemoPasswords(), QDate(2024, 3, 15));
    }

    void TearDown() override
    {
        screen.reset();
        pub.setCmyIniFile(nullptr);
        ShopFixture::TearDown();
    }

    ShopContext operatorWithout(std::initializer_list<int> denied = {})
    {
        ShopContext shop;
        shop.connection = db.get();
        shop.db = &dbf;
        shop.pub = &pub;
        shop.settingsFile = &ini;
        shop.user.OperatorNo = 2;
        shop.user.OperatorName = u8("测试员");
        for (int p = 1; p <= 100; ++p)
            shop.user.Powers[p] = true;
        for (int p : denied)
            shop.user.Powers[p] = false;
        return shop;
    }

    template <class Screen> static FilterMC *filterOf(Screen &s) { return s.FilterMC1; }
    template <class Screen> Screen &open(Screen *made)
    {
        screen.reset(made);
        made->resize(1000, 640);
        made->show();
        filterOf(*made)->RefreshMC();
        desktop.clearMessages();
        return *made;
    }

    void closeScreen()
    {
        screen->close();
        screen.reset();
    }

    KovraCell &gridOf(FilterMC *filter) { return *filter->MC(); }
    static QStringList column(KovraCell &grid, const QString &title)
    {
        QStringList out;
        for (int r = 1; r <= grid.GetRows(); ++r)
            out << grid.GetTextByCell2(r, title);
        return out;
    }
    static QStringList titles(KovraCell &grid)
    {
        QStringList out;
        for (int c = 0; c < grid.GetCols(); ++c)
            out << grid.GetTextByCell(0, c);
        return out;
    }

    // Types into a box as the operator does, replacing what it holds.
    static void type(UTextbox *box, const QString &text)
    {
        box->TB->setFocus();
        box->TB->selectAll();
        QTest::keyClick(box->TB, Qt::Key_Delete);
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

    ScopedRecordingPlatform desktop;
    cIniFile ini;
    ClsDBFunction dbf;
    std::unique_ptr<QWidget> screen;
};

} // namespace kovra::test
