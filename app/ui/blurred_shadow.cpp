/*
 * Renders a shape's soft shadow once. The shape, optionally grown by a stroke, is filled into an
 * 8-bit alpha mask in device pixels. The mask is blurred with three box passes along rows and
 * columns, trimmed to the pixels above negligibleAlpha, and tinted with the colour. The result is
 * a pixmap plus its origin in the shape's coordinates, so each frame draw() only blends one pixmap
 * at the requested opacity.
 */
#include "blurred_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <vector>

namespace {
// One pass of a running-sum box blur of width 2r+1 over a line of `count` values spaced by
// `stride`.
void boxBlurLine(uchar* line, int count, int stride, int r, std::vector<int>& scratch) {
    // The line is copied first so the pass can write its results in place while still reading
    // unblurred neighbours.
    scratch.assign(count, 0);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    const int width = 2 * r + 1;
    int sum = 0;
    // Samples beyond either end count as 0, so edges fade toward transparent. For example, with
    // r=1 the value at i=0 is (0 + v0 + v1) / 3.
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < count) ? scratch[i] : 0;
    for (int i = 0; i < count; ++i) {
        // Adding width/2 before dividing rounds to the nearest value instead of truncating.
        line[i * stride] = uchar((sum + width / 2) / width);
        const int add = i + r + 1;
        const int remove = i - r;
        // Slides the window one step: the sample entering on the right is added and the one
        // leaving on the left is removed.
        sum += (add < count ? scratch[add] : 0) - (remove >= 0 ? scratch[remove] : 0);
    }
}

// Three box blurs approximate a Gaussian of standard deviation `sigma`.
void gaussianBlurAlpha(QImage& alpha, double sigma) {
    if (sigma <= 0)
        return;
    // Three boxes of width 2r+1 have a total variance of r(r+1). Solving r² + r = σ² gives this
    // formula. For example, σ = 3 gives (√37 − 1)/2 ≈ 2.54, so r = 3. The radius is at least 1, so
    // even a tiny sigma still blurs.
    const int r = qMax(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxBlurLine(alpha.scanLine(y), alpha.width(), 1, r, scratch);
        for (int x = 0; x < alpha.width(); ++x)
            boxBlurLine(alpha.bits() + x, alpha.height(), int(alpha.bytesPerLine()), r, scratch);
    }
}
} // namespace

BlurredShadow BlurredShadow::render(const QPainterPath& shape, const QColor& color,
                                    double blurRadius, double spread, qreal devicePixelRatio) {
    const double sigma = sigmaFor(blurRadius);
    QPainterPath grown = shape;
    if (spread > 0) {
        QPainterPathStroker stroker;
        // A stroke of width 2·spread reaches `spread` beyond the outline on each side. Its union
        // with the shape grows the shape by `spread`, and round joins keep the corners round.
        stroker.setWidth(2 * spread);
        stroker.setJoinStyle(Qt::RoundJoin);
        grown = (shape + stroker.createStroke(shape)).simplified();
    }
    // Three sigmas hold nearly all of the Gaussian; the extra two pixels leave the blur room to
    // fade before the image edge.
    const double reach = std::ceil(3 * sigma) + 2;
    const QRectF area = grown.boundingRect().adjusted(-reach, -reach, reach, reach);
    // The extra pixel covers what rounding the fractional device size to whole pixels may drop.
    const QSize devicePixels((area.size() * devicePixelRatio).toSize() + QSize(1, 1));

    QImage alpha(devicePixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-area.topLeft());
        painter.fillPath(grown, Qt::black);
    }
    // Sigma is in logical units, so it is scaled to device pixels, as the mask was.
    gaussianBlurAlpha(alpha, sigma * devicePixelRatio);
    // Drop the far tail, which adds nothing visible but costs a blend per pixel every frame.
    const QRect kept = opaqueBounds(alpha, negligibleAlpha);
    alpha = alpha.copy(kept);

    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(color);
    {
        QPainter painter(&coloured);
        // DestinationIn keeps the colour fill only where the mask has alpha, scaled by that alpha.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    BlurredShadow shadow;
    shadow.m_pixmap = QPixmap::fromImage(coloured);
    shadow.m_pixmap.setDevicePixelRatio(devicePixelRatio);
    // `kept` is in device pixels, so its offset is divided by the ratio to move the origin back to
    // logical coordinates.
    shadow.m_origin = area.topLeft() + QPointF(kept.topLeft()) / devicePixelRatio;
    return shadow;
}

QRect BlurredShadow::opaqueBounds(const QImage& image, int threshold) {
    const bool alphaOnly = image.format() == QImage::Format_Alpha8;
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = alphaOnly ? line[x] : qAlpha(reinterpret_cast<const QRgb*>(line)[x]);
            if (alpha > threshold) {
                top = qMin(top, y);
                bottom = y;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    // When no pixel passes the threshold, a 1×1 rectangle at the corner is returned rather than an
    // empty one, so the copy above still yields an image.
    if (bottom < 0)
        return QRect(0, 0, 1, 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void BlurredShadow::draw(QPainter& painter, double opacity) const {
    if (m_pixmap.isNull() || opacity <= 0)
        return;
    // The opacity multiplies the painter's current opacity, and the previous value is restored
    // afterwards.
    const double previous = painter.opacity();
    painter.setOpacity(previous * opacity);
    painter.drawPixmap(m_origin, m_pixmap);
    painter.setOpacity(previous);
}
