#pragma once

#include <QRgb>

namespace UiColors {
// `rgb` (its alpha ignored) at `alpha`: the look's way of writing a colour that is another one at
// a lower alpha.
constexpr QRgb withAlpha(QRgb rgb, int alpha) {
    return QRgb(alpha) << 24 | (rgb & 0x00FFFFFFu);
}
} // namespace UiColors

// The look of the window in one place: every colour, size, duration, easing and typeface of the
// theme, the home screen and its views. VelmorantTheme assembles the theme's structures from
// these; the views read them directly. Sizes are logical pixels, durations milliseconds, colours
// 0xAARRGGBB. A colour that is another at a lower alpha is written as such.
struct UiStyle {
    // A cubic Bézier easing through (0,0), (x1,y1), (x2,y2), (1,1).
    struct Bezier {
        double x1, y1, x2, y2;
    };
    static constexpr Bezier easeOutCubic{0.215, 0.61, 0.355, 1.0};
    static constexpr Bezier easeOutBack{0.175, 0.885, 0.32, 1.275};
    static constexpr Bezier easeInOut{0.42, 0.0, 0.58, 1.0};

    // Typefaces and weights (CSS-style).
    static constexpr const char* sansFamily = "Roboto";
    static constexpr const char* monoFamily = "Roboto Mono";
    static constexpr const char* displayFamily = "MuseoModerno";
    static constexpr int regular = 400;
    static constexpr int medium = 500;
    static constexpr int semiBold = 600;
    static constexpr int bold = 700;

    // Base colours.
    static constexpr QRgb black = 0xFF000000;
    static constexpr QRgb white = 0xFFFFFFFF;
    // The screen's accent: text, glyphs, glows and borders.
    static constexpr QRgb accentCyan = 0xFF00E5FF;
    // The faint cyan border of the link chip and the dialog.
    static constexpr QRgb faintCyanBorder = UiColors::withAlpha(accentCyan, 0x2E);
    // The fill of the logo card, the logo fallback and the link chip.
    static constexpr QRgb surfaceFill = 0xFF13161E;
    // The track of a progress bar.
    static constexpr QRgb progressTrack = 0xFF252C3D;

    // Theme palette.
    static constexpr QRgb backgroundShades[] = {0xFF222222, 0xFF212121, 0xFF121212, 0xFF111111};
    static constexpr QRgb accentPalette[] = {
        0xFFC62828, 0xFF6A1B9A, 0xFF4527A0, 0xFF1565C0, 0xFF0277BD, 0xFF00695C, 0xFF2E7D32,
        0xFF9E9D24, 0xFFF9A825, 0xFFEF6C00, 0xFFD84315, 0xFF4E342E, 0xFF37474F, 0xFFAD1457,
        0xFF283593, 0xFF00838F, 0xFF558B2F, 0xFFFF8F00, 0xFF4E342E,
    };
    // The entry of accentPalette that is the colour scheme's primary colour.
    static constexpr int primaryAccentIndex = 13;
    // Black swatch: alpha 0x05 at shade 50, then 0x10 x k at shade 100 x k, up to shade 1400.
    static constexpr int blackSwatchFirstAlpha = 0x05;
    static constexpr int blackSwatchAlphaStep = 0x10;
    static constexpr int blackSwatchLastStep = 14;
    // Cyan swatch: the theme's cyan at these alphas at shades 50, 100, 200, ..., 900; its
    // primary is shade 500.
    static constexpr QRgb themeCyan = 0xFF00BCD4;
    static constexpr int cyanSwatchAlphas[] = {0x05, 0x22, 0x44, 0x66, 0x88,
                                               0xAA, 0xBB, 0xDD, 0xEE, 0xFF};
    static constexpr int cyanSwatchPrimaryShade = 500;

    // Colour scheme, beyond black, white, the primary accent and the cyan swatch.
    static constexpr QRgb schemeSecondary = 0xFF4CAF50;
    static constexpr QRgb schemeError = 0xFFB00020;

    // Text roles: sizes (the family is Roboto except for display large, the weight bold except
    // for the body roles).
    static constexpr int displayLargePx = 23;
    static constexpr int displayMediumPx = 21;
    static constexpr int displaySmallPx = 19;
    static constexpr int headlineLargePx = 22;
    static constexpr int headlineMediumPx = 21;
    static constexpr int headlineSmallPx = 20;
    static constexpr int titleLargePx = 20;
    static constexpr int titleMediumPx = 19;
    static constexpr int titleSmallPx = 18;
    static constexpr int bodyLargePx = 18;
    static constexpr int bodyMediumPx = 16;
    static constexpr int bodySmallPx = 14;
    static constexpr int labelLargePx = 18;
    static constexpr int labelMediumPx = 17;
    static constexpr int labelSmallPx = 15;

    // Application shell.
    static constexpr QRgb canvasColor = black;
    static constexpr QRgb iconColor = white;
    static constexpr QRgb focusColor = themeCyan;
    static constexpr QRgb progressIndicatorColor = accentCyan;
    static constexpr QRgb notificationBarBackground = black;
    // The page body's margin around the content.
    static constexpr int bodyMargin = 10;

    // Input fields.
    static constexpr int inputMaxLines = 3;
    static constexpr int inputPadding = 5;
    static constexpr double inputRadius = 10;
    static constexpr double inputBorder = 1;
    static constexpr double inputFocusedBorder = 2;
    static constexpr QRgb inputFocused = 0xFF18FFFF;
    static constexpr QRgb inputDisabled = 0xFF9E9E9E;
    static constexpr QRgb inputError = 0xFFD50000;
    static constexpr QRgb inputFocusedError = 0xFFF44336;

    // Dialogs.
    static constexpr QRgb dialogBackground = 0xFF1B1F2B;
    static constexpr int dialogElevation = 8;
    static constexpr double dialogRadius = 12;
    static constexpr double dialogBorderWidth = 1;
    static constexpr int dialogActionsPadding = 20;

    // Animation drivers.
    static constexpr int logoFadeMs = 1200;
    static constexpr int logoPulseMs = 2000;
    static constexpr int logoGlowMs = 1900;
    static constexpr int scanMs = 2400;
    static constexpr int shimmerMs = 1600;
    static constexpr int logoTimerMs = 4000;
    static constexpr int logoCrossFadeMs = 800;
    static constexpr double logoScaleFrom = 0.78;
    static constexpr double logoPulseTo = 1.04;
    static constexpr double logoGlowFrom = 0.3;

    // Glitch.
    static constexpr int glitchSteps = 6;
    static constexpr int glitchStepMs = 42;
    // The screen takes on the state's values at most this often: a display shows no more, and a
    // run that reports thousands of files a second would otherwise spend its time repainting.
    static constexpr int rebuildIntervalMs = 16;
    static constexpr const char* glitchAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#@!%";

    // Screen layout.
    static constexpr int scrollMarginX = 40;
    static constexpr int scrollMarginY = 32;
    static constexpr int gapLogoStatus = 40;
    static constexpr int gapStatusBar = 20;
    static constexpr int gapBarFile = 16;
    static constexpr int gapFileLinks = 24;
    static constexpr int gapLinksLog = 12;
    // The status line and the overall bar are at most this wide.
    static constexpr int columnMaxWidth = 480;

    // Status line.
    static constexpr int statusFontPx = 13;
    static constexpr int statusWeight = medium;
    static constexpr double statusLetterSpacing = 0.5;
    static constexpr QRgb statusColor = 0xFFCCDDEE;

    // Logo block: the card over the glow disc, as wide as the card and as high as the disc.
    static constexpr int glowDiameter = 260;
    static constexpr double glowOpacity = 0.18;
    static constexpr double glowBlur = 56;
    static constexpr double glowSpread = 16;
    static constexpr int cardWidth = 320;
    static constexpr int cardHeight = 200;
    static constexpr int logoWidth = cardWidth;
    static constexpr int logoHeight = glowDiameter;
    static constexpr double cardRadius = 24;
    static constexpr double cardBorderWidth = 1.5;
    // The content is clipped just inside the border.
    static constexpr double cardClipRadius = cardRadius - 1;
    static constexpr QRgb cardBorderFrom = UiColors::withAlpha(accentCyan, 0x22);
    static constexpr QRgb cardBorderTo = UiColors::withAlpha(accentCyan, 0x99);
    static constexpr double cardShadowOpacity = 0.12;
    static constexpr double cardShadowBlur = 28;
    static constexpr double cardShadowSpread = 2;
    static constexpr int logoImageMargin = 16;
    // How far the logo widget reaches beyond the block on each side, so that the glow shows.
    static constexpr int logoOverflowX = 100;
    static constexpr int logoOverflowY = 128;

    // Logo fallback.
    static constexpr int fallbackGlyphPx = 64;
    static constexpr int fallbackGap = 8;
    static constexpr int fallbackFontPx = 11;
    static constexpr int fallbackWeight = semiBold;
    static constexpr double fallbackLetterSpacing = 2;

    // Overall progress bar.
    static constexpr int barPercentFontPx = 11;
    static constexpr int barPercentWeight = semiBold;
    static constexpr double barPercentLetterSpacing = 1.4;
    static constexpr int barPercentGap = 6;
    static constexpr int barHeight = 6;
    static constexpr double barRadius = 3;
    static constexpr QRgb barFillFrom = 0xFF00B8CC;
    static constexpr QRgb barFillTo = accentCyan;
    static constexpr QRgb barFillEnd = 0xFF69FF47;
    static constexpr double barThreeColourAbove = 0.9;
    static constexpr double barGlowOpacity = 0.5;
    static constexpr double barGlowBlur = 10;
    static constexpr double shimmerFrom = 0.01;
    static constexpr double shimmerTo = 0.99;
    static constexpr double shimmerWidthShare = 0.12;
    static constexpr double shimmerPeakOpacity = 0.4;
    // How far the bar widget reaches beyond the bar, so that the fill's glow is not cut off; the
    // layout counts the reach below as part of the gap under the bar.
    static constexpr int barOverflowSide = 20;
    static constexpr int barOverflowBelow = 16;
    // The narrowest bar the window may squeeze it to.
    static constexpr int barMinWidth = 40;

    // Per-file bar.
    static constexpr int fileLabelFontPx = 10;
    static constexpr QRgb fileLabelColor = UiColors::withAlpha(white, 0xB3);
    static constexpr int fileLabelGap = 4;
    static constexpr int fileBarHeight = 3;
    static constexpr double fileBarRadius = 2;
    static constexpr QRgb fileBarTrack = UiColors::withAlpha(white, 0x1A);
    static constexpr QRgb fileBarFill = 0xFFFFD740;

    // Scan line.
    static constexpr double scanHalfHeight = 14;
    static constexpr QRgb scanEdge = UiColors::withAlpha(accentCyan, 0x00);
    static constexpr QRgb scanCentre = UiColors::withAlpha(accentCyan, 0x44);

    // Link strip.
    static constexpr int linkSpacing = 12;
    static constexpr int chipPadX = 10;
    static constexpr int chipPadY = 5;
    static constexpr double chipBorderWidth = 1;
    static constexpr double chipRadius = 6;
    static constexpr int chipIconPx = 12;
    static constexpr int chipIconGap = 5;
    static constexpr QRgb chipForeground = 0xFF7A8BAA;
    static constexpr int chipFontPx = 11;
    static constexpr double chipLetterSpacing = 0.4;

    // Log line.
    static constexpr int logFontPx = 10;
    static constexpr QRgb logColor = 0xFF5A7A9A;
    static constexpr int logButtonGap = 6;
    static constexpr int folderGlyphPx = 14;
    static constexpr int folderPad = 4;

    // Error dialog.
    static constexpr QRgb dimColor = UiColors::withAlpha(black, 0x8A);
    static constexpr int dialogWidth = 480;
    static constexpr int dialogMinWidth = 160;
    static constexpr int dialogMinMargin = 40;
    static constexpr int dialogMinContentHeight = 40;
    static constexpr int dialogPad = 24;
    static constexpr int errorGlyphPx = 22;
    static constexpr QRgb errorGlyphColor = 0xFFFF5370;
    static constexpr int errorGlyphGap = 10;
    static constexpr int dialogTitleGap = 16;
    static constexpr int dialogButtonPadX = 12;
    static constexpr int dialogButtonHeight = 40;
    static constexpr double dialogButtonHoverOpacity = 0.08;
    static constexpr double dialogButtonFocusOpacity = 0.12;
    static constexpr double dialogShadowBlur = 16;
    static constexpr double dialogShadowOpacity = 0.35;
};
