// A pattern and a path (separated by the first NUL): the wildcard translation agrees with a plain
// dynamic-programming matcher, and matching never crashes.
#include "ignore_matcher.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QString>

namespace {

bool hasSurrogates(const QString& text) {
    for (QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// "*" matches any run of characters other than "/", "?" exactly one such character; every other
// pattern character stands for itself.
bool referenceGlob(const QString& pattern, const QString& text) {
    const qsizetype n = pattern.size();
    const qsizetype m = text.size();
    // row[j]: pattern prefix of length i matches text prefix of length j.
    std::vector<char> row(static_cast<std::size_t>(m + 1), 0);
    row[0] = 1;
    for (qsizetype i = 1; i <= n; ++i) {
        const QChar p = pattern[i - 1];
        std::vector<char> next(static_cast<std::size_t>(m + 1), 0);
        if (p == u'*')
            next[0] = row[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const QChar t = text[j - 1];
            if (p == u'*')
                next[j] = row[j] || (t != u'/' && next[j - 1]);
            else if (p == u'?')
                next[j] = t != u'/' && row[j - 1];
            else
                next[j] = p == t && row[j - 1];
        }
        row.swap(next);
    }
    return row[static_cast<std::size_t>(m)] != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 512)
        return 0;
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(QChar(u'\0'));
    const QString pattern = split < 0 ? input : input.left(split);
    const QString path = split < 0 ? QString() : input.mid(split + 1);

    // Outside the Basic Multilingual Plane the expression engine counts code points, not 16-bit
    // units, so "?" against a surrogate pair is compared only by the crash check below.
    if (!hasSurrogates(pattern) && !hasSurrogates(path) &&
        IgnoreMatcher::globMatch(pattern, path) != referenceGlob(pattern, path))
        std::abort();

    const IgnoreMatcher matcher(pattern.split(u','));
    const bool matched = matcher.matches(path);
    if (IgnoreMatcher({}).matches(path))
        std::abort();
    (void)matched;
    return 0;
}
