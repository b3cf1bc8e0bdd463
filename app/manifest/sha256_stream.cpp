/*
 * Wraps an OpenSSL digest context held by a unique_ptr with a custom deleter. The constructor sets
 * it up for SHA-256 or throws, add feeds bytes in arrival order, and hexDigest finalises the
 * context into lowercase hex.
 */
#include "sha256_stream.h"

#include <openssl/evp.h>

#include <stdexcept>

void Sha256Stream::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256Stream::Sha256Stream()
    : m_context(EVP_MD_CTX_new()) {
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 could not be initialised");
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(const char* data, qsizetype size) {
    EVP_DigestUpdate(m_context.get(), data, static_cast<size_t>(size));
}

QByteArray Sha256Stream::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), length).toHex();
}
