/*
 * Paints the progress bar: the percentage text right-aligned above a rounded track, a gradient
 * fill whose width follows the progress, a blurred cyan glow behind the fill, and a white
 * highlight at the fill's head while the progress is inside the shimmer range. setProgress
 * repaints the whole widget, while setShimmer repaints only the head rectangle. The glow is
 * rendered again only when the fill width changes or the widget is resized. fillRect and
 * shimmerRect are both derived from barRect.
 */
#include "cyber_progress_bar.h"

#include "theme_fonts.h"
#include "ui_style.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

CyberProgressBar::CyberProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_font(ThemeFonts::mono(UiStyle::barPercentFontPx, UiStyle::barPercentWeight,
                              UiStyle::barPercentLetterSpacing))
    , m_text(percentText(0.0))
    , m_textHeight(QFontMetrics(m_font).height()) {
    // The height is fixed; the width grows up to the column width plus the side overflow on both
    // sides.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMaximumWidth(UiStyle::columnMaxWidth + 2 * UiStyle::barOverflowSide);
    // The bar is display only, so clicks pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString CyberProgressBar::percentText(double progress) {
    // trunc cuts toward zero, so 0.29 × 100 = 28.999… gives "28%", and 0.999 gives "99%".
    return QString::number(static_cast<long long>(std::trunc(progress * 100))) + QLatin1Char('%');
}

bool CyberProgressBar::shimmerShows(double progress) {
    // Both bounds are strict, so at exactly shimmerFrom or shimmerTo no shimmer shows.
    return progress > UiStyle::shimmerFrom && progress < UiStyle::shimmerTo;
}

void CyberProgressBar::setProgress(double progress) {
    // The comparison is exact, so only an identical value skips the text rebuild and the repaint.
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_text = percentText(progress);
    update();
}

void CyberProgressBar::setShimmer(double shimmer) {
    m_shimmer = shimmer;
    // Only the head of the bar changes with the shimmer.
    if (shimmerShows(m_progress))
        update(shimmerRect().toAlignedRect());
}

QSize CyberProgressBar::sizeHint() const {
    const int textHeight = QFontMetrics(m_font).height();
    // The height is one text line, the gap, the bar and the glow's overflow below it.
    return {UiStyle::columnMaxWidth + 2 * UiStyle::barOverflowSide,
            textHeight + UiStyle::barPercentGap + UiStyle::barHeight + UiStyle::barOverflowBelow};
}

QSize CyberProgressBar::minimumSizeHint() const {
    // The minimum keeps barMinWidth of bar between the two side overflows.
    return {2 * UiStyle::barOverflowSide + UiStyle::barMinWidth, sizeHint().height()};
}

QRectF CyberProgressBar::barRect() const {
    // The bar starts below the text line and the gap, is inset by the side overflow, and narrows
    // with the widget.
    return QRectF(UiStyle::barOverflowSide, m_textHeight + UiStyle::barPercentGap,
                  width() - 2 * UiStyle::barOverflowSide, UiStyle::barHeight);
}

QRectF CyberProgressBar::fillRect() const {
    const QRectF bar = barRect();
    // The progress is clamped to [0,1], so out-of-range values neither overrun the track nor give
    // a negative width.
    return QRectF(bar.left(), bar.top(), qBound(0.0, m_progress, 1.0) * bar.width(), bar.height());
}

QRectF CyberProgressBar::shimmerRect() const {
    const QRectF fill = fillRect();
    const double w = fill.width() * UiStyle::shimmerWidthShare;
    // The head is the rightmost share of the fill, so it scales with the fill and is empty at zero
    // progress.
    return QRectF(fill.right() - w, fill.top(), w, fill.height());
}

void CyberProgressBar::resizeEvent(QResizeEvent* event) {
    // -1 matches no real width, which forces the glow to be rendered again on the next paint.
    m_glowWidth = -1;
    QWidget::resizeEvent(event);
}

void CyberProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();

    m_textCache.draw(painter, QRect(int(bar.left()), 0, int(bar.width()), m_textHeight),
                     Qt::AlignRight | Qt::AlignVCenter, m_text, m_font,
                     QColor::fromRgba(UiStyle::accentCyan));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(UiStyle::progressTrack));
    painter.drawRoundedRect(bar, UiStyle::barRadius, UiStyle::barRadius);

    const QRectF fill = fillRect();
    // At zero progress only the text and the track are drawn.
    if (fill.width() <= 0)
        return;
    // The fill's left and top do not change, so its width alone decides whether the cached glow
    // still fits.
    if (m_glowWidth != fill.width()) {
        QPainterPath shape;
        shape.addRoundedRect(fill, UiStyle::barRadius, UiStyle::barRadius);
        m_glow = BlurredShadow::render(shape, QColor::fromRgba(UiStyle::accentCyan),
                                       UiStyle::barGlowBlur, 0, devicePixelRatioF());
        m_glowWidth = fill.width();
    }
    m_glow.draw(painter, UiStyle::barGlowOpacity);

    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    // Above the threshold a third colour stop is added: from→to up to the midpoint, then to→end.
    // Otherwise from→to spans the whole fill.
    const bool threeColours = m_progress > UiStyle::barThreeColourAbove;
    gradient.setColorAt(0.0, QColor::fromRgba(UiStyle::barFillFrom));
    gradient.setColorAt(threeColours ? 0.5 : 1.0, QColor::fromRgba(UiStyle::barFillTo));
    if (threeColours)
        gradient.setColorAt(1.0, QColor::fromRgba(UiStyle::barFillEnd));
    painter.setBrush(gradient);
    painter.drawRoundedRect(fill, UiStyle::barRadius, UiStyle::barRadius);

    if (shimmerShows(m_progress)) {
        const QRectF head = shimmerRect();
        QLinearGradient light(head.topLeft(), head.topRight());
        QColor white = QColor::fromRgba(UiStyle::white);
        // The ends are transparent and the middle takes m_shimmer × peak opacity, clamped to
        // [0,1], giving a band of light that peaks at the centre.
        white.setAlphaF(0.0);
        light.setColorAt(0.0, white);
        light.setColorAt(1.0, white);
        white.setAlphaF(float(qBound(0.0, m_shimmer * UiStyle::shimmerPeakOpacity, 1.0)));
        light.setColorAt(0.5, white);
        painter.setBrush(light);
        painter.drawRoundedRect(head, UiStyle::barRadius, UiStyle::barRadius);
    }
}
