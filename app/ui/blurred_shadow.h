#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>

// A soft shadow of a shape, rendered once into a pixmap so that each frame only blends it.
class BlurredShadow {
public:
    BlurredShadow() = default;

    // Renders `shape` grown by `spread` and blurred as a box shadow of `blurRadius` (standard
    // deviation blurRadius * 0.57735 + 0.5) in `color` at full opacity.
    static BlurredShadow render(const QPainterPath& shape, const QColor& color, double blurRadius,
                                double spread, qreal devicePixelRatio);

    bool isNull() const { return m_pixmap.isNull(); }
    // Draws the shadow at its place relative to the shape's coordinates, at `opacity`.
    void draw(QPainter& painter, double opacity) const;
    // Where the pixmap's top-left corner lies in the shape's coordinates.
    QPointF origin() const { return m_origin; }
    const QPixmap& pixmap() const { return m_pixmap; }

    // The smallest rectangle of `image` (Alpha8 or premultiplied ARGB32) holding every pixel whose
    // alpha is above `threshold`.
    static QRect opaqueBounds(const QImage& image, int threshold);

    // An alpha this low or lower does not show even at full opacity; shadows are cut where their
    // tail falls to it.
    static constexpr int negligibleAlpha = 2;

    static double sigmaFor(double blurRadius) {
        return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    }

private:
    QPixmap m_pixmap;
    QPointF m_origin;
};
