// The parts of the release walk that every platform shares: UTF-8 checks, display and order.
#include "release_walk.h"

#include <algorithm>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and code points
// above U+10FFFF are invalid).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// C0, DEL, and C1 (U+0080 to U+009F): shown escaped, so that a message stays on one line.
bool isControlCharacter(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string displayPath(const std::string& bytes) {
    std::string shown;
    const auto escape = [&](std::size_t at, std::size_t length) {
        for (std::size_t i = at; i < at + length; ++i) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
            shown += escaped;
        }
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) {
            escape(at, 1);
            ++at;
            continue;
        }
        if (isControlCharacter(bytes, at, length))
            escape(at, length);
        else
            shown.append(bytes, at, length);
        at += length;
    }
    return shown;
}

void sortByRelativePath(std::vector<ReleaseFile>& files) {
    // std::string compares as unsigned bytes, which is the order of UTF-8 code points.
    std::sort(files.begin(), files.end(), [](const ReleaseFile& a, const ReleaseFile& b) {
        return a.relativePath < b.relativePath;
    });
}
