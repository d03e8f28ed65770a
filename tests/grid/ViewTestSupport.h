#pragma once

// Fixture of the view tests: a shown grid on the offscreen platform, its retained image's pixels
// as colour codes, and a log of what the grid raised.

#include "KovraCell.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "UTextbox.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kovra::test {

struct RaisedEvent {
    RaisedEvent(std::string n = {}, int r = 0, int c = 0, int err = 0, QString old = {})
        : name(std::move(n))
        , row(r)
        , col(c)
        , errNum(err)
        , oldValue(std::move(old))
    {
    }
    std::string name;
    int row = 0;
    int col = 0;
    int errNum = 0;
    QString oldValue;
    QString clickText;
    bool desc = false;
    short key = 0;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reloadLibStrings();
        grid.resize(Width, Height);
        grid.show();
        QApplication::processEvents();
        QObject::connect(
            &grid, &KovraCell::EventTriggered, &grid,
            [this](QString &EventName, short &, float &, float &, int &Row, int &Col, short &, QString &OldValue,
                int &ErrNum, QString &ClickText, bool &Desc, QVector<bool> &) {
                RaisedEvent e("EventTriggered:" + EventName.toStdString(), Row, Col, ErrNum, OldValue);
                e.clickText = ClickText;
                e.desc = Desc;
                raised.push_back(e);
            },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::InputCell, &grid,
            [this](int &Row, int &Col, QString &OldValue) { raised.emplace_back("InputCell", Row, Col, 0, OldValue); },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::InputCellErr, &grid,
            [this](int &Row, int &Col, int &ErrNum) { raised.emplace_back("InputCellErr", Row, Col, ErrNum); },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::InputBoxKeyPress, &grid,
            [this](int &Row, int &Col, short &KeyAscii) {
                RaisedEvent e("InputBoxKeyPress", Row, Col);
                e.key = KeyAscii;
                raised.push_back(e);
            },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::MouseDown, &grid,
            [this](
                short &, short &, float &, float &, int &Row, int &Col) { raised.emplace_back("MouseDown", Row, Col); },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::SortedByCol, &grid,
            [this](int &Col, bool &Desc) {
                RaisedEvent e("SortedByCol", 0, Col);
                e.desc = Desc;
                raised.push_back(e);
            },
            Qt::DirectConnection);
        QObject::connect(
            &grid, &KovraCell::DropDownListClick, &grid,
            [this](int &Col, QString &ClickText) {
                RaisedEvent e("DropDownListClick", 0, Col);
                e.clickText = ClickText;
                raised.push_back(e);
            },
            Qt::DirectConnection);
        QObject::connect(&grid, &KovraCell::ReDraw, &grid, [this] { raised.emplace_back("ReDraw"); });
    }

    // Titles A, B, C ... over rows data rows; every column 100 pixels wide.
    void fill(int rows, int cols = 3)
    {
        grid.SetCols(cols - 1);
        QStringList titles;
        for (int c = 0; c < cols; ++c)
            titles << QString(QChar('A' + c));
        grid.SetTitTexts(titles.join(QLatin1Char(',')));
        grid.SetRows(rows);
        for (int c = 0; c < cols; ++c)
            grid.SetColWidth(c, ColWidth);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid.SetTextByCell(QStringLiteral("r%1c%2").arg(r).arg(c), r, c);
        grid.ReDrawGrid();
        raised.clear();
    }

    std::int32_t pixel(int x, int y) const { return codeFromColor(QColor(grid.image().pixel(x, y))); }
    // Whether any pixel of the rectangle has the colour.
    bool anyPixel(const QRect &r, std::int32_t code) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (pixel(x, y) == code)
                    return true;
        return false;
    }
    bool uniform(const QRect &r, std::int32_t code) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (pixel(x, y) != code)
                    return false;
        return true;
    }
    QRect textRect(int row, int col) const
    {
        const RECT rc = grid.GetCellRect(row, col);
        return QRect(QPoint(rc.Left + 1, rc.Top + 1), QPoint(rc.Right - 1, rc.Bottom - 1));
    }
    // The centre of a cell in the grid's coordinates.
    QPoint at(int row, int col) const
    {
        const RECT rc = grid.GetCellRect(row, col);
        return QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &e : raised)
            out.push_back(e.name);
        return out;
    }
    int count(const std::string &name) const
    {
        int n = 0;
        for (const auto &e : raised)
            n += e.name == name;
        return n;
    }
    QLineEdit *editor() const { return grid.TxtInputBox->TB; }
    void click(int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(&grid, Qt::LeftButton, mods, at(row, col));
    }

    static constexpr int Width = 400;
    static constexpr int Height = 230; // ten rows under the title with the horizontal bar
    static constexpr int ColWidth = 100;

    // Declared before the grid: its destruction still raises events (a pending edit is stored).
    ScopedRecordingPlatform platform;
    std::vector<RaisedEvent> raised;
    KovraCell grid;
};

} // namespace kovra::test
