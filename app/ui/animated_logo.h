#pragma once

#include "blurred_shadow.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <vector>

// The logo block: glow disc and card (image, scan line, border), faded, zoomed and pulsing. The
// block is 320 x 260 before scaling; the widget reaches `overflow` beyond it on every side so that
// the glow shows, and the screen places it over the block's slot in the column.
class AnimatedLogo : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedLogo(QStringList logoAssets, QWidget* parent = nullptr);
    ~AnimatedLogo() override;

    static constexpr int overflowX = 110;
    static constexpr int overflowY = 135;

    // The asset path of a logo key ("assets/images/...").
    static QString assetPath(const QString& key);
    static QStringList defaultAssets();

    void setValues(double opacity, double scale, double pulse, double glow, double scanLine);
    void setLogoIndex(int index);
    int logoIndex() const { return m_logoIndex; }
    // Opacity of image entry `i` right now (cross-fades over 800 ms when the index changes).
    double entryOpacity(int i) const;
    // True when entry `i` could not be loaded and shows the fallback.
    bool entryIsFallback(int i) const;

    // The card's border colour at `glow`.
    static QColor borderColor(double glow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureCaches();

    QStringList m_assets;
    std::vector<QImage> m_images;
    std::vector<double> m_opacity;
    std::vector<std::unique_ptr<QVariantAnimation>> m_fades;
    int m_logoIndex = 0;
    double m_opacityValue = 0, m_scale = 1, m_pulse = 1, m_glow = 0, m_scanLine = -1;

    qreal m_cacheRatio = 0;
    BlurredShadow m_glowShadow;
    BlurredShadow m_cardShadow;
    QPixmap m_cardContent;
    std::vector<double> m_cardContentOpacity;
};
