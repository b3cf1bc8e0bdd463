/*
 * Reads minisign public keys from a setting. The setting is split on separators, each token is
 * base64-decoded into 42 bytes ("Ed", an 8-byte id, a 32-byte key), and the first bad token
 * throws. keyIdText formats an id for messages.
 */
#include "minisign_public_key.h"

#include "base64.h"
#include "signature_failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The algorithm tag takes 2 bytes, the key id 8 bytes and the Ed25519 key 32 bytes.
constexpr std::size_t keyFileSize = 2 + 8 + 32;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ',';
}

MinisignPublicKey parseKey(std::string_view text) {
    const auto bytes = decodeBase64(text);
    if (!bytes || bytes->size() != keyFileSize || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        throw SignatureFailure("Yapılandırma anahtarı geçersiz (minisign ortak anahtarı değil): " +
                               std::string(text));
    }
    MinisignPublicKey key;
    std::copy_n(bytes->begin() + 2, key.keyId.size(), key.keyId.begin());
    std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

} // namespace

std::string keyIdText(const std::array<unsigned char, 8>& keyId) {
    std::uint64_t value = 0;
    // The loop reads the id bytes from last to first, so byte 0 ends up least significant. Bytes
    // 01 00 00 00 00 00 00 00 give "1".
    for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte)
        value = (value << 8) | *byte;
    // The buffer holds up to 16 hex digits plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

std::vector<MinisignPublicKey> parsePublicKeys(std::string_view setting) {
    std::vector<MinisignPublicKey> keys;
    std::size_t at = 0;
    // Runs of separators are skipped one character at a time, so ", ;" between keys, leading
    // separators or trailing separators add no empty key.
    while (at < setting.size()) {
        if (isSeparator(setting[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < setting.size() && !isSeparator(setting[end]))
            ++end;
        keys.push_back(parseKey(setting.substr(at, end - at)));
        at = end;
    }
    return keys;
}
