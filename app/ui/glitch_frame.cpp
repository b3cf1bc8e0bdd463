/*
 * Builds one glitch frame of the same length as its target, so every frame lines up character for
 * character with the final text.
 */
#include "glitch_frame.h"

#include "ui_style.h"

QString GlitchFrame::build(const QString& target, QRandomGenerator& random) {
    static const QString alphabet = QString::fromLatin1(UiStyle::glitchAlphabet);
    QString frame;
    frame.reserve(target.size());
    for (QChar c : target) {
        if (c == QLatin1Char(' ')) {
            frame.append(c);
            continue;
        }
        // bounded(2) yields 0 or 1; 0 keeps the original character.
        if (random.bounded(2) == 0)
            frame.append(c);
        else
            frame.append(alphabet.at(int(random.bounded(quint32(alphabet.size())))));
    }
    return frame;
}
