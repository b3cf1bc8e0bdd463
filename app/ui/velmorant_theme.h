#pragma once

#include "theme_types.h"
#include "ui_style.h"

#include <QColor>
#include <QList>

class PageBody;
class QWidget;

// The program's palette and everything built from it: colour scheme, text roles, input look,
// dialog look and the screen background, all assembled from the values in UiStyle. An immutable
// value; build a new one where needed.
class VelmorantTheme {
public:
    VelmorantTheme();

    const QColor backgroundShade1 = QColor::fromRgba(UiStyle::backgroundShades[0]);
    const QColor backgroundShade2 = QColor::fromRgba(UiStyle::backgroundShades[1]);
    const QColor backgroundShade3 = QColor::fromRgba(UiStyle::backgroundShades[2]);
    const QColor backgroundShade4 = QColor::fromRgba(UiStyle::backgroundShades[3]);
    const Swatch blackSwatch;
    const QList<QColor> accentPalette;
    const Swatch cyanSwatch;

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
