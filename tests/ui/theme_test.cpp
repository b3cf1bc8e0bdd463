/*
 * Checks the theme's fixed values, the page body it builds and the fonts it embeds. Palette,
 * swatches, text, input and dialog settings are read back as plain values. The body is shown, laid
 * out and rendered so its margin and gradient can be sampled. The font check is skipped when the
 * build has no embedded fonts.
 */
#include "page_body.h"
#include "theme_fonts.h"
#include "ui_test_support.h"
#include "velmorant_theme.h"

#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

TEST(Theme, PaletteSwatchesAndScheme) {
    const VelmorantTheme theme;
    // Asserted first so the indexed reads below stay in range. Entries 11 and 18 hold the same
    // colour.
    ASSERT_EQ(theme.accentPalette.size(), 19);
    EXPECT_EQ(theme.accentPalette.at(11), theme.accentPalette.at(18));
    EXPECT_EQ(theme.colorScheme().primary.rgba(), 0xFFAD1457u);
    EXPECT_EQ(theme.colorScheme().surface.rgba(), 0xAA00BCD4u);
    // Shades are looked up by key, and a missing key would return an invalid QColor, so the count
    // is asserted first.
    ASSERT_EQ(theme.blackSwatch.shades.size(), 15);
    EXPECT_EQ(theme.blackSwatch.shades.value(50).rgba(), 0x05000000u);
    EXPECT_EQ(theme.blackSwatch.shades.value(700).rgba(), 0x70000000u);
    EXPECT_EQ(theme.blackSwatch.shades.value(1400).rgba(), 0xE0000000u);
    // The black swatch's primary is its shade at key 50.
    EXPECT_EQ(theme.blackSwatch.primary, theme.blackSwatch.shades.value(50));
    ASSERT_EQ(theme.cyanSwatch.shades.size(), 10);
    EXPECT_EQ(theme.cyanSwatch.shades.value(100).rgba(), 0x2200BCD4u);
    EXPECT_EQ(theme.cyanSwatch.shades.value(900).rgba(), 0xFF00BCD4u);
    // The cyan swatch's primary matches the scheme's surface colour checked above.
    EXPECT_EQ(theme.cyanSwatch.primary.rgba(), 0xAA00BCD4u);

    const TextTheme text = theme.textTheme();
    EXPECT_EQ(text.displayLarge.family, QStringLiteral("MuseoModerno"));
    EXPECT_EQ(text.displayLarge.pixelSize, 23);
    EXPECT_EQ(text.titleSmall.pixelSize, 18);
    EXPECT_EQ(text.titleSmall.weight, 700);
    EXPECT_EQ(text.bodySmall.pixelSize, 14);
    EXPECT_EQ(text.bodySmall.weight, 400);
    EXPECT_EQ(text.labelSmall.pixelSize, 15);
    const InputDecorationTheme input = theme.inputDecorationTheme();
    EXPECT_EQ(input.focused.color.rgba(), 0xFF18FFFFu);
    EXPECT_EQ(input.focused.width, 2.0);
    EXPECT_EQ(input.contentPadding, 5);
    const DialogTheme dialog = theme.dialogTheme();
    EXPECT_EQ(dialog.background.rgba(), 0xFF1B1F2Bu);
    EXPECT_EQ(dialog.borderColor.rgba(), 0x2E00E5FFu);
}

// 400x301 minus a 10 px margin on each side gives 380x281 at (10,10). The height 301 makes row 300
// the last row, which holds the bottom stop.
TEST(Theme, BodyPaintsTheFourStopGradientWithATenPixelMargin) {
    const VelmorantTheme theme;
    auto* content = new QWidget;
    PageBody* body = theme.getBody(content);
    body->resize(400, 301);
    body->show();
    // Waits for exposure so the layout has placed the content before its geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(body));
    EXPECT_EQ(content->geometry(), QRect(10, 10, 380, 281));
    const QImage image = renderWidget(*body);
    EXPECT_EQ(image.pixel(200, 0), 0xFF222222u);
    EXPECT_EQ(image.pixel(200, 300), 0xFF111111u);
    const QRgb third = image.pixel(200, 200); // the 0x12 stop lies at two thirds
    EXPECT_NEAR(qRed(third), 0x12, 1);
    delete body;
}

TEST(Theme, EmbeddedFontsAreUsedWhenTheBuildFetchedThem) {
    // The presence of this one family decides whether the build embedded the fonts.
    if (!ThemeFonts::isEmbedded(QStringLiteral("Roboto Mono")))
        GTEST_SKIP() << "built without the npm fonts";
    for (const char* family : {"Roboto", "Roboto Mono", "MuseoModerno"}) {
        const QFont font = ThemeFonts::font(QString::fromLatin1(family), 14, 700);
        // QFontInfo reports the family actually resolved, so a fallback font would show a
        // different name.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(family));
    }
}
