/*
 * Paints the scan line band as a fill that fades from transparent cyan at both edges to a faint
 * cyan at the centre.
 */
#include "scan_line_painter.h"

#include "ui_style.h"

#include <QLinearGradient>
#include <QPainter>

void ScanLinePainter::paint(QPainter& painter, const QSizeF& size) const {
    const double c = centre(size.height());
    // The band is centred on centre(): at position 0 on a 400 px canvas, it spans 186 to 214.
    const QRectF band(0, c - UiStyle::scanHalfHeight, size.width(), 2 * UiStyle::scanHalfHeight);
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0.0, QColor::fromRgba(UiStyle::scanEdge));
    gradient.setColorAt(0.5, QColor::fromRgba(UiStyle::scanCentre));
    gradient.setColorAt(1.0, QColor::fromRgba(UiStyle::scanEdge));
    painter.fillRect(band, gradient);
}
