/*
 * Builds a comparison key for a relative path so that two paths naming the same file get equal
 * keys. Posix rules return the path unchanged. Windows rules walk the path unit by unit: either
 * separator becomes "/", each unit is uppercased, and each component loses its trailing dots and
 * blanks at every separator and at the end. A path of pure ASCII takes a byte-wise copy of the
 * same walk.
 */
#include "name_key.h"

#include <QString>

#include <algorithm>

namespace {

void dropTrailingDotsAndBlanks(QString& key, qsizetype componentStart) {
    qsizetype end = key.size();
    // The loop stops at componentStart, so a component made only of dots and blanks becomes empty:
    // "a/./b" keys as "A//B".
    while (end > componentStart && (key[end - 1] == u'.' || key[end - 1] == u' '))
        --end;
    key.truncate(end);
}

QChar upperCase(QChar c) {
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c.unicode()));
    // Surrogate halves are kept as they are, and so is any unit whose upper case lies outside the
    // BMP, because one QChar cannot hold that result.
    return c.isSurrogate() || upper > 0xFFFF ? c : QChar(static_cast<char16_t>(upper));
}

// The same key for a path of ASCII letters only, without the way through UTF-16.
std::string asciiKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    std::size_t componentStart = 0;
    const auto dropTrailing = [&] {
        while (key.size() > componentStart && (key.back() == '.' || key.back() == ' '))
            key.pop_back();
    };
    for (const char c : path) {
        if (c == '/' || c == '\\') {
            dropTrailing();
            key += '/';
            componentStart = key.size();
        } else {
            key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    dropTrailing();
    return key;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string nameKey(std::string_view relativePath, NameRules rules) {
    if (rules == NameRules::Posix)
        return std::string(relativePath);
    if (isAscii(relativePath))
        return asciiKey(relativePath);
    const QString path =
        QString::fromUtf8(relativePath.data(), static_cast<qsizetype>(relativePath.size()));
    QString key;
    key.reserve(path.size());
    qsizetype componentStart = 0;
    for (const QChar c : path) {
        if (c == u'/' || c == u'\\') {
            dropTrailingDotsAndBlanks(key, componentStart);
            key += u'/';
            componentStart = key.size();
        } else {
            key += upperCase(c);
        }
    }
    dropTrailingDotsAndBlanks(key, componentStart);
    return key.toStdString();
}
