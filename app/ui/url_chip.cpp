/*
 * Sizes and draws the link chip: a framed rounded box holding an icon and the address in the
 * chip's monospace font, and opens the address when pressed. The size hint and the paint use the
 * same padding, icon size and gap, so the text fits the box the hint asks for. The icon pixmap is
 * built on first paint and kept until the widget's pixel ratio changes.
 */
#include "url_chip.h"

#include "theme_fonts.h"
#include "ui_style.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <QUrl>

#include <cmath>

UrlChip::UrlChip(QString url, Glyph::Kind icon, QWidget* parent)
    : PressArea(parent)
    , m_url(std::move(url))
    , m_icon(icon)
    , m_font(ThemeFonts::mono(UiStyle::chipFontPx, UiStyle::regular, UiStyle::chipLetterSpacing)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_url);
    // The service's answer and any failure are not ours to show.
    connect(this, &PressArea::pressed, this, [this] { QDesktopServices::openUrl(QUrl(m_url)); });
}

// Width is padding, icon, gap and the text's advance; height is the taller of icon and text line.
// Both are rounded up before padding, so an advance of 120.3 px counts as 121.
QSize UrlChip::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    const double content =
        UiStyle::chipIconPx + UiStyle::chipIconGap + metrics.horizontalAdvance(m_url);
    const double height = qMax<double>(UiStyle::chipIconPx, metrics.height());
    return QSize(int(std::ceil(content)) + 2 * UiStyle::chipPadX,
                 int(std::ceil(height)) + 2 * UiStyle::chipPadY);
}

void UrlChip::paintEvent(QPaintEvent*) {
    const QColor foreground = QColor::fromRgba(UiStyle::chipForeground);
    // Rebuilt when the widget's device pixel ratio differs from the cached pixmap's, so the icon
    // stays sharp on a screen with another density.
    if (m_iconPixmap.isNull() || m_iconPixmap.devicePixelRatio() != devicePixelRatioF())
        m_iconPixmap = Glyph::pixmap(m_icon, UiStyle::chipIconPx, foreground, devicePixelRatioF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(UiStyle::faintCyanBorder), UiStyle::chipBorderWidth));
    painter.setBrush(QColor::fromRgba(UiStyle::surfaceFill));
    // The border's stroke lies inside the box.
    const double half = UiStyle::chipBorderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), UiStyle::chipRadius,
                            UiStyle::chipRadius);
    const QRectF inner = QRectF(rect()).adjusted(UiStyle::chipPadX, UiStyle::chipPadY,
                                                 -UiStyle::chipPadX, -UiStyle::chipPadY);
    // The icon is centred vertically in the padded area, level with the vertically centred text.
    painter.drawPixmap(QPointF(inner.left(), inner.center().y() - UiStyle::chipIconPx / 2.0),
                       m_iconPixmap);
    painter.setFont(m_font);
    painter.setPen(foreground);
    painter.drawText(inner.adjusted(UiStyle::chipIconPx + UiStyle::chipIconGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, m_url);
}
