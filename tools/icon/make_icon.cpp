// Draws the program's icon in the hicolor sizes a desktop menu asks for, as
// data/icons/hicolor/<n>x<n>/apps/kovra.png. Run from the source root:
//   g++ -std=c++20 -fPIC tools/icon/make_icon.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/make_icon && QT_QPA_PLATFORM=offscreen /tmp/make_icon data/icons
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A blue rounded square holding three stacked boxes (the stock) and the character 存.
QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient fill(0, 8, 0, 248);
    fill.setColorAt(0, QColor(58, 128, 196));
    fill.setColorAt(1, QColor(26, 74, 132));
    p.fillPath(tile, fill);

    const QColor box(255, 255, 255, 235);
    const QColor edge(26, 74, 132);
    p.setPen(QPen(edge, 6));
    const QRectF boxes[] = {{40, 150, 80, 64}, {128, 150, 80, 64}, {84, 82, 80, 64}};
    for (const QRectF &b : boxes) {
        p.setBrush(box);
        p.drawRoundedRect(b, 8, 8);
    }
    if (size >= 32) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(52);
        font.setBold(true);
        p.setFont(font);
        p.setPen(edge);
        p.drawText(boxes[2], Qt::AlignCenter, QStringLiteral("存"));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data/icons");
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        ok = QDir().mkpath(dir) && icon(size).save(dir + QStringLiteral("/kovra.png"), "PNG") && ok;
    }
    if (!ok)
        std::fprintf(stderr, "could not write the icons into %s\n", qPrintable(folder));
    return ok ? 0 : 1;
}
