#pragma once

#include "minisign_public_key.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a valid signature vouches for besides the bytes.
struct VerifiedSignature {
    std::string keyId;
    std::string trustedComment;
    std::int64_t timestamp = 0;
};

// The timestamp of a trusted comment of the accepted form: it begins with "timestamp:" and the
// Unix time in decimal seconds, followed by the end of the comment or a tab and anything else.
// minisign's own comment ("timestamp:<seconds>\tfile:<name>[\thashed]") has that form, and so
// has `minisign -t "timestamp:<seconds>"`.
std::optional<std::int64_t> trustedTimestamp(std::string_view trustedComment);

// Checks the minisign signature `signatureFile` of `message` against `keys`: a key with the
// signature's key id, the signature of the bytes (as they are, or their BLAKE2b-512 digest), the
// signature of the trusted comment and its timestamp. Throws SignatureFailure with the reason.
VerifiedSignature verifySignature(const std::vector<MinisignPublicKey>& keys,
                                  std::string_view message, std::string_view signatureFile);
