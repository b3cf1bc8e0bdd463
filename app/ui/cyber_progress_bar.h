#pragma once

#include "blurred_shadow.h"
#include "text_pixmap.h"

#include <QFont>
#include <QString>
#include <QWidget>

// The overall progress bar: the percentage (cut toward zero) above a 6 px glowing cyan bar with a
// shimmer at its head. The widget reaches a little beyond the bar on the left, right and below so
// that the fill's glow is not cut off; the layout counts that reach as part of the gap below.
class CyberProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CyberProgressBar(QWidget* parent = nullptr);

    void setProgress(double progress);
    void setShimmer(double shimmer);
    double progress() const { return m_progress; }

    // The percentage text for `progress`, e.g. "28%" for 0.29.
    static QString percentText(double progress);
    // Whether the shimmer shows at `progress`.
    static bool shimmerShows(double progress);

    // Geometry in widget coordinates.
    QRectF barRect() const;
    QRectF fillRect() const;
    QRectF shimmerRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_progress = 0.0;
    double m_shimmer = 0.0;
    QFont m_font;
    QString m_text;
    TextPixmap m_textCache;
    int m_textHeight = 0;
    BlurredShadow m_glow;
    double m_glowWidth = -1;
};
