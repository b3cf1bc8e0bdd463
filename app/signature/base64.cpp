/*
 * Decodes strict padded base64. It first counts at most two trailing "=" and strips them. Then it
 * shifts each remaining digit's 6 bits into a buffer and emits a byte whenever 8 or more bits are
 * waiting.
 */
#include "base64.h"

namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // The loop stops at two, so "A===" keeps an "=" among the digits, and that "=" is then
    // rejected by sextet.
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::string_view digits = text.substr(0, text.size() - padding);

    std::vector<unsigned char> bytes;
    bytes.reserve(digits.size() * 3 / 4);
    unsigned int buffer = 0;
    int bits = 0;
    for (const char c : digits) {
        const int value = sextet(c);
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
        }
    }
    // What is left must be the zero bits that fill the last group.
    if ((buffer & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return bytes;
}
