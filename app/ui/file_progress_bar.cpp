/*
 * Draws a per-file progress widget: a percentage label above a thin rounded bar whose filled part
 * grows with the progress. setProgress stores the value, rebuilds the label and schedules a
 * repaint. paintEvent draws the label through a TextPixmap cache into the area above the bar, then
 * the track, then the fill from fillRect.
 */
#include "file_progress_bar.h"

#include "theme_fonts.h"
#include "ui_style.h"
#include "ui_texts.h"

#include <QFontMetrics>
#include <QPainter>

FileProgressBar::FileProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_font(ThemeFonts::mono(UiStyle::fileLabelFontPx))
    , m_text(labelText(0.0)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to whatever lies beneath; the widget takes no input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString FileProgressBar::labelText(double progress) {
    // Progress is a fraction: 0.1234 becomes 12.34, with two decimals and a percent sign. Values
    // outside 0..1 are printed as they are.
    return UiTexts::fileProgressPrefix() + QString::number(progress * 100, 'f', 2) +
           QLatin1Char('%');
}

void FileProgressBar::setProgress(double progress) {
    // Exact comparison skips the relabel and repaint when the same value is reported again.
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_text = labelText(progress);
    update();
}

QSize FileProgressBar::sizeHint() const {
    const QFontMetrics metrics(m_font);
    // Width is the label's advance, so a longer label widens the hint; height stacks the label
    // line, the gap and the bar.
    return {metrics.horizontalAdvance(m_text),
            metrics.height() + UiStyle::fileLabelGap + UiStyle::fileBarHeight};
}

QSize FileProgressBar::minimumSizeHint() const {
    // Width may shrink to zero, so the layout can narrow the widget; the height stays that of
    // label, gap and bar.
    return {0, sizeHint().height()};
}

QRectF FileProgressBar::barRect() const {
    return QRectF(0, height() - UiStyle::fileBarHeight, width(), UiStyle::fileBarHeight);
}

QRectF FileProgressBar::fillRect() const {
    const QRectF bar = barRect();
    // The fill is clamped: below 0 gives no fill, above 1 a full bar. For example, 0.25 on a 400
    // px bar gives 100 px.
    return QRectF(bar.topLeft(), QSizeF(qBound(0.0, m_progress, 1.0) * bar.width(), bar.height()));
}

void FileProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The label box ends where the gap above the bar begins, and the text is centred vertically in
    // it.
    m_textCache.draw(
        painter, QRect(0, 0, width(), height() - UiStyle::fileLabelGap - UiStyle::fileBarHeight),
        Qt::AlignLeft | Qt::AlignVCenter, m_text, m_font,
        QColor::fromRgba(UiStyle::fileLabelColor));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(UiStyle::fileBarTrack));
    painter.drawRoundedRect(barRect(), UiStyle::fileBarRadius, UiStyle::fileBarRadius);
    const QRectF fill = fillRect();
    // At zero progress only the track is drawn.
    if (fill.width() > 0) {
        painter.setBrush(QColor::fromRgba(UiStyle::fileBarFill));
        painter.drawRoundedRect(fill, UiStyle::fileBarRadius, UiStyle::fileBarRadius);
    }
}
