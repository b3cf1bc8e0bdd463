/*
 * Builds the program's theme values from the constants in UiStyle. Three colour collections are
 * made once in the constructor; the scheme, text, input and dialog looks are assembled from them
 * and from UiStyle on each call. Every text role is white, in the sans family except the large
 * display role, and bold except the body roles. The input and dialog looks take their text styles
 * from textTheme, so changing a role there changes them too. getBody hands the four background
 * shades to a new PageBody.
 */
#include "velmorant_theme.h"

#include "page_body.h"

#include <iterator>

namespace {
// Every text style starts white; a look that needs another colour sets it on its copy afterwards.
TextStyle style(const char* family, int size, int weight) {
    return TextStyle{QString::fromLatin1(family), size, weight, QColor::fromRgba(UiStyle::white)};
}

TextStyle sans(int size, int weight) {
    return style(UiStyle::sansFamily, size, weight);
}

QColor color(QRgb rgba) {
    return QColor::fromRgba(rgba);
}

OutlineBorder outline(QRgb rgba, double width) {
    return {color(rgba), width};
}
} // namespace

VelmorantTheme::VelmorantTheme()
    : blackSwatch(makeBlackSwatch())
    , accentPalette(makeAccentPalette())
    , cyanSwatch(makeCyanSwatch()) {}

// Shade 50 gets the first alpha; shades 100 through 100 times blackSwatchLastStep get an alpha
// growing linearly, so shade 300 gets three alpha steps. The primary is shade 50.
Swatch VelmorantTheme::makeBlackSwatch() {
    Swatch swatch;
    swatch.shades.insert(
        50, color(UiColors::withAlpha(UiStyle::black, UiStyle::blackSwatchFirstAlpha)));
    for (int k = 1; k <= UiStyle::blackSwatchLastStep; ++k)
        swatch.shades.insert(
            100 * k, color(UiColors::withAlpha(UiStyle::black, UiStyle::blackSwatchAlphaStep * k)));
    swatch.primary = swatch.shades.value(50);
    return swatch;
}

Swatch VelmorantTheme::makeCyanSwatch() {
    Swatch swatch;
    const int shades = int(std::size(UiStyle::cyanSwatchAlphas));
    // Index 0 becomes key 50 and index i becomes key 100·i, so a four-entry alpha table gives keys
    // 50, 100, 200 and 300; cyanSwatchPrimaryShade should be one of these keys.
    for (int i = 0; i < shades; ++i)
        swatch.shades.insert(
            i == 0 ? 50 : 100 * i,
            color(UiColors::withAlpha(UiStyle::themeCyan, UiStyle::cyanSwatchAlphas[i])));
    swatch.primary = swatch.shades.value(UiStyle::cyanSwatchPrimaryShade);
    return swatch;
}

// Keeps the order of UiStyle::accentPalette, so primaryAccentIndex in colorScheme picks by that
// order.
QList<QColor> VelmorantTheme::makeAccentPalette() {
    QList<QColor> palette;
    palette.reserve(qsizetype(std::size(UiStyle::accentPalette)));
    for (QRgb c : UiStyle::accentPalette)
        palette.append(color(c));
    return palette;
}

ColorScheme VelmorantTheme::colorScheme() const {
    ColorScheme scheme;
    scheme.light = true;
    // at() requires primaryAccentIndex to lie within the palette's size.
    scheme.primary = accentPalette.at(UiStyle::primaryAccentIndex);
    scheme.onPrimary = color(UiStyle::white);
    scheme.secondary = color(UiStyle::schemeSecondary);
    scheme.onSecondary = color(UiStyle::black);
    scheme.error = color(UiStyle::schemeError);
    scheme.onError = color(UiStyle::white);
    // The surface follows cyanSwatchPrimaryShade through the cyan swatch built in the constructor.
    scheme.surface = cyanSwatch.primary;
    scheme.onSurface = color(UiStyle::black);
    scheme.background = color(UiStyle::white);
    scheme.onBackground = color(UiStyle::black);
    return scheme;
}

TextTheme VelmorantTheme::textTheme() const {
    using S = UiStyle;
    TextTheme t;
    t.displayLarge = style(S::displayFamily, S::displayLargePx, S::bold);
    t.displayMedium = sans(S::displayMediumPx, S::bold);
    t.displaySmall = sans(S::displaySmallPx, S::bold);
    t.headlineLarge = sans(S::headlineLargePx, S::bold);
    t.headlineMedium = sans(S::headlineMediumPx, S::bold);
    t.headlineSmall = sans(S::headlineSmallPx, S::bold);
    t.titleLarge = sans(S::titleLargePx, S::bold);
    t.titleMedium = sans(S::titleMediumPx, S::bold);
    t.titleSmall = sans(S::titleSmallPx, S::bold);
    t.bodyLarge = sans(S::bodyLargePx, S::regular);
    t.bodyMedium = sans(S::bodyMediumPx, S::regular);
    t.bodySmall = sans(S::bodySmallPx, S::regular);
    t.labelLarge = sans(S::labelLargePx, S::bold);
    t.labelMedium = sans(S::labelMediumPx, S::bold);
    t.labelSmall = sans(S::labelSmallPx, S::bold);
    return t;
}

InputDecorationTheme VelmorantTheme::inputDecorationTheme() const {
    using S = UiStyle;
    // A fresh copy of the text roles; the input look copies styles out of it rather than referring
    // to them.
    const TextTheme text = textTheme();
    const QColor white = color(S::white);
    InputDecorationTheme d;
    d.labelStyle = text.labelLarge;
    d.helperStyle = text.bodySmall;
    d.hintStyle = text.bodySmall;
    d.errorStyle = text.labelMedium;
    d.errorStyle.color = white;
    d.affixStyle = text.bodyMedium;
    d.helperMaxLines = S::inputMaxLines;
    d.errorMaxLines = S::inputMaxLines;
    d.labelAlwaysFloats = true;
    d.labelCentred = true;
    d.dense = true;
    d.contentPadding = S::inputPadding;
    d.iconColor = white;
    d.fillColor = white;
    d.focusColor = white;
    d.hoverColor = white;
    d.cornerRadius = S::inputRadius;
    // Normal and enabled are the same outline; focused states use the thicker focus width, and
    // error states change the colour.
    d.normal = outline(S::white, S::inputBorder);
    d.enabled = outline(S::white, S::inputBorder);
    d.focused = outline(S::inputFocused, S::inputFocusedBorder);
    d.disabled = outline(S::inputDisabled, S::inputBorder);
    d.error = outline(S::inputError, S::inputBorder);
    d.focusedError = outline(S::inputFocusedError, S::inputFocusedBorder);
    return d;
}

DialogTheme VelmorantTheme::dialogTheme() const {
    const TextTheme text = textTheme();
    DialogTheme d;
    d.background = color(UiStyle::dialogBackground);
    d.elevation = UiStyle::dialogElevation;
    d.cornerRadius = UiStyle::dialogRadius;
    d.borderColor = color(UiStyle::faintCyanBorder);
    d.borderWidth = UiStyle::dialogBorderWidth;
    d.iconColor = color(UiStyle::iconColor);
    // The dialog's title and content use the small title and small body roles.
    d.titleStyle = text.titleSmall;
    d.contentStyle = text.bodySmall;
    d.actionsPadding = UiStyle::dialogActionsPadding;
    return d;
}

// The order matters: PageBody takes these as the gradient stops from top to bottom.
QList<QColor> VelmorantTheme::backgroundStops() const {
    return {backgroundShade1, backgroundShade2, backgroundShade3, backgroundShade4};
}

// Builds a new PageBody on each call, with the current stops and UiStyle::bodyMargin.
PageBody* VelmorantTheme::getBody(QWidget* content) const {
    return new PageBody(backgroundStops(), UiStyle::bodyMargin, content);
}
