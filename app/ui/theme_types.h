#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// Plain values that the theme hands out. They carry no behaviour and no look of their own: every
// value comes from VelmorantTheme, which takes it from UiStyle.

// A primary colour plus its shades, indexed 50, 100, 200 and on in steps of 100.
struct Swatch {
    QColor primary;
    QMap<int, QColor> shades;
};

// One text role: family, size in logical pixels, weight (400 regular, 700 bold) and colour.
struct TextStyle {
    QString family;
    int pixelSize = 0;
    int weight = 0;
    QColor color;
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
    bool light = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface,
        background, onBackground;
};

struct OutlineBorder {
    QColor color;
    double width = 0.0;
};

// The look of input fields. The screen has no input field; this is kept as data for standard
// parts that would use it.
struct InputDecorationTheme {
    TextStyle labelStyle, helperStyle, hintStyle, errorStyle, affixStyle;
    int helperMaxLines = 0;
    int errorMaxLines = 0;
    bool labelAlwaysFloats = false;
    bool labelCentred = false;
    bool dense = false;
    int contentPadding = 0;
    bool collapsed = false;
    QColor iconColor, fillColor, focusColor, hoverColor;
    bool filled = false;
    bool alignLabelWithHint = false;
    double cornerRadius = 0.0;
    OutlineBorder normal, enabled, focused, disabled, error, focusedError;
};

// The dialog look of the theme, used by the error dialog.
struct DialogTheme {
    QColor background;
    int elevation = 0;
    double cornerRadius = 0.0;
    QColor borderColor;
    double borderWidth = 0.0;
    QColor iconColor;
    TextStyle titleStyle, contentStyle;
    int actionsPadding = 0;
};
