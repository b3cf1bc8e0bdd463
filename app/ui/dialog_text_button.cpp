/*
 * A text button on PressArea. It takes its font from the theme's labelLarge style and its colour
 * from the primary colour, sizes itself to the label plus padding, and paints a pill-shaped
 * translucent layer of the primary colour while hovered or focused. Hover is tracked by hand
 * through the enter and leave events so that painting can read it.
 */
#include "dialog_text_button.h"

#include "theme_fonts.h"
#include "ui_style.h"
#include "velmorant_theme.h"

#include <QFontMetrics>
#include <QPainter>

DialogTextButton::DialogTextButton(QString label, QWidget* parent)
    : PressArea(parent)
    , m_label(std::move(label)) {
    const VelmorantTheme theme;
    const TextStyle style = theme.textTheme().labelLarge;
    m_font = ThemeFonts::font(style.family, style.pixelSize, style.weight);
    m_color = theme.colorScheme().primary;
    // The label is only painted, not held by a child widget, so it is also given as the accessible
    // name.
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DialogTextButton::sizeHint() const {
    // The width is the label's advance plus padding on both sides; the height is fixed.
    return {QFontMetrics(m_font).horizontalAdvance(m_label) + 2 * UiStyle::dialogButtonPadX,
            UiStyle::dialogButtonHeight};
}

void DialogTextButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    // The flag is changed and a repaint queued before the base handler runs, because paintEvent
    // reads the flag.
    PressArea::enterEvent(event);
}

void DialogTextButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    PressArea::leaveEvent(event);
}

void DialogTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || hasFocus()) {
        QColor layer = m_color;
        // When the button is both hovered and focused, the focus opacity wins.
        layer.setAlphaF(float(hasFocus() ? UiStyle::dialogButtonFocusOpacity
                                         : UiStyle::dialogButtonHoverOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        // A radius of half the height gives fully round ends.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}
