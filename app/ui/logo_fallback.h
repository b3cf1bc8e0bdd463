#pragma once

#include <QRectF>

class QPainter;

// Stands in for a logo image that cannot be loaded: the robot-arm glyph over "Pelvoro".
class LogoFallback {
public:
    static void paint(QPainter& painter, const QRectF& box, qreal devicePixelRatio);
};
