#pragma once

#include "blurred_shadow.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <vector>

// The logo block: glow disc and card (image, scan line, border), faded, zoomed and pulsing. The
// block is 320 x 260 before scaling; the widget reaches UiStyle's logo overflow beyond it on every
// side so that the glow shows, and the screen places it over the block's slot in the column.
class AnimatedLogo : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedLogo(QStringList logoAssets, QWidget* parent = nullptr);
    ~AnimatedLogo() override;

    // The asset path of a logo key ("assets/images/...").
    static QString assetPath(const QString& key);
    static QStringList defaultAssets();

    void setValues(double opacity, double scale, double pulse, double glow, double scanLine);
    void setLogoIndex(int index);
    int logoIndex() const { return m_logoIndex; }
    // Opacity of image entry `i` right now (cross-fades over 800 ms when the index changes).
    double entryOpacity(int i) const;
    // True when entry `i` could not be loaded and shows the fallback.
    bool entryIsFallback(int i);

    // The card's border colour at `glow`.
    static QColor borderColor(double glow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The card drawn at one scale, ready to be copied without a transform: its fill and images,
    // and its border at full strength (blended by the glow each frame).
    struct ScaledCard {
        QPixmap content;
        QPixmap border;
        QPointF origin;
    };

    void ensureCaches();
    QRect drawnBounds() const;
    void renderContent(QPainter& painter) const;
    const ScaledCard& scaledCard(int step);

    QStringList m_assets;
    // The images, decoded when first shown and reduced at once to about their shown size (drawing
    // a large image straight down to a small one with bilinear filtering would alias). An entry
    // that cannot be decoded stays null and shows the fallback.
    std::vector<QImage> m_fitted;
    qreal m_fittedRatio = 0;
    void decodeImages(qreal ratio);
    std::vector<double> m_opacity;
    std::vector<std::unique_ptr<QVariantAnimation>> m_fades;
    int m_logoIndex = 0;
    double m_opacityValue = 0, m_scale = 1, m_pulse = 1, m_glow = 0, m_scanLine = -1;

    qreal m_cacheRatio = 0;
    QRect m_lastBounds;
    // Both shadows are cyan and scale with the glow, so one layer drawn at opacity `glow` holds
    // them: the disc's at 0.18 and the card's at 0.12.
    QImage m_glowLayer;
    QPointF m_glowOrigin;
    // The glow layer per coarse scale step (it is soft, so 1/200 steps do not show).
    struct ScaledGlow {
        QPixmap pixmap;
        QPointF origin;
    };
    QHash<int, ScaledGlow> m_scaledGlow;
    QList<int> m_scaledGlowOrder;
    const ScaledGlow& scaledGlow(int step);
    QHash<int, ScaledCard> m_scaled;
    QList<int> m_scaledOrder;
    std::vector<double> m_cardContentOpacity;
};
