/*
 * Verifies a minisign signature. It parses the file, finds the trusted key whose id matches, and
 * checks the Ed25519 signature over the message or its BLAKE2b-512 digest. It then checks the
 * global signature over the signature bytes plus the trusted comment, and finally requires a
 * timestamp in that comment. Each step throws SignatureFailure with its own text, so the first
 * failed step determines the reported reason. OpenSSL objects live in unique_ptrs with deleters
 * that free them on every path.
 */
#include "signature_check.h"

#include "minisign_signature.h"
#include "signature_failure.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace {

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Ed25519 is run with a null digest and a single EVP_DigestVerify call, because the algorithm
// signs the whole message at once rather than a streamed hash. A failure to set up the check
// throws. A signature that does not match returns false.
bool ed25519Verifies(const MinisignPublicKey& key, const unsigned char* message,
                     std::size_t messageSize, const std::array<unsigned char, 64>& signature) {
    const std::unique_ptr<EVP_PKEY, FreeKey> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
    const std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        throw SignatureFailure("İmza denetimi başlatılamadı (OpenSSL Ed25519).");
    }
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message,
                            messageSize) == 1;
}

// Computes a one-shot BLAKE2b-512 hash for the prehashed form and throws unless exactly 64 bytes
// come back.
std::array<unsigned char, 64> blake2b512(std::string_view message) {
    std::array<unsigned char, 64> digest{};
    unsigned int size = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_blake2b512(),
                   nullptr) != 1 ||
        size != digest.size()) {
        throw SignatureFailure("İmza denetimi başlatılamadı (OpenSSL BLAKE2b-512).");
    }
    return digest;
}

const MinisignPublicKey& signingKey(const std::vector<MinisignPublicKey>& keys,
                                    const MinisignSignature& signature) {
    // The first key with a matching id wins. If a setting lists the same id twice, the later copy
    // is never tried.
    const auto key =
        std::find_if(keys.begin(), keys.end(), [&](const MinisignPublicKey& candidate) {
            return candidate.keyId == signature.keyId;
        });
    if (key == keys.end()) {
        throw SignatureFailure(
            "Yapılandırma güvenilen bir anahtarla imzalanmamış (imzalayan anahtar: " +
            keyIdText(signature.keyId) + ").");
    }
    return *key;
}

} // namespace

// Accepts "timestamp:" followed by decimal digits that end at the string's end or at a tab. For
// example, "timestamp:42\tfile:a.json" gives 42, while "timestamp:42 x", "timestamp:" or
// "timestamp:-1" give nothing.
std::optional<std::int64_t> trustedTimestamp(std::string_view trustedComment) {
    constexpr std::string_view prefix = "timestamp:";
    if (!trustedComment.starts_with(prefix))
        return std::nullopt;
    const std::string_view rest = trustedComment.substr(prefix.size());
    const std::size_t end = std::min(rest.find('\t'), rest.size());
    const std::string_view digits = rest.substr(0, end);
    // Checking for digits first excludes the signs and blanks from_chars might otherwise see. An
    // empty run is excluded too.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    const auto [last, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    // A digit run too large for int64 makes from_chars report result_out_of_range, so it yields
    // nothing instead of a wrapped value.
    if (error != std::errc() || last != digits.data() + digits.size())
        return std::nullopt;
    return seconds;
}

VerifiedSignature verifySignature(const std::vector<MinisignPublicKey>& keys,
                                  std::string_view message, std::string_view signatureFile) {
    const MinisignSignature signature = parseMinisignSignature(signatureFile);
    // The key lookup comes before any cryptography, so a file signed by an unknown key reports
    // that key's id rather than a bad signature.
    const MinisignPublicKey& key = signingKey(keys, signature);
    const std::string keyId = keyIdText(key.keyId);

    bool valid = false;
    // The prehashed form verifies the 64-byte digest. The legacy form verifies the message bytes
    // themselves.
    if (signature.prehashed) {
        const std::array<unsigned char, 64> digest = blake2b512(message);
        valid = ed25519Verifies(key, digest.data(), digest.size(), signature.signature);
    } else {
        valid = ed25519Verifies(key, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size(), signature.signature);
    }
    if (!valid) {
        throw SignatureFailure("Yapılandırmanın imzası geçersiz: dosya, " + keyId +
                               " anahtarıyla imzalanan dosya değil (değiştirilmiş olabilir).");
    }

    // The global signature covers the 64 raw signature bytes followed by the comment text. This
    // binds the trusted comment to this exact file signature, so a comment cannot be moved to
    // another signature.
    std::string signedComment(signature.signature.begin(), signature.signature.end());
    signedComment += signature.trustedComment;
    if (!ed25519Verifies(key, reinterpret_cast<const unsigned char*>(signedComment.data()),
                         signedComment.size(), signature.commentSignature)) {
        throw SignatureFailure("Yapılandırma imzasının güvenilir yorumu geçersiz: yorum, " + keyId +
                               " anahtarıyla imzalanan yorum değil.");
    }

    // The timestamp is read only after the comment has been verified, so an unverified comment
    // never supplies a time.
    const std::optional<std::int64_t> timestamp = trustedTimestamp(signature.trustedComment);
    if (!timestamp) {
        throw SignatureFailure("Yapılandırma imzasının güvenilir yorumunda zaman damgası yok: "
                               "yorum \"timestamp:<Unix saniyesi>\" ile başlamalı.");
    }
    return {keyId, signature.trustedComment, *timestamp};
}
