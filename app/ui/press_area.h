#pragma once

#include <QWidget>

// A widget that can be pressed with the pointer (hand cursor) or, once reached with Tab, with
// Enter or Space. It draws no hover, press or focus highlight of its own.
class PressArea : public QWidget {
    Q_OBJECT
public:
    explicit PressArea(QWidget* parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_down = false;
};
