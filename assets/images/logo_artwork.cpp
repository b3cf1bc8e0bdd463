// Draws the product logo (our own artwork) and writes it as a transparent WebP:
//   logo_artwork OUTPUT.webp FONT.ttf...
// The fonts are the ones the build installs; the wordmark uses MuseoModerno and Roboto Mono.

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {
// Canvas size in pixels; every coordinate below is absolute in this space, so changing it moves
// nothing else and the emblem's centre stays at y = 1242 / 2 = 621.
constexpr int width = 2688;
constexpr int height = 1242;

// Pointy-top hexagon: vertices every 60 degrees starting at -90, and since Qt's y grows downwards
// the first vertex lies straight above the centre; with centre (470, 621) and radius 360 it is
// (470, 261).
QPainterPath hexagon(QPointF centre, double radius) {
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const double angle = M_PI / 180.0 * (60.0 * i - 90.0);
        const QPointF p(centre.x() + radius * std::cos(angle),
                        centre.y() + radius * std::sin(angle));
        // The first vertex opens the subpath and the other five join it, so closeSubpath adds the
        // sixth edge.
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Layers are painted back to front: the translucent fill, the gradient outline, the faint inner
// outline, then the V and its nodes on top; every size is a fraction of radius, so the emblem
// scales as a whole.
void drawEmblem(QPainter& painter, QPointF centre, double radius) {
    // The outline gradient runs diagonally across the emblem's bounding square, top-left to
    // bottom-right.
    QLinearGradient stroke(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    stroke.setColorAt(0.0, QColor(0x00, 0xE5, 0xFF));
    stroke.setColorAt(1.0, QColor(0x00, 0x8C, 0xB8));

    QRadialGradient inner(centre, radius);
    inner.setColorAt(0.0, QColor(0x00, 0xE5, 0xFF, 70));
    inner.setColorAt(1.0, QColor(0x00, 0xE5, 0xFF, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(inner);
    // The fill stops at 0.92 of the radius, inside the outline, whose inner edge lies at 1 - 0.085
    // / 2 = 0.9575 of it.
    painter.drawPath(hexagon(centre, radius * 0.92));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(QBrush(stroke), radius * 0.085, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(hexagon(centre, radius));
    painter.setPen(QPen(QColor(0x00, 0xE5, 0xFF, 90), radius * 0.025));
    painter.drawPath(hexagon(centre, radius * 0.78));

    // The V: two strokes meeting low in the hexagon, each ending in a node.
    const QPointF left(centre.x() - radius * 0.42, centre.y() - radius * 0.36);
    const QPointF right(centre.x() + radius * 0.42, centre.y() - radius * 0.36);
    const QPointF bottom(centre.x(), centre.y() + radius * 0.42);
    painter.setPen(QPen(Qt::white, radius * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath v;
    v.moveTo(left);
    v.lineTo(bottom);
    v.lineTo(right);
    painter.drawPath(v);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0xE5, 0xFF));
    for (const QPointF& node : {left, right})
        painter.drawEllipse(node, radius * 0.11, radius * 0.11);
    // The bottom node, where the strokes meet, is green and slightly smaller than the two upper
    // ones.
    painter.setBrush(QColor(0x69, 0xFF, 0x47));
    painter.drawEllipse(bottom, radius * 0.09, radius * 0.09);
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Only the output path is required; with no font arguments the families below are matched by
    // Qt to whatever fonts are installed.
    if (argc < 2) {
        std::fputs("usage: logo_artwork OUTPUT.webp FONT.ttf...\n", stderr);
        return 2;
    }
    // Fonts must be registered before the QFont lookups below resolve their families.
    for (int i = 2; i < argc; ++i)
        QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[i]));

    // Transparent fill is needed because a new QImage's pixels are not initialised.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // With radius 360 the pointy-top hexagon reaches 360 * cos 30 ≈ 312 px sideways, about x 158
    // to 782, so the wordmark box at x 930 clears it.
    drawEmblem(painter, QPointF(470, height / 2.0), 360);

    QFont word(QStringLiteral("MuseoModerno"));
    word.setPixelSize(300);
    word.setWeight(QFont::Bold);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    painter.setFont(word);
    // Vertical gradient from y 360 to 760 covering the wordmark's box, white at the top fading to
    // pale cyan.
    QLinearGradient fill(0, 360, 0, 760);
    fill.setColorAt(0.0, Qt::white);
    fill.setColorAt(1.0, QColor(0xC8, 0xF6, 0xFF));
    painter.setPen(QPen(QBrush(fill), 1));
    painter.drawText(QRectF(930, 300, 1720, 420), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Velmorant"));

    painter.setPen(Qt::NoPen);
    QLinearGradient rule(950, 0, 2600, 0);
    rule.setColorAt(0.0, QColor(0x00, 0xE5, 0xFF));
    rule.setColorAt(1.0, QColor(0x00, 0xE5, 0xFF, 0));
    painter.setBrush(rule);
    // A corner radius of 8 is half the 16 px height, so the ends are fully round; the gradient
    // ends at x 2600, the rule's right edge (950 + 1650), where it is transparent.
    painter.drawRoundedRect(QRectF(950, 760, 1650, 16), 8, 8);

    QFont tag(QStringLiteral("Roboto Mono"));
    tag.setPixelSize(120);
    tag.setWeight(QFont::DemiBold);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 30);
    painter.setFont(tag);
    painter.setPen(QColor(0x00, 0xE5, 0xFF));
    painter.drawText(QRectF(950, 810, 1700, 170), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("PELVORO · ERP"));
    // Painting must be ended before the image is handed to the writer.
    painter.end();

    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "webp");
    // Exit codes: 2 for usage, 1 when writing fails, 0 on success.
    writer.setQuality(88);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
