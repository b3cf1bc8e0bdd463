#include "glyph.h"
#include "ui_style.h"

#include <QDir>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

// The icons are PNG images rendered at build time (cmake/glyph_images.cmake): each glyph size of
// the screen at each display scale must have an image of its own, else it would be scaled.
TEST(Glyph, EveryIconHasAnImageForEachSizeAndScaleOfTheScreen) {
    if (QDir(QStringLiteral(":/glyphs")).isEmpty())
        GTEST_SKIP() << "the icons were not fetched at build time; the drawn glyphs stand in";
    const Glyph::Kind kinds[] = {Glyph::Kind::Globe, Glyph::Kind::RobotArm, Glyph::Kind::FolderOpen,
                                 Glyph::Kind::Error};
    for (Glyph::Kind kind : kinds)
        EXPECT_TRUE(Glyph::hasIconFile(kind)) << static_cast<int>(kind);

    const int sizes[] = {UiStyle::chipIconPx, UiStyle::folderGlyphPx, UiStyle::errorGlyphPx,
                         UiStyle::fallbackGlyphPx};
    const double scales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0};
    for (int size : sizes) {
        for (double scale : scales) {
            const int pixels = qRound(size * scale);
            const QStringList images = QDir(QStringLiteral(":/glyphs"))
                                           .entryList({QStringLiteral("*_%1.png").arg(pixels)});
            EXPECT_EQ(images.size(), 4) << size << " px at " << scale;
            for (const QString& name : images) {
                const QImage image(QStringLiteral(":/glyphs/") + name);
                EXPECT_EQ(image.size(), QSize(pixels, pixels)) << name.toStdString();
            }
        }
    }
}

TEST(Glyph, PixmapIsTintedAtTheDevicePixelSize) {
    const QColor tint(0xFF, 0x53, 0x70);
    const QPixmap pixmap = Glyph::pixmap(Glyph::Kind::Error, 22, tint, 1.5);
    EXPECT_EQ(pixmap.size(), QSize(33, 33));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 1.5);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            covered += c.alpha() > 0;
            if (c.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(c.rgb(), tint.rgb());
            }
        }
    }
    // An outlined circle with a mark: a solid stroke, over part of its square only.
    EXPECT_GT(opaque, 33);
    EXPECT_GT(covered, 33 * 33 / 10);
    EXPECT_LT(covered, 33 * 33 * 9 / 10);
}
