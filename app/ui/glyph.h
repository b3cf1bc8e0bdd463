#pragma once

#include <QColor>
#include <QPixmap>

// The outline glyphs of the screen. They come from the icon images compiled into the program when
// the build could fetch them; otherwise a simple drawn outline of the same meaning stands in.
class Glyph {
public:
    enum class Kind { Globe, RobotArm, FolderOpen, Error };

    // The glyph as a square pixmap of `size` logical pixels, tinted with `color`.
    static QPixmap pixmap(Kind kind, int size, const QColor& color, qreal devicePixelRatio);

    // True when the icon file for `kind` is compiled in.
    static bool hasIconFile(Kind kind);

private:
    static void drawFallback(Kind kind, QPainter& painter, double size);
};
