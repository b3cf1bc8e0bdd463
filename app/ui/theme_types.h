#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// Plain values that the theme hands out. They carry no behaviour of their own.

// A primary colour plus its shades, indexed 50, 100, 200 and on in steps of 100.
struct Swatch {
    QColor primary;
    QMap<int, QColor> shades;
};

// One text role: family, size in logical pixels, weight (400 regular, 700 bold) and colour.
struct TextStyle {
    QString family;
    int pixelSize = 14;
    int weight = 400;
    QColor color = Qt::white;
};

// The fifteen text roles.
struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

struct ColorScheme {
    bool light = true;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface,
        background, onBackground;
};

struct OutlineBorder {
    QColor color;
    double width = 1.0;
};

// The look of input fields. The screen has no input field; this is kept as data for standard
// parts that would use it.
struct InputDecorationTheme {
    TextStyle labelStyle, helperStyle, hintStyle, errorStyle, affixStyle;
    int helperMaxLines = 3;
    int errorMaxLines = 3;
    bool labelAlwaysFloats = true;
    bool labelCentred = true;
    bool dense = true;
    int contentPadding = 5;
    bool collapsed = false;
    QColor iconColor, fillColor, focusColor, hoverColor;
    bool filled = false;
    bool alignLabelWithHint = false;
    double cornerRadius = 10.0;
    OutlineBorder normal, enabled, focused, disabled, error, focusedError;
};

// The dialog look of the theme, used by the error dialog.
struct DialogTheme {
    QColor background;
    int elevation = 8;
    double cornerRadius = 12.0;
    QColor borderColor;
    double borderWidth = 1.0;
    QColor iconColor;
    TextStyle titleStyle, contentStyle;
    int actionsPadding = 20;
};
