#include "qt_engine_view.h"

#include <QEvent>

QtEngineView::QtEngineView(std::function<void()> frameDrawn)
    : m_frameDrawn(std::move(frameDrawn)) {
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlags(Qt::FramelessWindowHint);
}

bool QtEngineView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A top-level widget repaints and flushes its backing store while handling UpdateRequest:
    // once that returns, the frame is on screen.
    if (event->type() == QEvent::UpdateRequest && m_frameDrawn)
        m_frameDrawn();
    return handled;
}
