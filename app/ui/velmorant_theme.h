#pragma once

#include "theme_types.h"

#include <QColor>
#include <QList>

class PageBody;
class QWidget;

// The program's palette and everything built from it: colour scheme, text roles, input look,
// dialog look and the screen background. An immutable value; build a new one where needed.
class VelmorantTheme {
public:
    VelmorantTheme();

    const QColor backgroundShade1 = QColor::fromRgba(0xFF222222u);
    const QColor backgroundShade2 = QColor::fromRgba(0xFF212121u);
    const QColor backgroundShade3 = QColor::fromRgba(0xFF121212u);
    const QColor backgroundShade4 = QColor::fromRgba(0xFF111111u);
    const Swatch blackSwatch;
    const QList<QColor> accentPalette;
    const Swatch cyanSwatch;

    // The application shell's look beyond the palette.
    static constexpr QRgb canvasColor = 0xFF000000;
    static constexpr QRgb iconColor = 0xFFFFFFFF;
    static constexpr QRgb focusColor = 0xFF00BCD4;
    static constexpr QRgb progressIndicatorColor = 0xFF00E5FF;
    static constexpr QRgb progressTrackColor = 0xFF252C3D;
    static constexpr QRgb notificationBarBackground = 0xFF000000;
    static constexpr int bodyMargin = 10;

    ColorScheme colorScheme() const;
    TextTheme textTheme() const;
    InputDecorationTheme inputDecorationTheme() const;
    DialogTheme dialogTheme() const;

    // The four gradient stops of the screen background, top to bottom.
    QList<QColor> backgroundStops() const;

    // Wraps `content` in the screen background: the vertical four-stop gradient with a 10 px
    // margin on every side. The returned widget takes ownership of `content`.
    PageBody* getBody(QWidget* content) const;

    static Swatch makeBlackSwatch();
    static Swatch makeCyanSwatch();
    static QList<QColor> makeAccentPalette();
};
