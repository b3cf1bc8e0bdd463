/*
 * Registers the .ttf files under the :/npm resource folder with Qt's font database once and
 * records their family names. It also builds QFonts from a family, a pixel size, a weight and an
 * optional letter spacing.
 */
#include "theme_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QSet>

namespace {
QSet<QString>& embeddedFamilies() {
    // A function-local static, so the set is created on first use.
    static QSet<QString> families;
    return families;
}
} // namespace

void ThemeFonts::load() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QDirIterator it(QStringLiteral(":/npm"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        // A file that fails to register gives id -1, for which no families are listed, so nothing
        // is recorded.
        const int id = QFontDatabase::addApplicationFont(it.next());
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            embeddedFamilies().insert(family);
    }
}

bool ThemeFonts::isEmbedded(const QString& family) {
    return embeddedFamilies().contains(family);
}

QFont ThemeFonts::font(const QString& family, int pixelSize, int weight, double letterSpacing) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    // Zero spacing leaves the font's default spacing untouched.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // A family whose name contains Mono also gets the monospace hint, so a substituted font stays
    // fixed-width.
    if (family.contains(QStringLiteral("Mono")))
        font.setStyleHint(QFont::Monospace);
    return font;
}
