// A signature file checked against two keys over a fixed manifest: it is accepted or refused
// with our own failure, never anything else. Its lines, read as base64, decode only when they
// are the one canonical encoding of what they decode to.
#include "base64.h"
#include "minisign_public_key.h"
#include "signature_check.h"
#include "signature_failure.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void checkBase64(std::string_view line) {
    const auto bytes = decodeBase64(line);
    if (!bytes)
        return;
    std::string encoded(4 * ((bytes->size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       bytes->data(), static_cast<int>(bytes->size()));
    if (std::string_view(encoded.data(), static_cast<std::size_t>(length)) != line)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<MinisignPublicKey> keys =
        parsePublicKeys("RWR+r/4oGhQ6jVwzAnYVIVSAKrdLWgKbrQTH4etn94FKASzlyTXmRMdA "
                        "RWSqbrwv+531Ns/zK/vLGKSkqAr44OHeWZU+KvLLYy0KcsavpsNVNyJ0");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        checkBase64(input.substr(start, end - start));
        start = end + 1;
    }
    try {
        verifySignature(keys, "{\"osFileList\": []}\n", input);
    } catch (const SignatureFailure&) {
    }
    return 0;
}
