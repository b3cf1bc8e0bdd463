#include "control_characters.h"

#include <cstdio>

namespace {

// In UTF-8 a C1 character is the lead byte 0xC2 followed by 0x80 to 0x9F.
constexpr unsigned char kC1Lead = 0xC2;

// The control character that starts at `at`, with its length in bytes, or a length of 0.
std::pair<char32_t, std::size_t> controlAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F)
        return {byte, 1};
    if (byte == kC1Lead && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return {next, 2};
    }
    return {0, 0};
}

} // namespace

std::optional<char32_t> firstControlCharacter(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto [c, length] = controlAt(text, at);
        if (length != 0)
            return c;
    }
    return std::nullopt;
}

std::string escapeControlCharacters(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = controlAt(text, at);
        if (length == 0) {
            shown += text[at++];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, length == 1 ? "\\x%02X" : "\\u%04X",
                      static_cast<unsigned>(c));
        shown += escaped;
        at += length;
    }
    return shown;
}

std::string codePointName(char32_t c) {
    char name[12];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}
