#pragma once

#include <QSizeF>

class QPainter;

// The scan line: a 28 px band of soft cyan light across a canvas, its centre at
// height * (position + 1) / 2, so -1.0 is the top edge and 1.0 the bottom edge.
class ScanLinePainter {
public:
    explicit ScanLinePainter(double position)
        : m_position(position) {}

    double position() const { return m_position; }
    // The band's centre on a canvas of `height`.
    double centre(double height) const { return height * (m_position + 1.0) / 2.0; }
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const ScanLinePainter& old) const { return old.m_position != m_position; }

private:
    double m_position;
};
