#pragma once

#include <array>
#include <string>
#include <string_view>

// A minisign signature file (.minisig), read but not yet checked:
//   untrusted comment: <free text>
//   base64(<algorithm "Ed" or "ED"> <key id, 8 bytes> <Ed25519 signature, 64 bytes>)
//   trusted comment: <text>
//   base64(<Ed25519 signature of the signature above followed by the trusted comment>)
// "Ed" signs the file itself (minisign's legacy form), "ED" its BLAKE2b-512 digest (prehashed).
struct MinisignSignature {
    bool prehashed = false;
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;
    std::array<unsigned char, 64> commentSignature{};
};

// Throws SignatureFailure ("the signature file is malformed", with what is wrong).
MinisignSignature parseMinisignSignature(std::string_view text);
