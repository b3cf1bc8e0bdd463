#include "animated_logo.h"

#include "animation_driver.h"
#include "logo_fallback.h"
#include "scan_line_painter.h"
#include "ui_style.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {
QRectF cardRect()
{
    return QRectF(-UiStyle::cardWidth / 2.0, -UiStyle::cardHeight / 2.0, UiStyle::cardWidth,
                  UiStyle::cardHeight);
}

QRectF contentRect()
{
    const double inset = UiStyle::cardBorderWidth;
    return cardRect().adjusted(inset, inset, -inset, -inset);
}

QPainterPath contentPath()
{
    QPainterPath path;
    path.addRoundedRect(contentRect(), UiStyle::cardClipRadius, UiStyle::cardClipRadius);
    return path;
}
} // namespace

AnimatedLogo::AnimatedLogo(QStringList logoAssets, QWidget* parent)
    : QWidget(parent)
    , m_assets(std::move(logoAssets))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < m_assets.size(); ++i) {
        QImageReader reader(assetPath(m_assets.at(i)));
        m_images.push_back(reader.read());
        // No movement on first display: the shown entry starts fully visible.
        m_opacity.push_back(i == m_logoIndex ? 1.0 : 0.0);
        auto fade = std::make_unique<QVariantAnimation>();
        fade->setDuration(UiStyle::logoCrossFadeMs);
        fade->setEasingCurve(AnimationDriver::bezier(UiStyle::easeInOut));
        connect(fade.get(), &QVariantAnimation::valueChanged, this, [this, i](const QVariant& v) {
            m_opacity[size_t(i)] = v.toDouble();
            update();
        });
        m_fades.push_back(std::move(fade));
    }
}

AnimatedLogo::~AnimatedLogo() = default;

QString AnimatedLogo::assetPath(const QString& key)
{
    return QStringLiteral(":/") + key;
}

QStringList AnimatedLogo::defaultAssets()
{
    return {QStringLiteral("assets/images/velmorant_logo_transparent_2688_1242.webp")};
}

void AnimatedLogo::setValues(double opacity, double scale, double pulse, double glow,
                             double scanLine)
{
    m_opacityValue = opacity;
    m_scale = scale;
    m_pulse = pulse;
    m_glow = glow;
    m_scanLine = scanLine;
    update();
}

void AnimatedLogo::setLogoIndex(int index)
{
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

double AnimatedLogo::entryOpacity(int i) const
{
    return m_opacity.at(size_t(i));
}

bool AnimatedLogo::entryIsFallback(int i) const
{
    return m_images.at(size_t(i)).isNull();
}

QColor AnimatedLogo::borderColor(double glow)
{
    const QColor from = QColor::fromRgba(UiStyle::cardBorderFrom);
    const QColor to = QColor::fromRgba(UiStyle::cardBorderTo);
    auto lerp = [glow](int a, int b) { return qBound(0, qRound(a + (b - a) * glow), 255); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()),
                  lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

void AnimatedLogo::ensureCaches()
{
    const qreal ratio = devicePixelRatioF();
    if (m_cacheRatio != ratio) {
        m_cacheRatio = ratio;
        const QColor cyan = QColor::fromRgba(UiStyle::accentCyan);
        const double r = UiStyle::glowDiameter / 2.0;
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), r, r);
        m_glowShadow =
            BlurredShadow::render(disc, cyan, UiStyle::glowBlur, UiStyle::glowSpread, ratio);
        QPainterPath card;
        card.addRoundedRect(cardRect(), UiStyle::cardRadius, UiStyle::cardRadius);
        m_cardShadow = BlurredShadow::render(card, cyan, UiStyle::cardShadowBlur,
                                             UiStyle::cardShadowSpread, ratio);
        m_cardContent = QPixmap();
    }
    if (!m_cardContent.isNull() && m_cardContentOpacity == m_opacity)
        return;

    // Card fill and images change only with a cross-fade; render them once.
    const QRectF card = cardRect();
    m_cardContent = QPixmap((card.size() * ratio).toSize());
    m_cardContent.setDevicePixelRatio(ratio);
    m_cardContent.fill(Qt::transparent);
    QPainter painter(&m_cardContent);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-card.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(UiStyle::cardFill));
    painter.drawRoundedRect(card, UiStyle::cardRadius, UiStyle::cardRadius);
    painter.setClipPath(contentPath());
    const QRectF content = contentRect();
    const QRectF imageBox = content.adjusted(UiStyle::logoImageMargin, UiStyle::logoImageMargin,
                                             -UiStyle::logoImageMargin, -UiStyle::logoImageMargin);
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_opacity[i] <= 0)
            continue;
        painter.setOpacity(m_opacity[i]);
        if (m_images[i].isNull()) {
            LogoFallback::paint(painter, content, ratio);
            continue;
        }
        const QSizeF fitted = QSizeF(m_images[i].size()).scaled(imageBox.size(), Qt::KeepAspectRatio);
        QImage scaled = m_images[i].scaled((fitted * ratio).toSize(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(imageBox.center().x() - fitted.width() / 2,
                                  imageBox.center().y() - fitted.height() / 2),
                          scaled);
    }
    m_cardContentOpacity = m_opacity;
}

void AnimatedLogo::paintEvent(QPaintEvent*)
{
    ensureCaches();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(QRectF(rect()).center());
    painter.setOpacity(qBound(0.0, m_opacityValue, 1.0));
    const double factor = m_scale * m_pulse;
    painter.scale(factor, factor);

    m_glowShadow.draw(painter, m_glow * UiStyle::glowOpacity);
    m_cardShadow.draw(painter, m_glow * UiStyle::cardShadowOpacity);
    painter.drawPixmap(cardRect().topLeft(), m_cardContent);

    painter.save();
    painter.setClipPath(contentPath(), Qt::IntersectClip);
    const QRectF content = contentRect();
    painter.translate(content.topLeft());
    ScanLinePainter(m_scanLine).paint(painter, content.size());
    painter.restore();

    const double half = UiStyle::cardBorderWidth / 2;
    painter.setPen(QPen(borderColor(m_glow), UiStyle::cardBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cardRect().adjusted(half, half, -half, -half),
                            UiStyle::cardRadius - half, UiStyle::cardRadius - half);
}
