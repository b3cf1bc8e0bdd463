/*
 * Paints a logo card as a transparent, click-through widget. setValues supplies opacity, scale,
 * pulse, glow and scan-line values from outside. paintEvent draws, centred on the widget, a cached
 * glow layer, a cached card scaled to the current factor, a scan line, and the border as four
 * blended strips. Caches depend on the device pixel ratio. Scaled copies are kept per step of
 * scale in small first-in, first-out maps. The card copies also bake in the cross-fade opacities,
 * so each fade step that changes them discards those copies.
 */
#include "animated_logo.h"

#include "animation_driver.h"
#include "logo_fallback.h"
#include "scan_line_painter.h"
#include "ui_style.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The antialiased edge around what the block draws, repainted with it.
constexpr int repaintMargin = 2;
// Room around the card in its cached pixmaps for the antialiased edge.
constexpr int cardCacheMargin = 1;
// The border is blended as four strips: top and bottom cover the rounded corners (radius plus
// this much), left and right only the straight edge and its antialiasing (this wide).
constexpr double borderStripSlack = 3;
// Width in logical pixels of the left and right border strips, which cover the straight edge and
// its antialiasing.
constexpr double borderSideStrip = 4;

// The card is centred on the origin, so scaling about the origin keeps it centred in the widget.
QRectF cardRect() {
    return QRectF(-UiStyle::cardWidth / 2.0, -UiStyle::cardHeight / 2.0, UiStyle::cardWidth,
                  UiStyle::cardHeight);
}

// The inner area lies inside the border stroke, inset by its width on every side.
QRectF contentRect() {
    const double inset = UiStyle::cardBorderWidth;
    return cardRect().adjusted(inset, inset, -inset, -inset);
}

// The images sit centred inside a 16 px margin of the content area.
QRectF imageBox() {
    const double m = UiStyle::logoImageMargin;
    return contentRect().adjusted(m, m, -m, -m);
}

// Rounded with the clip radius, this path keeps images and the scan line inside the border's
// curve.
QPainterPath contentPath() {
    QPainterPath path;
    path.addRoundedRect(contentRect(), UiStyle::cardClipRadius, UiStyle::cardClipRadius);
    return path;
}
} // namespace

// Creates one fade animation per asset, and each one writes only its own opacity slot. This lets
// an outgoing and an incoming entry animate at the same time.
AnimatedLogo::AnimatedLogo(QStringList logoAssets, QWidget* parent)
    : QWidget(parent)
    , m_assets(std::move(logoAssets)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < m_assets.size(); ++i) {
        // No movement on first display: the shown entry starts fully visible.
        m_opacity.push_back(i == m_logoIndex ? 1.0 : 0.0);
        auto fade = std::make_unique<QVariantAnimation>();
        fade->setDuration(UiStyle::logoCrossFadeMs);
        fade->setEasingCurve(AnimationDriver::bezier(UiStyle::easeInOut));
        // i is captured by value, so each fade keeps updating its own slot after the loop ends.
        connect(fade.get(), &QVariantAnimation::valueChanged, this, [this, i](const QVariant& v) {
            m_opacity[size_t(i)] = v.toDouble();
            update();
        });
        m_fades.push_back(std::move(fade));
    }
}

AnimatedLogo::~AnimatedLogo() = default;

// Turns an asset key into a Qt resource path.
QString AnimatedLogo::assetPath(const QString& key) {
    return QStringLiteral(":/") + key;
}

QStringList AnimatedLogo::defaultAssets() {
    return {QStringLiteral("assets/images/velmorant_logo_transparent_2688_1242.webp")};
}

void AnimatedLogo::setValues(double opacity, double scale, double pulse, double glow,
                             double scanLine) {
    m_opacityValue = opacity;
    m_scale = scale;
    m_pulse = pulse;
    m_glow = glow;
    m_scanLine = scanLine;
    // Repaint only where the block draws now or drew last time (the glow's reach).
    const QRect bounds = drawnBounds();
    update();
    m_lastBounds = bounds;
}

// Before the first cache build there is no glow layer and nothing to measure, so the whole widget
// counts. Afterwards the bounds are the scaled glow joined with the scaled card, moved to the
// widget centre and widened for antialiasing.
QRect AnimatedLogo::drawnBounds() const {
    if (m_glowLayer.isNull())
        return rect();
    const double factor = m_scale * m_pulse;
    const QRectF glow(m_glowOrigin * factor, m_glowLayer.deviceIndependentSize() * factor);
    const QRectF card(cardRect().topLeft() * factor, cardRect().size() * factor);
    return glow.united(card)
        .translated(QRectF(rect()).center())
        .toAlignedRect()
        .adjusted(-repaintMargin, -repaintMargin, repaintMargin, repaintMargin);
}

// Each fade restarts from the entry's current opacity, so a change made during a running fade
// continues smoothly from where it stands. Entries already at their target are left alone.
void AnimatedLogo::setLogoIndex(int index) {
    if (index == m_logoIndex)
        return;
    m_logoIndex = index;
    for (size_t i = 0; i < m_fades.size(); ++i) {
        const double target = int(i) == index ? 1.0 : 0.0;
        if (m_opacity[i] == target)
            continue;
        m_fades[i]->stop();
        m_fades[i]->setStartValue(m_opacity[i]);
        m_fades[i]->setEndValue(target);
        m_fades[i]->start();
    }
}

double AnimatedLogo::entryOpacity(int i) const {
    return m_opacity.at(size_t(i));
}

// Decodes at the ratio of the last decode if there was one. Otherwise it uses the current ratio,
// so asking before the first paint also works.
bool AnimatedLogo::entryIsFallback(int i) {
    decodeImages(m_fittedRatio > 0 ? m_fittedRatio : devicePixelRatioF());
    return m_fitted.at(size_t(i)).isNull();
}

// Does nothing when the ratio is unchanged. A missing or unreadable asset leaves a null image in
// its slot, so m_fitted stays index-aligned with m_assets and the null marks that entry for the
// fallback drawing.
void AnimatedLogo::decodeImages(qreal ratio) {
    if (m_fittedRatio == ratio)
        return;
    m_fittedRatio = ratio;
    m_fitted.clear();
    const QRectF box = imageBox();
    for (const QString& asset : m_assets) {
        const QImage image = QImageReader(assetPath(asset)).read();
        if (image.isNull()) {
            m_fitted.emplace_back();
            continue;
        }
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // The stored image is the box-fitted size times the device ratio times
        // UiStyle::logoPulseTo. renderContent later fits it back to the box.
        m_fitted.push_back(image.scaled((fitted * ratio * UiStyle::logoPulseTo).toSize(),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// Interpolates each channel linearly and clamps it to 0..255. For example, with a channel going
// from 100 to 200 at glow 0.25, qRound(100 + 100 * 0.25) gives 125.
QColor AnimatedLogo::borderColor(double glow) {
    const QColor from = QColor::fromRgba(UiStyle::cardBorderFrom);
    const QColor to = QColor::fromRgba(UiStyle::cardBorderTo);
    auto lerp = [glow](int a, int b) {
        return qBound(0, qRound(a + (b - a) * glow), 255);
    };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()),
                  lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

namespace {
// The card is cached per step of 1/500 of scale: steps of at most 0.7 px at the card's edge.
constexpr int scaleSteps = 500;
// The glow is cached per step of 1/200 of scale.
constexpr int glowSteps = 200;
// Each scaled cache keeps at most this many steps and drops the oldest inserted step first.
constexpr int maxCachedScales = 24;
} // namespace

// A change of device pixel ratio rebuilds everything. The glow disc and the card shadow are
// rendered into one layer, trimmed to what is visible, the images are decoded again, and both
// scaled caches are cleared.
void AnimatedLogo::ensureCaches() {
    const qreal ratio = devicePixelRatioF();
    if (m_cacheRatio != ratio) {
        m_cacheRatio = ratio;
        const QColor cyan = QColor::fromRgba(UiStyle::accentCyan);
        const double r = UiStyle::glowDiameter / 2.0;
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), r, r);
        const BlurredShadow glow =
            BlurredShadow::render(disc, cyan, UiStyle::glowBlur, UiStyle::glowSpread, ratio);
        QPainterPath card;
        card.addRoundedRect(cardRect(), UiStyle::cardRadius, UiStyle::cardRadius);
        const BlurredShadow cardShadow = BlurredShadow::render(card, cyan, UiStyle::cardShadowBlur,
                                                               UiStyle::cardShadowSpread, ratio);

        const QRectF glowArea(glow.origin(), glow.pixmap().deviceIndependentSize());
        const QRectF cardArea(cardShadow.origin(), cardShadow.pixmap().deviceIndependentSize());
        const QRectF area = glowArea.united(cardArea);
        // One extra pixel on each axis absorbs the rounding of a fractional size, so the shadows'
        // outer edge is not cut off.
        QImage layer((area.size() * ratio).toSize() + QSize(1, 1),
                     QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            painter.translate(-area.topLeft());
            glow.draw(painter, UiStyle::glowOpacity);
            cardShadow.draw(painter, UiStyle::cardShadowOpacity);
        }
        // Cut the tail that stays below one step of alpha even at full glow.
        const QRect kept = BlurredShadow::opaqueBounds(layer, BlurredShadow::negligibleAlpha);
        m_glowLayer = layer.copy(kept);
        m_glowLayer.setDevicePixelRatio(ratio);
        // The trimmed offset is in device pixels, so it is divided by the ratio to keep the origin
        // in logical units.
        m_glowOrigin = area.topLeft() + QPointF(kept.topLeft()) / ratio;
        m_scaledGlow.clear();
        m_scaledGlowOrder.clear();
        decodeImages(ratio);
        m_scaled.clear();
        m_scaledOrder.clear();
    }
    // The card pixmaps contain the entries drawn at their fade opacities, so any change to those
    // opacities clears them.
    if (m_cardContentOpacity != m_opacity) {
        m_scaled.clear();
        m_scaledOrder.clear();
        m_cardContentOpacity = m_opacity;
    }
}

// Fills the card, clips to the rounded inner area, and draws each visible entry at its own
// opacity. Entries at 0 are skipped, so a finished fade costs nothing.
void AnimatedLogo::renderContent(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(UiStyle::surfaceFill));
    painter.drawRoundedRect(cardRect(), UiStyle::cardRadius, UiStyle::cardRadius);
    painter.save();
    painter.setClipPath(contentPath(), Qt::IntersectClip);
    const QRectF content = contentRect();
    const QRectF box = imageBox();
    for (size_t i = 0; i < m_fitted.size(); ++i) {
        if (m_opacity[i] <= 0)
            continue;
        painter.setOpacity(m_opacity[i]);
        if (m_fitted[i].isNull()) {
            // When decoding failed, the fallback is painted over the whole content area instead of
            // the image box.
            LogoFallback::paint(painter, content, m_cacheRatio);
            continue;
        }
        // m_fitted holds a higher-resolution image, so its size is fitted back into the box and
        // the image is centred there.
        const QSizeF fitted = QSizeF(m_fitted[i].size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(
            QRectF(box.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
            m_fitted[i]);
    }
    painter.restore();
}

// Returns the cached card for a scale step, building it on a miss after evicting the oldest step
// when the cache is full. For example, step 500 gives factor 1.0 and step 510 gives factor 1.02.
// Content and border go into separate pixmaps because their opacities differ at paint time.
const AnimatedLogo::ScaledCard& AnimatedLogo::scaledCard(int step) {
    auto found = m_scaled.constFind(step);
    if (found != m_scaled.constEnd())
        return *found;
    if (m_scaledOrder.size() >= maxCachedScales)
        m_scaled.remove(m_scaledOrder.takeFirst());

    const double factor = double(step) / scaleSteps;
    const qreal ratio = m_cacheRatio;
    const QRectF area =
        QRectF(cardRect().topLeft() * factor, cardRect().size() * factor)
            .adjusted(-cardCacheMargin, -cardCacheMargin, cardCacheMargin, cardCacheMargin);
    const QSize pixels = (area.size() * ratio).toSize() + QSize(1, 1);
    ScaledCard card;
    card.origin = area.topLeft();
    auto begin = [&](QPixmap& pixmap, QPainter& painter) {
        pixmap = QPixmap(pixels);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        painter.begin(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-area.topLeft());
        painter.scale(factor, factor);
    };
    QPainter painter;
    begin(card.content, painter);
    renderContent(painter);
    painter.end();

    begin(card.border, painter);
    const double half = UiStyle::cardBorderWidth / 2;
    painter.setPen(QPen(QColor::fromRgba(UiStyle::accentCyan), UiStyle::cardBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the stroke width keeps the whole pen inside the card's outline, with the
    // radius reduced to match.
    painter.drawRoundedRect(cardRect().adjusted(half, half, -half, -half),
                            UiStyle::cardRadius - half, UiStyle::cardRadius - half);
    painter.end();

    m_scaledOrder.append(step);
    return *m_scaled.insert(step, card);
}

// Returns the glow layer resampled to a scale step, building it on a miss with the same first-in
// eviction as the card cache.
const AnimatedLogo::ScaledGlow& AnimatedLogo::scaledGlow(int step) {
    auto found = m_scaledGlow.constFind(step);
    if (found != m_scaledGlow.constEnd())
        return *found;
    if (m_scaledGlowOrder.size() >= maxCachedScales)
        m_scaledGlow.remove(m_scaledGlowOrder.takeFirst());
    const double factor = double(step) / glowSteps;
    const QSizeF size = m_glowLayer.deviceIndependentSize() * factor;
    ScaledGlow glow;
    glow.origin = m_glowOrigin * factor;
    QImage scaled = m_glowLayer.scaled((size * m_cacheRatio).toSize(), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    glow.pixmap = QPixmap::fromImage(scaled);
    glow.pixmap.setDevicePixelRatio(m_cacheRatio);
    m_scaledGlowOrder.append(step);
    return *m_scaledGlow.insert(step, glow);
}

// The layers go glow first, then card content, then scan line, then border, so each one is drawn
// over the one before.
void AnimatedLogo::paintEvent(QPaintEvent*) {
    // Nothing shows before the fade-in begins; the caches are built on the first visible frame.
    if (m_opacityValue <= 0)
        return;
    ensureCaches();
    QPainter painter(this);
    painter.translate(QRectF(rect()).center());
    const double opacity = qBound(0.0, m_opacityValue, 1.0);
    const double factor = m_scale * m_pulse;

    // For example, factor 1.02 gives glow step 204 and card step 510. qMax(1, …) keeps a factor
    // near zero from asking for an empty pixmap.
    const ScaledGlow& glow = scaledGlow(qMax(1, qRound(factor * glowSteps)));
    painter.setOpacity(opacity * m_glow);
    painter.drawPixmap(glow.origin, glow.pixmap);

    // The card's sharp parts come from a cache per scale step and are copied without a transform.
    const ScaledCard& card = scaledCard(qMax(1, qRound(factor * scaleSteps)));
    painter.setOpacity(opacity);
    painter.drawPixmap(card.origin, card.content);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(factor, factor);
    // The scan line is drawn live under the current scale and clipped to the inner area, so it is
    // not part of the cached card.
    painter.setClipPath(contentPath(), Qt::IntersectClip);
    const QRectF content = contentRect();
    painter.translate(content.topLeft());
    ScanLinePainter(m_scanLine).paint(painter, content.size());
    painter.restore();

    // The border's pixmap is empty inside; only its edges are blended.
    painter.setOpacity(opacity * borderColor(m_glow).alphaF());
    const qreal ratio = card.border.devicePixelRatio();
    const int w = card.border.width();
    const int h = card.border.height();
    // The top and bottom strips are tall enough to hold the scaled corner radius plus slack in
    // device pixels, but never more than half the pixmap height, so the strips do not overlap.
    const int edge =
        qMin(h / 2, int(std::ceil((UiStyle::cardRadius + borderStripSlack) * factor * ratio)));
    const int side = qMin(w / 2, int(std::ceil(borderSideStrip * ratio)));
    const QRect strips[] = {
        {0, 0, w, edge},
        {0, h - edge, w, edge},
        {0, edge, side, h - 2 * edge},
        {w - side, edge, side, h - 2 * edge},
    };
    // The source rectangles are in device pixels, so the destination offset is divided by the
    // ratio to place each strip in logical coordinates.
    for (const QRect& strip : strips)
        painter.drawPixmap(card.origin + QPointF(strip.topLeft()) / ratio, card.border, strip);
}
