#pragma once

#include <QRandomGenerator>
#include <QString>

// One scrambled frame of a status text: every character that is not a space is either kept or
// replaced by a letter of the glitch alphabet, by a fair coin. Spaces stay and draw nothing. A
// character is one UTF-16 unit, so Turkish letters are scrambled whole.
class GlitchFrame {
public:
    static QString build(const QString& target, QRandomGenerator& random);
};
