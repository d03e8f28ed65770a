#pragma once

// QR Code symbols (level M) of a text, drawn module by module on a picture or a printer page.
// The symbol is drawn without a quiet zone: whoever places it leaves four light modules around it.

#include "QrEncoder.h"

#include <QString>

#include <stdexcept>

class QPaintDevice;
class QPainter;

namespace kovra {

// Raised by the drawing operations when there is no symbol to draw.
class QRCodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CQRCode {
public:
    using QRMatrix = kovra::qr::QRMatrix;

    static constexpr int DefaultPrinterZoom = 10;
    // The dots per inch at which a printer zoom is the module size in dots.
    static constexpr int PrinterReferenceDpi = 600;

    // Encodes the text and keeps its symbol for the drawing operations.
    void SetSourceStr(const QString &SourceStr);

    // Draws the kept symbol on a printer page (or any paged device) in its device pixels. zoom -1
    // means 10 dots of a 600-dpi printer per module; the module size used for the device's
    // resolution is handed back in zoom. Throws kovra::QRCodeError when there is no symbol.
    void DrawBytesToPrinter(QPainter &PrinterObject, int Left, int Top, int &zoom) const;
    void DrawBytesToPrinter(QPainter &PrinterObject, int Left = 0, int Top = 0) const;
    // Opens its own painter on the device (e.g. a QPrinter that no painter is active on).
    void DrawBytesToPrinter(QPaintDevice &PrinterObject, int Left, int Top, int &zoom) const;
    void DrawBytesToPrinter(QPaintDevice &PrinterObject, int Left = 0, int Top = 0) const;

    // Draws the kept symbol on a picture, zoom pixels per module (0 or less counts as 1).
    // Throws kovra::QRCodeError when there is no symbol.
    void DrawBytesToPictureBox(QPainter &PB, int zoom, int Left = 0, int Top = 0) const;
    void DrawBytesToPictureBox(QPaintDevice &PB, int zoom, int Left = 0, int Top = 0) const;

    // The symbol of a text, matrix[x][y]; does not change the kept symbol. An empty text gives an
    // empty matrix, a text too long for version 40 the 1 x 1 light matrix.
    QRMatrix GetQRBytes(const QString &code) const;

    bool IsStringNumeric(const QString &numString) const;

    // The module size in device dots for a printer zoom at a horizontal resolution.
    static int printerModuleSize(int zoom, int dpiX);

private:
    void requireMatrix() const;
    void drawModules(QPainter &painter, int moduleSize, int Left, int Top) const;

    QRMatrix m_matrix;
};

} // namespace kovra
