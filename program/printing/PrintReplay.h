#pragma once

// Replays laid-out pages onto a painter: the preview's page, a printer's page or a PDF file's.

#include "PrintLayout.h"

#include <QImage>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace kovra {

// Device pixels per page pixel (a page pixel is 15 twips, 1/96 inch).
double devicePixelsPerPagePixel(const QPaintDevice &device);

// Draws one page; k is the device's pixels per page pixel. The seal is drawn as given (the
// printed seal keeps its background).
void replayPage(QPainter &painter, const PrintPage &page, double k, const QImage &seal = QImage());

// The template's paper on a printer or a PDF writer: its size, its orientation, no margins.
void preparePrinter(QPrinter &printer, const PrintLayout &layout);

// Writes the given pages (all when empty) into one PDF file; false when it cannot be written.
bool writeLayoutToPdf(
    const PrintLayout &layout, const QString &path, const QImage &seal = QImage(), const std::vector<int> &pages = {});

// The seal for the screen page: every pixel of its top-left pixel's colour made transparent.
QImage sealWithoutBackground(const QImage &seal);

} // namespace kovra
