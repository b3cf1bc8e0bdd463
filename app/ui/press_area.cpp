/*
 * Turns a left click, or Enter, Return or Space, into a single pressed signal.
 */
#include "press_area.h"

#include <QKeyEvent>
#include <QMouseEvent>

PressArea::PressArea(QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PressArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The press is remembered, so a release counts only if the press started here.
        m_down = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PressArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_down) {
        m_down = false;
        event->accept();
        // Releasing outside the widget cancels the press: the flag is cleared but no signal is
        // sent.
        if (rect().contains(event->position().toPoint()))
            emit pressed();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PressArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Auto-repeat from a held key is accepted without emitting, so holding the key presses
        // once.
        if (!event->isAutoRepeat())
            emit pressed();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
