/*
 * Caches a drawn text in a pixmap and renders it again only when one of its inputs changes.
 */
#include "text_pixmap.h"

#include <QPaintDevice>
#include <QPainter>

void TextPixmap::draw(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const QFont& font, const QColor& color) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Any change of text, size, flags, font, colour or device pixel ratio renders the text anew;
    // otherwise the cached pixmap is copied.
    if (m_pixmap.isNull() || text != m_text || rect.size() != m_size || flags != m_flags ||
        font != m_font || color != m_color || m_pixmap.devicePixelRatio() != ratio) {
        m_text = text;
        m_size = rect.size();
        m_flags = flags;
        m_font = font;
        m_color = color;
        m_pixmap = QPixmap(rect.size() * ratio);
        m_pixmap.setDevicePixelRatio(ratio);
        // Filled transparent so that only the glyphs cover what lies beneath.
        m_pixmap.fill(Qt::transparent);
        QPainter cache(&m_pixmap);
        cache.setFont(font);
        cache.setPen(color);
        // The text is laid out at the origin, and drawPixmap later places it at the rect's corner.
        cache.drawText(QRect(QPoint(0, 0), rect.size()), flags, text);
    }
    painter.drawPixmap(rect.topLeft(), m_pixmap);
}
