/*
 * Parses a .minisig text without checking any signature. linesOf splits the text into lines, and
 * the parser demands exactly four. It checks the two comment prefixes, decodes the 74-byte
 * signature line into its algorithm, key id and signature, and decodes the 64-byte global
 * signature. Every failure goes through malformed, which throws SignatureFailure.
 */
#include "minisign_signature.h"

#include "base64.h"
#include "signature_failure.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view untrustedPrefix = "untrusted comment: ";
constexpr std::string_view trustedPrefix = "trusted comment: ";

// Marked [[noreturn]] so that callers can go on as if each check passed.
[[noreturn]] void malformed(const std::string& what) {
    throw SignatureFailure("Yapılandırmanın imza dosyası bozuk: " + what + ".");
}

// The lines of `text` without their line ends (a file written on Windows ends them with CR LF).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // npos makes substr take the rest of the text, so a last line with no "\n" is still
        // returned.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // Trailing empty lines are dropped, so a file ending in "\n" or in blank lines still counts as
    // four lines rather than five or more.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

MinisignSignature parseMinisignSignature(std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    if (lines.size() != 4)
        malformed("dört satır olmalı, " + std::to_string(lines.size()) + " satır var");
    if (!lines[0].starts_with(untrustedPrefix))
        malformed("ilk satır \"untrusted comment: \" ile başlamıyor");
    if (!lines[2].starts_with(trustedPrefix))
        malformed("üçüncü satır \"trusted comment: \" ile başlamıyor");

    MinisignSignature signature;
    const auto signatureBytes = decodeBase64(lines[1]);
    // The decoded line must be 74 bytes: the 2-byte algorithm, the 8-byte key id and the 64-byte
    // signature, copied from offsets 2 and 10 below.
    if (!signatureBytes || signatureBytes->size() != 2 + 8 + 64)
        malformed("imza satırı okunamadı");
    const unsigned char first = (*signatureBytes)[0];
    const unsigned char second = (*signatureBytes)[1];
    if (first != 'E' || (second != 'd' && second != 'D'))
        malformed("imza algoritması bilinmiyor");
    // Only the second byte tells the two forms apart: "D" means the signature covers a BLAKE2b-512
    // digest of the file.
    signature.prehashed = second == 'D';
    std::copy_n(signatureBytes->begin() + 2, 8, signature.keyId.begin());
    std::copy_n(signatureBytes->begin() + 10, 64, signature.signature.begin());

    // The comment is kept exactly as written after the prefix, because verification signs these
    // bytes unchanged.
    signature.trustedComment = std::string(lines[2].substr(trustedPrefix.size()));
    const auto commentBytes = decodeBase64(lines[3]);
    if (!commentBytes || commentBytes->size() != 64)
        malformed("güvenilir yorumun imza satırı okunamadı");
    std::copy_n(commentBytes->begin(), 64, signature.commentSignature.begin());
    return signature;
}
