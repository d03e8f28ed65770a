#include "PrintReplay.h"

#include "PrintFont.h"
#include "PrintPreviewLogic.h"

#include "CQRCode.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace kovra {

namespace {

int px(double v)
{
    return int(std::lround(v));
}

// A bar of thickness w along a horizontal or vertical line; dotted: dashes of 2w every 4w from the
// start, the last one cut at the end.
void drawBar(QPainter &painter, int x1, int y1, int x2, int y2, int w, bool dotted, const QColor &color)
{
    const bool vertical = x1 == x2;
    const int from = vertical ? y1 : x1;
    const int to = vertical ? y2 : x2;
    const auto fill = [&](int a, int b) {
        if (vertical)
            painter.fillRect(QRect(QPoint(x1, a), QPoint(x1 + w - 1, b)), color);
        else
            painter.fillRect(QRect(QPoint(a, y1), QPoint(b, y1 + w - 1)), color);
    };
    if (!dotted) {
        fill(std::min(from, to), std::max(from, to));
        return;
    }
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int start = lo; start <= hi; start += 4 * w)
        fill(start, std::min(hi, start + 2 * w - 1));
}

void drawLine(QPainter &painter, const PrintOp &op, double k)
{
    const int w = std::max(1, px(op.width * k));
    const int x1 = px(op.x1 * k), y1 = px(op.y1 * k), x2 = px(op.x2 * k), y2 = px(op.y2 * k);
    if (x1 == x2 || y1 == y2) {
        drawBar(painter, x1, y1, x2, y2, w, op.dotted, Qt::black);
        return;
    }
    painter.save();
    painter.setPen(QPen(Qt::black, w));
    painter.drawLine(x1, y1, x2, y2);
    painter.restore();
}

void drawText(QPainter &painter, const PrintOp &op, double k)
{
    painter.setFont(printFont(op.fontName, op.fontSize, op.italic));
    painter.setPen(Qt::black);
    const int x = px(op.x * k), y = px(op.y * k) + op.deviceDy;
    const QRect box(QPoint(x, y), QPoint(px((op.x + op.w) * k), px((op.y + op.h) * k) + op.deviceDy));
    switch (op.align) {
    case PrintOp::Align::TopLeft:
        painter.drawText(QRect(x, y, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, op.text);
        break;
    case PrintOp::Align::Left:
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, op.text);
        break;
    case PrintOp::Align::Right:
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, op.text);
        break;
    case PrintOp::Align::Center:
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, op.text);
        break;
    case PrintOp::Align::Wrapped:
        painter.drawText(QRect(x, y, box.width(), 1 << 20),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere | Qt::TextDontClip, op.text);
        break;
    }
}

} // namespace

double devicePixelsPerPagePixel(const QPaintDevice &device)
{
    return device.logicalDpiX() / 96.0;
}

void replayPage(QPainter &painter, const PrintPage &page, double k, const QImage &seal)
{
    if (!painter.isActive())
        return;
    painter.save();
    for (const PrintOp &op : page.ops) {
        switch (op.kind) {
        case PrintOp::Kind::Picture:
            if (!seal.isNull())
                painter.drawImage(QRect(px(op.x * k), px(op.y * k), px(op.w * k), px(op.h * k)), seal);
            break;
        case PrintOp::Kind::QR: {
            CQRCode qr;
            qr.SetSourceStr(op.text);
            int zoom = -1;
            if (!op.text.isEmpty())
                qr.DrawBytesToPrinter(painter, px(op.x * k), px(op.y * k), zoom);
            break;
        }
        case PrintOp::Kind::Line:
            drawLine(painter, op, k);
            break;
        case PrintOp::Kind::Text:
            drawText(painter, op, k);
            break;
        }
    }
    painter.restore();
}

void preparePrinter(QPrinter &printer, const PrintLayout &layout)
{
    const QSizeF size(layout.PageWidthTwips / 1440.0 * 72.0, layout.PageHeightTwips / 1440.0 * 72.0);
    const bool landscape = layout.Orientation == 2;
    // The template gives the paper as it lies in the printer: a landscape page is the portrait paper turned.
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer.setFullPage(true);
}

bool writeLayoutToPdf(const PrintLayout &layout, const QString &path, const QImage &seal, const std::vector<int> &pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setOutputFileName(path);
    // The PDF's title: a folder of saved documents tells them apart.
    printer.setDocName(printJobName(layout));
    preparePrinter(printer, layout);
    std::vector<int> chosen = pages;
    if (chosen.empty()) {
        for (int p = 0; p < int(layout.pages.size()); ++p)
            chosen.push_back(p);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double k = devicePixelsPerPagePixel(printer);
    bool first = true;
    for (int p : chosen) {
        if (p < 0 || p >= int(layout.pages.size()))
            continue;
        if (!first)
            printer.newPage();
        first = false;
        replayPage(painter, layout.pages[p], k, seal);
    }
    return painter.end();
}

QImage sealWithoutBackground(const QImage &seal)
{
    if (seal.isNull() || seal.width() == 0 || seal.height() == 0)
        return seal;
    QImage result = seal.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = result.pixel(0, 0);
    for (int y = 0; y < result.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (row[x] == background)
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return result;
}

} // namespace kovra
