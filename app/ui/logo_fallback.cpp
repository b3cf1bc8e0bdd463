/*
 * Paints a replacement for the logo image: fills the box with the surface colour, then centres a
 * column of the cyan robot-arm glyph above the fallback name in the same cyan.
 */
#include "logo_fallback.h"

#include "glyph.h"
#include "theme_fonts.h"
#include "ui_style.h"
#include "ui_texts.h"

#include <QFontMetricsF>
#include <QPainter>

void LogoFallback::paint(QPainter& painter, const QRectF& box, qreal devicePixelRatio) {
    const QColor cyan = QColor::fromRgba(UiStyle::accentCyan);
    painter.fillRect(box, QColor::fromRgba(UiStyle::surfaceFill));
    const QFont font =
        ThemeFonts::font(QString::fromLatin1(UiStyle::sansFamily), UiStyle::fallbackFontPx,
                         UiStyle::fallbackWeight, UiStyle::fallbackLetterSpacing);
    const QFontMetricsF metrics(font);
    const QString name = UiTexts::logoFallbackName();
    // The column is the glyph, the gap and one line of text, and halving it around the box centre
    // centres the group vertically. With the 64 px glyph, the 8 px gap and a 13 px line, the
    // column is 85 px tall and starts 42.5 px above the centre.
    const double columnHeight = UiStyle::fallbackGlyphPx + UiStyle::fallbackGap + metrics.height();
    const double top = box.center().y() - columnHeight / 2;
    const QPixmap glyph =
        Glyph::pixmap(Glyph::Kind::RobotArm, UiStyle::fallbackGlyphPx, cyan, devicePixelRatio);
    // The glyph's left edge sits half its size left of the box centre, which centres it
    // horizontally.
    painter.drawPixmap(QPointF(box.center().x() - UiStyle::fallbackGlyphPx / 2.0, top), glyph);
    painter.setFont(font);
    painter.setPen(cyan);
    // The name's rect spans the box width and starts just below the gap, so AlignHCenter places it
    // under the glyph.
    painter.drawText(QRectF(box.left(), top + UiStyle::fallbackGlyphPx + UiStyle::fallbackGap,
                            box.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, name);
}
