/*
 * Shows the status line as centred, word-wrapped text whose height depends on its width. setText
 * checks whether the new text wraps to the same height before storing it, and asks for a new
 * layout only when it does not. Painting goes through a TextPixmap cache.
 */
#include "glitch_status_text.h"

#include "theme_fonts.h"
#include "ui_style.h"

#include <QFontMetrics>
#include <QPainter>

GlitchStatusText::GlitchStatusText(QWidget* parent)
    : QWidget(parent)
    , m_font(ThemeFonts::mono(UiStyle::statusFontPx, UiStyle::statusWeight,
                              UiStyle::statusLetterSpacing)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the layout give a wrapped status more lines as the column narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(UiStyle::columnMaxWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlitchStatusText::setText(const QString& text) {
    if (text == m_text)
        return;
    // Comparing wrapped heights at the current width spares a layout pass when, as with glitch
    // frames, the new text fills the same lines.
    const bool sameHeight =
        heightForWidth(width()) ==
        QFontMetrics(m_font)
            .boundingRect(QRect(0, 0, width(), unboundedHeight), textFlags, text)
            .height();
    m_text = text;
    if (!sameHeight)
        updateGeometry();
    update();
}

int GlitchStatusText::heightForWidth(int width) const {
    const QFontMetrics metrics(m_font);
    const int text =
        metrics.boundingRect(QRect(0, 0, qMax(1, width), unboundedHeight), textFlags, m_text)
            .height();
    // An empty text still reserves one line, so the widget does not collapse.
    return qMax(metrics.height(), text);
}

QSize GlitchStatusText::sizeHint() const {
    const QFontMetrics metrics(m_font);
    // The preferred width is the text on one line plus slack, capped at the column's maximum.
    const int w = qMin(UiStyle::columnMaxWidth, metrics.horizontalAdvance(m_text) + widthSlack);
    return {w, heightForWidth(w)};
}

QSize GlitchStatusText::minimumSizeHint() const {
    return {0, QFontMetrics(m_font).height()};
}

void GlitchStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_cache.draw(painter, rect(), textFlags, m_text, m_font,
                 QColor::fromRgba(UiStyle::statusColor));
}
