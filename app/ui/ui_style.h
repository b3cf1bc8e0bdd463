#pragma once

#include <QRgb>

// Every colour, size, duration and easing of the home screen and its views, in one place.
// Sizes are logical pixels, durations milliseconds, colours 0xAARRGGBB.
struct UiStyle {
    // A cubic Bézier easing through (0,0), (x1,y1), (x2,y2), (1,1).
    struct Bezier {
        double x1, y1, x2, y2;
    };
    static constexpr Bezier easeOutCubic{0.215, 0.61, 0.355, 1.0};
    static constexpr Bezier easeOutBack{0.175, 0.885, 0.32, 1.275};
    static constexpr Bezier easeInOut{0.42, 0.0, 0.58, 1.0};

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

    // Status line.
    static constexpr int statusFontPx = 13;
    static constexpr int statusWeight = 500;
    static constexpr double statusLetterSpacing = 0.5;
    static constexpr QRgb statusColor = 0xFFCCDDEE;
    static constexpr int statusMaxWidth = 480;

    // Logo block.
    static constexpr int logoWidth = 320;
    static constexpr int logoHeight = 260;
    static constexpr int glowDiameter = 260;
    static constexpr QRgb accentCyan = 0xFF00E5FF;
    static constexpr double glowOpacity = 0.18;
    static constexpr double glowBlur = 56;
    static constexpr double glowSpread = 16;
    static constexpr int cardWidth = 320;
    static constexpr int cardHeight = 200;
    static constexpr double cardRadius = 24;
    static constexpr double cardClipRadius = 23;
    static constexpr QRgb cardFill = 0xFF13161E;
    static constexpr double cardBorderWidth = 1.5;
    static constexpr QRgb cardBorderFrom = 0x2200E5FF;
    static constexpr QRgb cardBorderTo = 0x9900E5FF;
    static constexpr double cardShadowOpacity = 0.12;
    static constexpr double cardShadowBlur = 28;
    static constexpr double cardShadowSpread = 2;
    static constexpr int logoImageMargin = 16;

    // Logo fallback.
    static constexpr int fallbackGlyphPx = 64;
    static constexpr int fallbackGap = 8;
    static constexpr int fallbackFontPx = 11;
    static constexpr int fallbackWeight = 600;
    static constexpr double fallbackLetterSpacing = 2;

    // Overall progress bar.
    static constexpr int barMaxWidth = 480;
    static constexpr int barPercentFontPx = 11;
    static constexpr int barPercentWeight = 600;
    static constexpr double barPercentLetterSpacing = 1.4;
    static constexpr int barPercentGap = 6;
    static constexpr int barHeight = 6;
    static constexpr double barRadius = 3;
    static constexpr QRgb barTrack = 0xFF252C3D;
    static constexpr QRgb barFillFrom = 0xFF00B8CC;
    static constexpr QRgb barFillTo = 0xFF00E5FF;
    static constexpr QRgb barFillEnd = 0xFF69FF47;
    static constexpr double barThreeColourAbove = 0.9;
    static constexpr double barGlowOpacity = 0.5;
    static constexpr double barGlowBlur = 10;
    static constexpr double shimmerFrom = 0.01;
    static constexpr double shimmerTo = 0.99;
    static constexpr double shimmerWidthShare = 0.12;
    static constexpr double shimmerPeakOpacity = 0.4;

    // Per-file bar.
    static constexpr int fileLabelFontPx = 10;
    static constexpr QRgb fileLabelColor = 0xB3FFFFFF;
    static constexpr int fileLabelGap = 4;
    static constexpr int fileBarHeight = 3;
    static constexpr double fileBarRadius = 2;
    static constexpr QRgb fileBarTrack = 0x1AFFFFFF;
    static constexpr QRgb fileBarFill = 0xFFFFD740;

    // Scan line.
    static constexpr double scanHalfHeight = 14;
    static constexpr QRgb scanEdge = 0x0000E5FF;
    static constexpr QRgb scanCentre = 0x4400E5FF;

    // Link strip.
    static constexpr int chipPadX = 10;
    static constexpr int chipPadY = 5;
    static constexpr QRgb chipFill = 0xFF13161E;
    static constexpr QRgb chipBorder = 0x2E00E5FF;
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
    static constexpr QRgb dimColor = 0x8A000000;
    static constexpr int dialogWidth = 480;
    static constexpr int dialogMinMargin = 40;
    static constexpr int dialogPad = 24;
    static constexpr int errorGlyphPx = 22;
    static constexpr QRgb errorGlyphColor = 0xFFFF5370;
    static constexpr int errorGlyphGap = 10;
    static constexpr int dialogTitleGap = 16;
    static constexpr int dialogButtonPadX = 12;
    static constexpr int dialogButtonHeight = 40;
    static constexpr double dialogShadowBlur = 16;
    static constexpr double dialogShadowOpacity = 0.35;
};
