// Draws the dialog's logo (bitmap 137) and the application icon (group icon
// 136) into PNG files. Run by hand when the artwork changes; the PNGs are
// committed:  zorvik-make-resources <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// 250 x 92, 24 bits per pixel: the product's name in white on black. At
// scale 2 the same drawing in twice the pixels, for screens of ratio 2.
QImage drawLogo(int scale) {
    QImage image(250 * scale, 92 * scale, QImage::Format_RGB888);
    // The painter draws in the 250 x 92 units; the ratio maps them to pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 8, 250, 62), Qt::AlignCenter, QStringLiteral("Zorvik"));

    // A thin rule under the name.
    painter.fillRect(QRectF(55, 74, 140, 2), Qt::white);
    return image;
}

// A mouse seen from above with an upward arrow on it: "update the mouse".
QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);

    // Dark rounded tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 24));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // Mouse body.
    const qreal stroke = size <= 24 ? 22 : 14;
    QPainterPath body;
    body.addRoundedRect(QRectF(68, 34, 120, 188), 60, 60);
    painter.setBrush(QColor(52, 52, 52));
    painter.setPen(QPen(QColor(255, 251, 240), stroke));
    painter.drawPath(body);
    if (size > 24) {
        // Button split and wheel.
        painter.drawLine(QPointF(128, 40), QPointF(128, 96));
        painter.drawLine(QPointF(74, 100), QPointF(182, 100));
    }

    // Red upward arrow over the lower body.
    QPainterPath arrow;
    arrow.moveTo(128, 118);
    arrow.lineTo(164, 160);
    arrow.lineTo(142, 160);
    arrow.lineTo(142, 200);
    arrow.lineTo(114, 200);
    arrow.lineTo(114, 160);
    arrow.lineTo(92, 160);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 30, 30));
    painter.drawPath(arrow);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = drawLogo(1).save(out.filePath(QStringLiteral("logo-137.png")));
    ok = drawLogo(2).save(out.filePath(QStringLiteral("logo-137@2x.png"))) && ok;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = drawIcon(size).save(out.filePath(QStringLiteral("icon-%1.png").arg(size))) && ok;
    return ok ? 0 : 1;
}
