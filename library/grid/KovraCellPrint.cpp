// PrintGrid: the part of the grid in view, drawn onto a printer page or any other painter with
// lines as filled bars, so that their thickness is the printer's and not one device pixel.

#include "KovraCell.h"

#include "UTextbox.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kovra {

namespace {

// Both the scale and the default bar thickness when the target is not a printer.
constexpr double OtherTargetScale = 6;
constexpr double ScreenTwipsPerPixel = 15;
constexpr double TwipsPerInch = 1440;
constexpr int PrintFontSize = 9;
// The two styles that draw bars; with any other value horizontal() and vertical() draw nothing.
constexpr int SolidStyle = 0;
constexpr int DottedStyle = 2;

// Rounds to the nearest unit. Positions are computed in double and rounded only here, so errors do
// not add up from row to row.
int px(double v)
{
    return int(std::lround(v));
}

// Draws lines as filled rectangles. The thickness is at least 1, which also keeps the step of the
// dotted loops above zero so that they end.
class BarPainter {
public:
    BarPainter(QPainter &painter, int thickness, int style)
        : m_p(painter)
        , m_e(std::max(1, thickness))
        , m_style(style)
    {
    }

    // A bar along y from x1 to x2, e thick downwards.
    void horizontal(int x1, int x2, int y, std::int32_t code)
    {
        if (m_style == SolidStyle) {
            // The bar runs m_e - 1 past x2, so it fills the corner with a vertical bar that starts
            // at x2.
            fill(x1, y, x2 + m_e - 1, y + m_e - 1, code);
        } else if (m_style == DottedStyle) {
            // Dashes and gaps are both two thicknesses long: with m_e 6 and x1 0 the dashes cover
            // 0 to 11, 24 to 35 and so on. The last is cut where the solid bar would end.
            for (int x = x1; x <= x2; x += 4 * m_e)
                fill(x, y, std::min(x + 2 * m_e - 1, x2 + m_e - 1), y + m_e - 1, code);
        }
    }
    // A bar along x from y1 to y2, e thick to the right.
    void vertical(int x, int y1, int y2, std::int32_t code)
    {
        if (m_style == SolidStyle) {
            fill(x, y1, x + m_e - 1, y2 + m_e - 1, code);
        } else if (m_style == DottedStyle) {
            for (int y = y1; y <= y2; y += 4 * m_e)
                fill(x, y, x + m_e - 1, std::min(y + 2 * m_e - 1, y2 + m_e - 1), code);
        }
    }
    void fill(int x1, int y1, int x2, int y2, std::int32_t code)
    {
        // Both corners belong to the area, so equal ones still paint one unit; clipping can turn
        // an area inside out, and that one is skipped.
        if (x2 < x1 || y2 < y1)
            return;
        m_p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colorFromCode(code));
    }

private:
    QPainter &m_p;
    int m_e;
    int m_style;
};

} // namespace

void KovraCell::PrintGrid(float x, float y, QPainter &PrinterObject, int DrawWidth, bool TRANSPARENT, int DrawStyle)
{
    const KovraCellModel &m = m_model;
    QPainter &target = PrinterObject;
    // 1. the target's settings come back at the end
    target.save();
    const QColor textColor = target.pen().color();
    QFont font = controlFont();
    font.setPointSize(PrintFontSize);
    target.setFont(font);
    target.setPen(textColor);
    target.setBrush(Qt::NoBrush);

    // 2-3. scale and line thickness
    const QPaintDevice *device = target.device();
    const bool printer = device && device->devType() == QInternal::Printer;
    const double k = printer ? ScreenTwipsPerPixel / (TwipsPerInch / device->logicalDpiX()) : OtherTargetScale;
    const int e = DrawWidth != -1 ? DrawWidth : (printer ? px(k) : int(OtherTargetScale));
    BarPainter bars(target, e, DrawStyle);

    // 4. limits
    const KovraCellModel::Extents ext = m.drawExtents();
    const int X1 = px((x + float(ext.X)) * k + 2 * e - 1);
    const int Y1 = px((y + float(ext.Y)) * k + 2 * e - 1);
    const int kx = px(k * x), ky = px(k * y);
    // 5. the outer frame
    bars.horizontal(kx, X1 - e + 1, ky, 0);
    bars.horizontal(kx, X1 - e + 1, Y1 - e + 1, 0);
    bars.vertical(kx, ky, Y1 - e + 1, 0);
    bars.vertical(X1 - e + 1, ky, Y1 - e + 1, 0);
    // 6. inner origin and limits
    const double x0 = e + k * x, y0 = e + k * y;
    const int X2 = X1 - e, Y2 = Y1 - e;
    const int rh = m.GetRowHeight();
    const int titleBottom = px(rh * k + y0 - e - 1);
    // 7-8. title band and the bar under it
    if (!TRANSPARENT)
        bars.fill(px(x0), px(y0), X2, titleBottom, m.GetFixedRowBackColor());
    bars.horizontal(px(x0), X2, px(rh * k + y0 - e), m.GetFixedRowGirdColor());
    // 9. row lines; the last printed row's line is the frame
    const int top = m.GetTopRow();
    const int rows = m.GetRows();
    const int perPage = m.CurShowRows();
    const int n = m.GetPageMode() ? perPage : std::min(perPage, rows - top + 1);
    if (!m.GetHideRowLine()) {
        for (int i = 1; i <= n - 1; ++i) {
            const int yy = px(rh * (i + 1) * k + y0 - e);
            if (yy > Y2)
                break;
            bars.horizontal(px(x0), X2, yy, m.GetGridColor());
        }
    }
    // 10. column lines
    const int lastCol = m.lastVisibleCol();
    const int leftCol = std::max(0, m.GetLeftCol());
    for (int c = leftCol; c <= lastCol; ++c) {
        const int u = px(m.colRight(c) * k + x0);
        if (u >= X2)
            break;
        bars.vertical(u, px(y0), titleBottom, m.GetFixedRowGirdColor());
        if (m.GetHideColLine())
            continue;
        for (int j = 1; j <= n; ++j) {
            const int row = top + j - 1;
            if (row <= rows && m.GetRowIsMergeCols(row))
                continue;
            bars.vertical(u, px(rh * j * k + y0), px(rh * (j + 1) * k + y0 - e - 1), m.GetGridColor());
        }
    }

    struct Printed {
        int left, top, right, bottom;
    };
    auto printedCell = [&](const RECT &r) {
        return Printed {px(r.Left * k + x0), px(r.Top * k + y0), px((r.Right + 1) * k - 1 + x0 - e),
            px((r.Bottom + 1) * k - 1 + y0 - e)};
    };
    auto beyond = [&](const Printed &p) { return p.left > X2 || p.top > Y2; };
    auto mergedCell = [&](int row) {
        Printed p = printedCell(m.GetCellRect(row, 0));
        p.right = std::min(printedCell(m.GetCellRect(row, lastCol)).right, X2);
        p.bottom = std::min(p.bottom, Y2);
        return p;
    };
    auto drawText = [&](const Printed &p, int flags, const QString &text) {
        if (flags < 0 || text.isEmpty() || p.right - 1 < p.left + 1 || p.bottom - 1 < p.top + 1)
            return;
        target.drawText(QRect(QPoint(p.left + 1, p.top + 1), QPoint(p.right - 1, p.bottom - 1)), flags, text);
    };

    // The data rows from the top one, cell by cell, as far as they lie inside the limits.
    auto eachDataCell = [&](auto merged, auto cell) {
        for (int r = top; r <= rows; ++r) {
            if (m.GetRowIsMergeCols(r)) {
                const Printed p = mergedCell(r);
                if (beyond(p))
                    break;
                merged(r, p);
                continue;
            }
            if (beyond(printedCell(m.GetCellRect(r, leftCol))))
                break;
            for (int c = leftCol; c <= lastCol; ++c) {
                const Printed p = printedCell(m.GetCellRect(r, c));
                if (beyond(p))
                    break;
                cell(r, c, p);
            }
        }
    };

    // 11. backgrounds
    if (!TRANSPARENT) {
        eachDataCell(
            [&](int r, const Printed &p) { bars.fill(p.left, p.top, p.right, p.bottom, m.GetBackColorByCell(r, 0)); },
            [&](int r, int c, const Printed &p) {
                bars.fill(p.left, p.top, std::min(p.right, X2), std::min(p.bottom, Y2), m.GetBackColorByCell(r, c));
            });
    }
    // 12. titles
    target.setPen(textColor);
    for (int c = leftCol; c <= lastCol; ++c) {
        const Printed p = printedCell(m.GetCellRect(0, c));
        if (beyond(p))
            break;
        drawText(p, alignmentTextFlags(McColAlignmentCenter), m.cellText(0, c));
    }
    // 13. data texts
    eachDataCell(
        [&](int r, const Printed &p) { drawText(p, alignmentTextFlags(McColAlignmentCenter), m.cellText(r, 0)); },
        [&](int r, int c, const Printed &p) {
            drawText(p, alignmentTextFlags(m.GetAlignmentByCol(c)), m.cellText(r, c));
        });
    // 14.
    target.restore();
}

} // namespace kovra
