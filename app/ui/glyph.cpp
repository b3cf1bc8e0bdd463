/*
 * Produces tinted square glyph pixmaps for a given device pixel ratio. The icon images in the
 * resources are looked up per kind by their pixel-size suffix, and the best match is scaled to the
 * device size. When none exists, a pen-drawn outline is used instead. Either source is then
 * recoloured by SourceIn compositing, so only its alpha matters.
 */
#include "glyph.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace {
// The icons are rendered to PNG at build time, one image per device-pixel size
// (":/glyphs/<name>_<pixels>.png"), so no SVG renderer is needed at run time.
QString iconName(Glyph::Kind kind) {
    switch (kind) {
    case Glyph::Kind::Globe:
        return QStringLiteral("language");
    case Glyph::Kind::RobotArm:
        return QStringLiteral("precision_manufacturing");
    case Glyph::Kind::FolderOpen:
        return QStringLiteral("folder_open");
    case Glyph::Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Pixel size -> resource path of every image rendered for `kind`.
std::map<int, QString> iconImages(Glyph::Kind kind) {
    std::map<int, QString> images;
    const QString prefix = iconName(kind) + QLatin1Char('_');
    // Only files with this kind's prefix are listed; other icons' images never enter the map.
    QDirIterator it(QStringLiteral(":/glyphs"), {prefix + QStringLiteral("*.png")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        bool ok = false;
        // The size sits between the prefix and the four-character ".png": for "error_48.png" with
        // prefix "error_", mid(6, 2) gives "48". A name whose middle is not a number is skipped.
        const int pixels = name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&ok);
        if (ok)
            images.emplace(pixels, path);
    }
    return images;
}

// The image rendered at exactly `pixels`, else the nearest larger one (scaled down), else the
// largest (scaled up). Null when the icon was not built in.
QImage iconImage(Glyph::Kind kind, int pixels) {
    // The resource directory is scanned on every call; nothing is cached.
    const std::map<int, QString> images = iconImages(kind);
    if (images.empty())
        return {};
    // lower_bound finds the smallest size not below the request. With 24 and 48 built, a request
    // for 36 picks 48, and one for 96 falls back to 48 as the largest.
    auto it = images.lower_bound(pixels);
    if (it == images.end())
        it = std::prev(images.end());
    QImage image(it->second);
    if (it->first != pixels) {
        // Aspect ratio is ignored, so the result is exactly pixels by pixels.
        image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
} // namespace

bool Glyph::hasIconFile(Kind kind) {
    return !iconImages(kind).empty();
}

QPixmap Glyph::pixmap(Kind kind, int size, const QColor& color, qreal devicePixelRatio) {
    // Rounded to device pixels and never below 1: size 20 at ratio 1.5 gives 30.
    const int devicePixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
    // Uncovered pixels keep zero alpha, so the SourceIn tint leaves them transparent.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QImage icon = iconImage(kind, devicePixels);
        if (!icon.isNull()) {
            // The icon already matches the device size, so it is drawn unscaled.
            painter.drawImage(QPointF(0, 0), icon);
        } else {
            // The fallback is drawn in logical units, and the painter maps them to device pixels.
            painter.scale(devicePixelRatio, devicePixelRatio);
            drawFallback(kind, painter, size);
        }
        // Tint: keep the glyph's coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Each pixel takes `color`, weighted by the alpha the glyph left there.
        painter.fillRect(image.rect(), color);
    }
    // The painter's scope has closed here, so painting has finished before the image is converted.
    QPixmap result = QPixmap::fromImage(image);
    // With the ratio set, the pixmap measures `size` logical pixels when drawn.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void Glyph::drawFallback(Kind kind, QPainter& painter, double s) {
    // The stroke is one twelfth of the size but never below one pixel: 24 gives 2. Black only
    // marks coverage; the tint in pixmap replaces it.
    QPen pen(Qt::black, qMax(1.0, s / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A margin of one eighth on each side: at s = 24 the box runs from 3,3 to 21,21.
    const double m = s / 8.0;
    const QRectF box(m, m, s - 2 * m, s - 2 * m);
    switch (kind) {
    case Kind::Globe:
        painter.drawEllipse(box);
        // An inner ellipse, narrowed by 28% of the box width on each side, forms the meridian.
        painter.drawEllipse(box.adjusted(box.width() * 0.28, 0, -box.width() * 0.28, 0));
        painter.drawLine(QPointF(box.left(), box.center().y()),
                         QPointF(box.right(), box.center().y()));
        break;
    case Kind::Error:
        painter.drawEllipse(box);
        painter.drawLine(QPointF(s / 2, s * 0.3), QPointF(s / 2, s * 0.56));
        painter.drawPoint(QPointF(s / 2, s * 0.7));
        break;
    case Kind::FolderOpen: {
        QPainterPath path;
        // The back panel with its tab, then a second subpath for the slanted front flap, closed
        // back to its start.
        path.moveTo(m, s * 0.8);
        path.lineTo(m, s * 0.22);
        path.lineTo(s * 0.4, s * 0.22);
        path.lineTo(s * 0.5, s * 0.32);
        path.lineTo(s * 0.8, s * 0.32);
        path.lineTo(s * 0.8, s * 0.45);
        path.moveTo(m, s * 0.8);
        path.lineTo(s * 0.28, s * 0.45);
        path.lineTo(s - m, s * 0.45);
        path.lineTo(s * 0.72, s * 0.8);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Kind::RobotArm: {
        QPainterPath path;
        // A base line, a two-segment arm rising from it, and small circles at the two joints.
        path.moveTo(s * 0.2, s * 0.85);
        path.lineTo(s * 0.55, s * 0.85);
        path.moveTo(s * 0.37, s * 0.85);
        path.lineTo(s * 0.3, s * 0.5);
        path.lineTo(s * 0.6, s * 0.25);
        path.lineTo(s * 0.8, s * 0.4);
        painter.drawPath(path);
        painter.drawEllipse(QPointF(s * 0.3, s * 0.5), s * 0.06, s * 0.06);
        painter.drawEllipse(QPointF(s * 0.6, s * 0.25), s * 0.06, s * 0.06);
        break;
    }
    }
}
