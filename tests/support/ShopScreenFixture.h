#pragma once

// A shop for the tests of the program's screens: the recording platform, the settings file in the
// shop's folder, operators holding every permission but some, typing as an operator types, the
// texts of a grid's column, and pictures saved where $KOVRA_SCREENSHOT_DIR says.

#include "ClsDBFunction.h"
#include "KovraCell.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "TestSupport.h"
#include "UTextbox.h"
#include "cIniFile.h"
#include "shell/ShopContext.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>

#include <deque>
#include <optional>
#include <vector>

namespace kovra::test {

inline QString u8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ShopScreenTest : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        if (IsSkipped())
            return;
        desktop.folder = m_dir.path();
        ini.INIFile = m_dir.filePath(QStringLiteral("Setting.ini"));
        m_settings.emplace(db.get(), &ini);
        db->execute(u8("DELETE FROM 用户信息表"));
    }

    void TearDown() override
    {
        m_settings.reset();
        ShopFixture::TearDown();
    }

    // Operator `number` holding every permission but `denied`. The context lives as long as the
    // test, as the shell's lives as long as its screens.
    const ShopContext &operatorWithout(qint32 number, const std::vector<int> &denied = {})
    {
        ShopContext &shop = m_contexts.emplace_back();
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

    static QStringList column(const KovraCell &grid, const QString &title)
    {
        QStringList out;
        for (int r = 1; r <= grid.GetRows(); ++r)
            out << grid.GetTextByCell2(r, title);
        return out;
    }

    // Types into a box as the operator does, replacing what it holds.
    static void type(UTextbox *box, const QString &text)
    {
        box->TB->setFocus();
        box->TB->selectAll();
        QTest::keyClick(box->TB, Qt::Key_Delete);
        typeText(box->TB, text);
    }

    static void saveScreenshot(const QImage &shot, const char *name)
    {
        saveScreenshotIfAsked(shot, QString::fromLatin1(name));
    }

    ScopedRecordingPlatform desktop;
    cIniFile ini;
    ClsDBFunction dbf;
    std::optional<ScopedLibraryShop> m_settings;
    std::deque<ShopContext> m_contexts;
};

} // namespace kovra::test
