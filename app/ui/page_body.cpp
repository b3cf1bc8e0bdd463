/*
 * Paints a vertical gradient behind one content widget, which is laid out inside an equal margin
 * on every side. The gradient is rendered into a pixmap at device resolution and rebuilt after a
 * resize or a change of pixel ratio. Each paint copies only the exposed part.
 */
#include "page_body.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

PageBody::PageBody(QList<QColor> stops, int margin, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_stops(std::move(stops))
    , m_content(content) {
    // The widget paints its whole area opaquely, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void PageBody::resizeEvent(QResizeEvent* event) {
    // Dropping the cache makes the next paint render the gradient at the new size.
    m_cache = QPixmap();
    QWidget::resizeEvent(event);
}

void PageBody::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (m_cache.isNull() || m_cache.size() != (size() * ratio)) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cachePainter(&m_cache);
        QLinearGradient gradient(width() / 2.0, 0, width() / 2.0, height());
        for (int i = 0; i < m_stops.size(); ++i)
            gradient.setColorAt(m_stops.size() == 1 ? 0.0 : double(i) / (m_stops.size() - 1),
                                m_stops.at(i));
        cachePainter.fillRect(rect(), gradient);
    }
    QPainter painter(this);
    // The source rect is the exposed rect scaled by the ratio, because the pixmap holds device
    // pixels. At ratio 2, an exposed 10x10 area at (5,5) copies 20x20 from (10,10).
    painter.drawPixmap(
        event->rect(), m_cache,
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}
