#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// A minisign public key: the Ed25519 key and the key id that names it in signatures.
struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

// The key id as minisign prints it: the 8 bytes as a little-endian number in uppercase hex,
// without leading zeros.
std::string keyIdText(const std::array<unsigned char, 8>& keyId);

// Reads the keys of a setting: minisign public keys in their base64 form (the second line of a
// minisign.pub file), separated by white space, ";" or ",". Throws SignatureFailure on anything
// else. An empty setting gives no keys.
std::vector<MinisignPublicKey> parsePublicKeys(std::string_view setting);
