#include "logo_fallback.h"

#include "glyph.h"
#include "theme_fonts.h"
#include "ui_style.h"

#include <QFontMetricsF>
#include <QPainter>

void LogoFallback::paint(QPainter& painter, const QRectF& box, qreal devicePixelRatio) {
    const QColor cyan = QColor::fromRgba(UiStyle::accentCyan);
    painter.fillRect(box, QColor::fromRgba(UiStyle::cardFill));
    const QFont font = ThemeFonts::font(QStringLiteral("Roboto"), UiStyle::fallbackFontPx,
                                        UiStyle::fallbackWeight, UiStyle::fallbackLetterSpacing);
    const QFontMetricsF metrics(font);
    const QString name = QStringLiteral("Pelvoro");
    const double columnHeight = UiStyle::fallbackGlyphPx + UiStyle::fallbackGap + metrics.height();
    const double top = box.center().y() - columnHeight / 2;
    const QPixmap glyph =
        Glyph::pixmap(Glyph::Kind::RobotArm, UiStyle::fallbackGlyphPx, cyan, devicePixelRatio);
    painter.drawPixmap(QPointF(box.center().x() - UiStyle::fallbackGlyphPx / 2.0, top), glyph);
    painter.setFont(font);
    painter.setPen(cyan);
    painter.drawText(QRectF(box.left(), top + UiStyle::fallbackGlyphPx + UiStyle::fallbackGap,
                            box.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, name);
}
