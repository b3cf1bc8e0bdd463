#include "velmorant_theme.h"

#include "page_body.h"

namespace {
TextStyle style(const char* family, int size, int weight) {
    return TextStyle{QString::fromLatin1(family), size, weight, QColor(Qt::white)};
}
constexpr int regular = 400;
constexpr int bold = 700;
} // namespace

VelmorantTheme::VelmorantTheme()
    : blackSwatch(makeBlackSwatch())
    , accentPalette(makeAccentPalette())
    , cyanSwatch(makeCyanSwatch()) {}

Swatch VelmorantTheme::makeBlackSwatch() {
    Swatch swatch;
    swatch.shades.insert(50, QColor::fromRgba(0x05000000u));
    for (int k = 1; k <= 14; ++k)
        swatch.shades.insert(100 * k, QColor::fromRgba(QRgb(0x10u * k) << 24));
    swatch.primary = swatch.shades.value(50);
    return swatch;
}

Swatch VelmorantTheme::makeCyanSwatch() {
    static constexpr int alphas[] = {0x05, 0x22, 0x44, 0x66, 0x88, 0xAA, 0xBB, 0xDD, 0xEE, 0xFF};
    Swatch swatch;
    for (int i = 0; i < 10; ++i)
        swatch.shades.insert(i == 0 ? 50 : 100 * i,
                             QColor::fromRgba(QRgb(alphas[i]) << 24 | 0x00BCD4u));
    swatch.primary = swatch.shades.value(500);
    return swatch;
}

QList<QColor> VelmorantTheme::makeAccentPalette() {
    static constexpr QRgb colours[] = {
        0xFFC62828, 0xFF6A1B9A, 0xFF4527A0, 0xFF1565C0, 0xFF0277BD, 0xFF00695C, 0xFF2E7D32,
        0xFF9E9D24, 0xFFF9A825, 0xFFEF6C00, 0xFFD84315, 0xFF4E342E, 0xFF37474F, 0xFFAD1457,
        0xFF283593, 0xFF00838F, 0xFF558B2F, 0xFFFF8F00, 0xFF4E342E,
    };
    QList<QColor> palette;
    for (QRgb c : colours)
        palette.append(QColor::fromRgba(c));
    return palette;
}

ColorScheme VelmorantTheme::colorScheme() const {
    ColorScheme scheme;
    scheme.light = true;
    scheme.primary = accentPalette.at(13);
    scheme.onPrimary = QColor::fromRgba(0xFFFFFFFFu);
    scheme.secondary = QColor::fromRgba(0xFF4CAF50u);
    scheme.onSecondary = QColor::fromRgba(0xFF000000u);
    scheme.error = QColor::fromRgba(0xFFB00020u);
    scheme.onError = QColor::fromRgba(0xFFFFFFFFu);
    scheme.surface = cyanSwatch.primary;
    scheme.onSurface = QColor::fromRgba(0xFF000000u);
    scheme.background = QColor::fromRgba(0xFFFFFFFFu);
    scheme.onBackground = QColor::fromRgba(0xFF000000u);
    return scheme;
}

TextTheme VelmorantTheme::textTheme() const {
    TextTheme t;
    t.displayLarge = style("MuseoModerno", 23, bold);
    t.displayMedium = style("Roboto", 21, bold);
    t.displaySmall = style("Roboto", 19, bold);
    t.headlineLarge = style("Roboto", 22, bold);
    t.headlineMedium = style("Roboto", 21, bold);
    t.headlineSmall = style("Roboto", 20, bold);
    t.titleLarge = style("Roboto", 20, bold);
    t.titleMedium = style("Roboto", 19, bold);
    t.titleSmall = style("Roboto", 18, bold);
    t.bodyLarge = style("Roboto", 18, regular);
    t.bodyMedium = style("Roboto", 16, regular);
    t.bodySmall = style("Roboto", 14, regular);
    t.labelLarge = style("Roboto", 18, bold);
    t.labelMedium = style("Roboto", 17, bold);
    t.labelSmall = style("Roboto", 15, bold);
    return t;
}

InputDecorationTheme VelmorantTheme::inputDecorationTheme() const {
    const TextTheme text = textTheme();
    const QColor white = QColor::fromRgba(0xFFFFFFFFu);
    InputDecorationTheme d;
    d.labelStyle = text.labelLarge;
    d.helperStyle = text.bodySmall;
    d.hintStyle = text.bodySmall;
    d.errorStyle = text.labelMedium;
    d.errorStyle.color = white;
    d.affixStyle = text.bodyMedium;
    d.iconColor = white;
    d.fillColor = white;
    d.focusColor = white;
    d.hoverColor = white;
    d.normal = {white, 1.0};
    d.enabled = {white, 1.0};
    d.focused = {QColor::fromRgba(0xFF18FFFFu), 2.0};
    d.disabled = {QColor::fromRgba(0xFF9E9E9Eu), 1.0};
    d.error = {QColor::fromRgba(0xFFD50000u), 1.0};
    d.focusedError = {QColor::fromRgba(0xFFF44336u), 2.0};
    return d;
}

DialogTheme VelmorantTheme::dialogTheme() const {
    const TextTheme text = textTheme();
    DialogTheme d;
    d.background = QColor::fromRgba(0xFF1B1F2Bu);
    d.borderColor = QColor::fromRgba(0x2E00E5FFu);
    d.iconColor = QColor::fromRgba(0xFFFFFFFFu);
    d.titleStyle = text.titleSmall;
    d.contentStyle = text.bodySmall;
    return d;
}

QList<QColor> VelmorantTheme::backgroundStops() const {
    return {backgroundShade1, backgroundShade2, backgroundShade3, backgroundShade4};
}

PageBody* VelmorantTheme::getBody(QWidget* content) const {
    return new PageBody(backgroundStops(), bodyMargin, content);
}
