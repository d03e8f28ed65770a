#include "CQRCode.h"

#include "TextRules.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace kovra {

namespace {

const char *const NoSymbolError = "CQRCode: no QR code to draw (SetSourceStr has not been given a text)";

// The painter state the drawing changes (coordinates, pen), put back however the drawing ends.
class PixelScope {
public:
    explicit PixelScope(QPainter &p)
        : m_painter(p)
    {
        m_painter.save();
        m_painter.resetTransform();
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(Qt::black, 1));
    }
    ~PixelScope() { m_painter.restore(); }
    PixelScope(const PixelScope &) = delete;
    PixelScope &operator=(const PixelScope &) = delete;

private:
    QPainter &m_painter;
};

void beginOn(QPainter &painter, QPaintDevice &device)
{
    if (!painter.begin(&device))
        throw kovra::QRCodeError("CQRCode: cannot paint on the target");
}

} // namespace

void CQRCode::SetSourceStr(const QString &SourceStr)
{
    m_matrix = GetQRBytes(SourceStr);
}

CQRCode::QRMatrix CQRCode::GetQRBytes(const QString &code) const
{
    return kovra::qr::encode(code).matrix;
}

bool CQRCode::IsStringNumeric(const QString &numString) const
{
    return kovra::IsStringNumeric(numString);
}

int CQRCode::printerModuleSize(int zoom, int dpiX)
{
    // zoom / (twips per pixel / 2.4) with twips per pixel = 1440 / dpi, kept in whole numbers so
    // that exact halves (zoom 5 at 300 dpi) round to even.
    const long long num = static_cast<long long>(zoom) * dpiX;
    const long long den = PrinterReferenceDpi;
    long long q = num / den;
    const long long r2 = 2 * (num % den);
    if (r2 > den || (r2 == den && q % 2 != 0))
        ++q;
    return int(std::max(1LL, q));
}

void CQRCode::requireMatrix() const
{
    if (m_matrix.empty())
        throw kovra::QRCodeError(NoSymbolError);
}

void CQRCode::drawModules(QPainter &painter, int moduleSize, int Left, int Top) const
{
    const QColor dark(0, 0, 0);
    const QColor light(255, 255, 255);
    for (int x = 0; x < int(m_matrix.size()); ++x)
        for (int y = 0; y < int(m_matrix[x].size()); ++y)
            painter.fillRect(
                Left + x * moduleSize, Top + y * moduleSize, moduleSize, moduleSize, m_matrix[x][y] ? dark : light);
}

void CQRCode::DrawBytesToPrinter(QPainter &PrinterObject, int Left, int Top, int &zoom) const
{
    requireMatrix();
    if (!PrinterObject.isActive() || !PrinterObject.device())
        throw kovra::QRCodeError("CQRCode: the printer has no active page");
    if (zoom == -1)
        zoom = DefaultPrinterZoom;
    if (zoom <= 0)
        zoom = 1;
    zoom = printerModuleSize(zoom, PrinterObject.device()->logicalDpiX());
    PixelScope scope(PrinterObject);
    drawModules(PrinterObject, zoom, Left, Top);
}

void CQRCode::DrawBytesToPrinter(QPainter &PrinterObject, int Left, int Top) const
{
    int zoom = -1;
    DrawBytesToPrinter(PrinterObject, Left, Top, zoom);
}

void CQRCode::DrawBytesToPrinter(QPaintDevice &PrinterObject, int Left, int Top, int &zoom) const
{
    requireMatrix();
    QPainter painter;
    beginOn(painter, PrinterObject);
    DrawBytesToPrinter(painter, Left, Top, zoom);
}

void CQRCode::DrawBytesToPrinter(QPaintDevice &PrinterObject, int Left, int Top) const
{
    int zoom = -1;
    DrawBytesToPrinter(PrinterObject, Left, Top, zoom);
}

void CQRCode::DrawBytesToPictureBox(QPainter &PB, int zoom, int Left, int Top) const
{
    requireMatrix();
    if (!PB.isActive())
        throw kovra::QRCodeError("CQRCode: the picture has no active painter");
    PixelScope scope(PB);
    drawModules(PB, std::max(1, zoom), Left, Top);
}

void CQRCode::DrawBytesToPictureBox(QPaintDevice &PB, int zoom, int Left, int Top) const
{
    requireMatrix();
    QPainter painter;
    beginOn(painter, PB);
    DrawBytesToPictureBox(painter, zoom, Left, Top);
}

} // namespace kovra
