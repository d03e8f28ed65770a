#pragma once

// Shared by the tests of the program's controls: a copy of the demo shop per test (made once per
// binary, as the new-database tool and the demo make it), the library-wide connection and settings
// file set to it, the recording platform, and small helpers that act as the operator does.

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "UTextbox.h"
#include "cIniFile.h"
#include "shop_file/DemoShop.h"
#include "shop_file/ShopDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kovra::test {

// The demo shop's "today".
inline const QDate DemoShopToday(2024, 3, 15);

class DemoShopControls : public ::testing::Test {
protected:
    static QString demoTemplate()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            const QString p = dir.filePath(QStringLiteral("demo.mdb"));
            shop_file::createShopDatabase(p);
            auto db = openDatabase(p);
            shop_file::addDemoShop(*db, {QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("b")}, DemoShopToday);
            shop_file::rebuildViews(*db);
            db->close();
            return p;
        }();
        return path;
    }

    DemoShopControls()
    {
        reloadLibStrings();
        path = dir.filePath(QStringLiteral("kovraDB.mdb"));
        EXPECT_TRUE(QFile::copy(demoTemplate(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = openDatabase(path);
        settings.INIFile = dir.filePath(QStringLiteral("Setting.ini"));
        library.emplace(db.get(), &settings);
        host.resize(800, 600);
    }

    // The first column of every row of a query.
    QStringList column(const QString &sql)
    {
        auto rs = db->openRecordset(sql);
        QStringList out;
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->text(0);
        return out;
    }

    // Column `title` of every row of a grid.
    static QStringList gridColumn(const KovraCell &mc, const QString &title)
    {
        QStringList out;
        for (int r = 1; r <= mc.GetRows(); ++r)
            out << mc.GetTextByCell2(r, title);
        return out;
    }

    // The centre of a cell, in the grid's own coordinates (where its mouse events land).
    static QPoint cellCentre(const KovraCell &mc, int row, int col)
    {
        const RECT rc = mc.GetCellRect(row, col);
        return QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    }

    void showHost()
    {
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Key presses that type `text`, Chinese characters included (as an input method hands them on).
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(w, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Types into a box as the operator does (after a click into it).
    static void typeInto(UTextbox *box, const QString &text)
    {
        box->TB->setFocus(Qt::MouseFocusReason);
        typeText(box->TB, text);
    }

    ScopedRecordingPlatform desktop;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> db;
    CPublic pub;
    cIniFile settings;
    std::optional<ScopedLibraryShop> library;
    ClsDBFunction query;
    QWidget host;
};

} // namespace kovra::test
