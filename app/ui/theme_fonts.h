#pragma once

#include "ui_style.h"

#include <QFont>
#include <QString>

// The typefaces of the text roles. The TTF files are compiled into the program when the build
// could fetch them; otherwise Qt falls back to the system font of the same name or its default.
class ThemeFonts {
public:
    // Registers the compiled-in fonts with Qt. Needs the application object; safe to call again.
    static void load();

    // True when the family was registered from the compiled-in files.
    static bool isEmbedded(const QString& family);

    // A font of `family` at `pixelSize` logical pixels with a CSS-style weight (400, 500, 600,
    // 700) and absolute letter spacing in pixels.
    static QFont font(const QString& family, int pixelSize, int weight, double letterSpacing = 0);

    static QFont mono(int pixelSize, int weight = UiStyle::regular, double letterSpacing = 0) {
        return font(QString::fromLatin1(UiStyle::monoFamily), pixelSize, weight, letterSpacing);
    }
};
