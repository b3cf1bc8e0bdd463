#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QPainter;

// A text drawn once into a pixmap and copied on every later paint until it changes. The views
// under the animated logo are repainted with it on every frame; laying their text out anew each
// time would cost more than the animation itself.
class TextPixmap {
public:
    // Draws `text` into `rect` of `painter` with `flags` (as QPainter::drawText).
    void draw(QPainter& painter, const QRect& rect, int flags, const QString& text,
              const QFont& font, const QColor& color);

private:
    QPixmap m_pixmap;
    QString m_text;
    QSize m_size;
    int m_flags = 0;
    QFont m_font;
    QColor m_color;
};
